#pragma once

#include "common/basefolder.h"
#include "common/scripteddialogs.h"
#include "data/dm1frm.h"
#include "data/engine.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

// Runs a count through a second connection to the open database, which sees only what has
// been committed; -1 when it cannot.
inline int CommittedCount(const QString &statement)
{
    const QString name = QUuid::createUuid().toString();
    int count = -1;
    const DatabaseLocation location = TDM1::instance() ? TDM1::instance()->location() : DatabaseLocation();
    {
        QSqlDatabase db;
        if (location.isServer()) {
            if (EngineFor(location.kind).connect(location, name, nullptr))
                db = QSqlDatabase::database(name, false);
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(BaseFolder::databasePath());
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            db.open();
        }
        if (db.isOpen()) {
            QSqlQuery q(db);
            if (q.exec(statement) && q.next())
                count = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

// Scripted dialogs that, at every message, count rows through a second connection, which
// sees only what has been committed. Shows whether a success message came after the commit.
class CommittedCountDialogs : public ScriptedDialogs
{
public:
    explicit CommittedCountDialogs(QString countStatement)
        : m_statement(std::move(countStatement))
    {
    }

    MsgResult message(QWidget *parent, const QString &caption, const QString &text, MsgIcon icon,
                      MsgButtons buttons) override
    {
        committedCounts << committedCount();
        return ScriptedDialogs::message(parent, caption, text, icon, buttons);
    }

    int committedCount() const { return CommittedCount(m_statement); }

    QList<int> committedCounts;

private:
    QString m_statement;
};
