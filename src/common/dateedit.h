#pragma once

#include <QDateEdit>
#include <QString>

// A date field as every window shows one: year-month-day with a calendar to pick from.
inline QDateEdit *MakeDateEdit(QWidget *parent, const QString &objectName)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(objectName);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    return edit;
}
