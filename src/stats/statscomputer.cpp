/*
 * Reads the statistics on the Qt global thread pool through QtConcurrent, using two tasks. Each
 * task opens its own ReadConnection at the location that was current when the request started. One
 * task reads the time figures, members and categories; the other reads the top members. partDone
 * waits until both watchers have finished, then merges the top list and error into the time
 * figures and emits ready. If a request arrived meanwhile, the finished figures are dropped and
 * the waiting request starts instead. compute makes the same merge on the calling thread.
 */
#include "statscomputer.h"

#include "data/sql.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

// The time charts and the members; the top members run beside them, being the longest read.
StatsFigures timeFigures(const DatabaseLocation &location, const StatsRequest &request)
{
    StatsFigures f;
    f.request = request;
    f.buckets = StatsRange::buckets(request.from, request.to, request.period);
    f.months = StatsRange::months(request.from, request.to);
    // A DbError stops the reads that follow it. Figures already read, and the buckets, stay in the
    // result along with the error text.
    try {
        const ReadConnection db(location);
        f.points = StatsStore::points(db, request);
        f.spending = StatsStore::spending(db, request);
        f.newMembers = StatsStore::newMembers(db, request);
        f.categories = StatsStore::categories(db);
        f.outstandingPoints = StatsStore::outstandingPoints(db);
    } catch (const DbError &e) {
        f.error = e.text();
    }
    return f;
}

StatsFigures topFigures(const DatabaseLocation &location, const StatsRequest &request)
{
    StatsFigures f;
    try {
        const ReadConnection db(location);
        f.top = StatsStore::topMembers(db, request);
    } catch (const DbError &e) {
        f.error = e.text();
    }
    return f;
}

} // namespace

StatsComputer::StatsComputer(QObject *parent)
    : QObject(parent)
{
    connect(&m_timeWatcher, &QFutureWatcherBase::finished, this, &StatsComputer::partDone);
    connect(&m_topWatcher, &QFutureWatcherBase::finished, this, &StatsComputer::partDone);
}

StatsComputer::~StatsComputer()
{
    // The workers hold nothing of this object; what they still read is dropped.
    disconnect(&m_timeWatcher, nullptr, this, nullptr);
    disconnect(&m_topWatcher, nullptr, this, nullptr);
}

void StatsComputer::request(const StatsRequest &request)
{
    if (m_busy) {
        // Replaces any earlier waiting request, so only the latest one runs next.
        m_waiting = request;
        return;
    }
    start(request);
}

void StatsComputer::start(const StatsRequest &request)
{
    m_busy = true;
    m_running = request;
    // Read once on the calling thread and copied into both tasks.
    const DatabaseLocation location = ReadConnection::currentLocation();
    m_timeWatcher.setFuture(QtConcurrent::run(timeFigures, location, request));
    m_topWatcher.setFuture(QtConcurrent::run(topFigures, location, request));
}

void StatsComputer::partDone()
{
    // Both parts may be done before the first of their signals arrives.
    if (!m_busy || !m_timeWatcher.isFinished() || !m_topWatcher.isFinished())
        return;
    StatsFigures f = m_timeWatcher.result();
    const StatsFigures top = m_topWatcher.result();
    f.top = top.top;
    // The time part's error wins when both parts fail.
    if (f.error.isEmpty())
        f.error = top.error;
    m_busy = false;
    if (m_waiting) {
        const StatsRequest next = *m_waiting;
        m_waiting.reset();
        start(next);
        return;
    }
    Q_EMIT ready(f);
}

StatsFigures StatsComputer::compute(const DatabaseLocation &location, const StatsRequest &request)
{
    StatsFigures f = timeFigures(location, request);
    const StatsFigures top = topFigures(location, request);
    f.top = top.top;
    if (f.error.isEmpty())
        f.error = top.error;
    return f;
}
