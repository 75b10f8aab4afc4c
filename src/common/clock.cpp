/*
 * Gives today's date and the current time, from the system clock or from a fixed test moment that
 * may move on by a set step per reading, and formats both as sortable text.
 */
#include "clock.h"

namespace {
QDateTime fixedMoment;
qint64 fixedStep = 0;
}

namespace Clock {

QDateTime now()
{
    if (!fixedMoment.isValid())
        return QDateTime::currentDateTime();
    // Fixed at 10:00:00 with step 1000, readings give 10:00:00, then 10:00:01, then 10:00:02.
    const QDateTime reading = fixedMoment;
    fixedMoment = fixedMoment.addMSecs(fixedStep);
    return reading;
}

QDate today()
{
    return now().date();
}

void setFixed(const QDateTime &moment, qint64 stepPerReading)
{
    fixedMoment = moment;
    fixedStep = stepPerReading;
}

Stamp stamp()
{
    // Date and time come from this single reading.
    const QDateTime moment = now();
    return {dateText(moment.date()), timeText(moment.time())};
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeText(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace Clock
