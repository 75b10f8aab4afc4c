#include "engine.h"

#include "sql.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>

#include <libpq-fe.h>

#include <functional>

namespace {

QString quoted(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString engineText(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

void execOrThrow(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery q(db);
    if (!q.exec(statement))
        throw DbError::from(q.lastError());
}

// A statement's placeholders numbered as the server's PREPARE wants them. Its placeholders
// are the only question marks it has.
QString numberedPlaceholders(const QString &statement)
{
    QString text;
    int next = 0;
    for (const QChar c : statement)
        text += c == QLatin1Char('?') ? QStringLiteral("$%1").arg(++next) : QString(c);
    return text;
}

// Values written in as the driver writes them when it executes a prepared statement
// (quoted and escaped).
QString literals(const QSqlDatabase &db, const QVariantList &values)
{
    QStringList texts;
    for (const QVariant &v : values) {
        QSqlField field(QString(), v.metaType());
        field.setValue(v);
        texts << db.driver()->formatValue(field);
    }
    return texts.join(QStringLiteral(", "));
}

QString between(const QString &text, const QString &before, QChar after)
{
    const qsizetype at = text.indexOf(before);
    if (at < 0)
        return {};
    const qsizetype start = at + before.size();
    const qsizetype end = after.isNull() ? -1 : text.indexOf(after, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

// Adds the connection `name` and lets `open` set it up and open it; `open` answers why it
// failed, or nothing. A connection that failed is closed and removed again.
bool ConnectAs(const QString &driver, const QString &name, QString *error,
               const std::function<QString(QSqlDatabase &)> &open)
{
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        why = open(db);
        if (!why.isEmpty())
            db.close();
    }
    if (why.isEmpty())
        return true;
    QSqlDatabase::removeDatabase(name);
    if (error)
        *error = why;
    return false;
}

// The embedded file of a single counter. Its schema text is the one existing files carry,
// so files written before and after read alike.
class SqliteEngine final : public Engine
{
public:
    EngineKind kind() const override { return EngineKind::SQLite; }

    bool connect(const DatabaseLocation &location, const QString &name, QString *error) const override
    {
        return ConnectAs(QStringLiteral("QSQLITE"), name, error, [&](QSqlDatabase &db) {
            db.setDatabaseName(location.target);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SaveLockWaitSeconds * 1000));
            return db.open() ? applySettings(db) : engineText(db.lastError());
        });
    }

    // A file does not go away as a server does; a connection closed meanwhile opens again.
    bool reconnect(QSqlDatabase &db, QString *error) const override
    {
        if (db.isOpen())
            return true;
        QString why = db.open() ? applySettings(db) : engineText(db.lastError());
        if (!why.isEmpty() && error)
            *error = why;
        return why.isEmpty();
    }

    QStringList tablesPresent(QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        // Without the engine's own tables (sqlite_sequence).
        if (!q.exec(QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' escape '\\'")))
            throw DbError::from(q.lastError());
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    SchemaCatalogue catalogue(QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The engine's own tables and the indexes it makes for UNIQUE columns are left out.
        if (!q.exec(QStringLiteral("select type, name from sqlite_master where type in ('table', 'index') "
                                   "and name not like 'sqlite\\_%' escape '\\'")))
            throw DbError::from(q.lastError(), *this);
        SchemaCatalogue c;
        while (q.next())
            (q.value(0).toString() == QLatin1String("table") ? c.tables : c.indexes) << q.value(1).toString();
        return c;
    }

    QString textColumn(const QString &column, const QString &extra) const override
    {
        return QStringLiteral("%1 TEXT%2").arg(quoted(column), extra);
    }

    // SQLite keeps a letter typed into a number column as text; the check makes it refuse.
    QString numberColumn(const QString &column, const QString &extra) const override
    {
        return QStringLiteral("%1 REAL%2 CHECK (typeof(%1) IN ('integer','real','null'))").arg(quoted(column), extra);
    }

    QString flagColumn(const QString &column, const QString &extra) const override
    {
        return QStringLiteral("%1 INTEGER%2 CHECK (%1 IS NULL OR %1 IN (0, 1))").arg(quoted(column), extra);
    }

    QString serialKeyColumn(const QString &column) const override
    {
        return QStringLiteral("%1 INTEGER PRIMARY KEY AUTOINCREMENT").arg(quoted(column));
    }

    QStringList hiddenColumns(const QString &) const override { return {}; }
    QStringList hiddenColumnDefinitions(const QString &) const override { return {}; }

    QString createIndex(const QString &name, const QString &table, const QStringList &columns,
                        bool unique) const override
    {
        QStringList names;
        for (const QString &c : columns)
            names << quoted(c);
        return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
            .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoted(name), quoted(table),
                 names.join(QStringLiteral(", ")));
    }

    // A file has one program at a time, which waits meanwhile. The index's sort keeps up to
    // 128 MB in memory before it spills to temporary files.
    void beginSchemaChanges(QSqlDatabase &db) const override
    {
        execOrThrow(db, QStringLiteral("PRAGMA cache_size = -131072"));
    }
    QString indexBesideSaves(const QString &createIndex) const override { return createIndex; }
    QString dropIndexBesideSaves(const QString &name) const override
    {
        return QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(name));
    }

    // IMMEDIATE takes the write lock at once: what the save reads stays true until it commits,
    // also against another program on the same file.
    void begin(QSqlDatabase &db) const override { execOrThrow(db, QStringLiteral("BEGIN IMMEDIATE")); }
    void commit(QSqlDatabase &db) const override { execOrThrow(db, QStringLiteral("COMMIT")); }
    void commitAfter(QSqlDatabase &db, const QList<Statement> &last, PreparedNames &) const override
    {
        for (const Statement &s : last) {
            QSqlQuery q(db);
            if (!q.prepare(s.text))
                throw DbError::from(q.lastError());
            for (const QVariant &v : s.values)
                q.addBindValue(v);
            if (!q.exec())
                throw DbError::from(q.lastError());
        }
        commit(db);
    }
    void rollback(QSqlDatabase &db) const override { execOrThrow(db, QStringLiteral("ROLLBACK")); }
    void beginRead(QSqlDatabase &db) const override { execOrThrow(db, QStringLiteral("BEGIN")); }

    // Pages changed before the commit would otherwise be written out early, each time at the
    // cost of a sync of the rollback journal: up to 128 MB stay in memory instead.
    QVariant beginBulkWrite(QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA cache_size")) || !q.next())
            throw DbError::from(q.lastError());
        const QVariant saved = q.value(0);
        q.finish();
        execOrThrow(db, QStringLiteral("PRAGMA cache_size = -131072"));
        return saved;
    }
    void endBulkWrite(QSqlDatabase &db, const QVariant &saved) const override
    {
        if (saved.isValid())
            execOrThrow(db, QStringLiteral("PRAGMA cache_size = %1").arg(saved.toLongLong()));
    }

    QString errorText(const QSqlError &error) const override { return engineText(error); }

    DbFault classify(const QSqlError &error) const override
    {
        bool ok = false;
        const int code = error.nativeErrorCode().toInt(&ok);
        if (!ok)
            return DbFault::Other;
        switch (code) {
        case 2067: // SQLITE_CONSTRAINT_UNIQUE
        case 1555: // SQLITE_CONSTRAINT_PRIMARYKEY
            return DbFault::Unique;
        case 275: // SQLITE_CONSTRAINT_CHECK
            return DbFault::Check;
        case 1299: // SQLITE_CONSTRAINT_NOTNULL
            return DbFault::NotNull;
        case 20: // SQLITE_MISMATCH
            return DbFault::NotANumber;
        }
        switch (code & 0xff) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return DbFault::Busy;
        case 9: // SQLITE_INTERRUPT
            return DbFault::Timeout;
        }
        return DbFault::Other;
    }

    // "UNIQUE constraint failed: 卡类别.卡类别"; "CHECK constraint failed: typeof("折扣") ...".
    QString faultColumn(const QSqlError &error) const override
    {
        const QString text = error.databaseText();
        switch (classify(error)) {
        case DbFault::NotNull:
        case DbFault::Unique: {
            const QString names = between(text, QStringLiteral("failed: "), QLatin1Char(','));
            return names.mid(names.indexOf(QLatin1Char('.')) + 1).trimmed();
        }
        case DbFault::Check: {
            // An unnamed column check is reported by its column's name.
            const QString failed = between(text, QStringLiteral("failed: "), QChar());
            return failed.contains(QLatin1Char('"')) ? between(failed, QStringLiteral("\""), QLatin1Char('"'))
                                                     : failed.trimmed();
        }
        default:
            return {};
        }
    }

    QString rowKey(const QString &) const override { return QStringLiteral("rowid"); }

    bool isSingleFile() const override { return true; }
    QStringList otherCounters(QSqlDatabase &) const override { return {}; }
    QString savesChannel() const override { return {}; }

private:
    static QString applySettings(QSqlDatabase &db)
    {
        QSqlQuery q(db);
        // DELETE journal: between transactions the file alone is the whole database, so a
        // plain file copy is a complete backup.
        for (const char *pragma : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=OFF"}) {
            if (!q.exec(QString::fromLatin1(pragma)))
                return engineText(q.lastError());
        }
        return {};
    }
};

// libpq keyword values stand in single quotes, with quotes and backslashes escaped.
QString conninfoValue(const QString &value)
{
    QString inner = value;
    inner.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    inner.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// A PostgreSQL server shared by several counters.
class PostgresEngine final : public Engine
{
public:
    // How long the program waits: for the server to answer a connection, and for one
    // statement (the longest are the sums over a whole journal).
    static constexpr int ConnectSeconds = 10;
    static constexpr int StatementSeconds = 60;

    EngineKind kind() const override { return EngineKind::PostgreSQL; }

    bool connect(const DatabaseLocation &location, const QString &name, QString *error) const override
    {
        return ConnectAs(QStringLiteral("QPSQL"), name, error, [&](QSqlDatabase &db) {
            db.setConnectOptions(ServerConnectionString(location));
            return db.open() ? applySettings(db) : errorText(db.lastError());
        });
    }

    bool reconnect(QSqlDatabase &db, QString *error) const override
    {
        db.close();
        QString why = db.open() ? applySettings(db) : errorText(db.lastError());
        if (why.isEmpty())
            return true;
        db.close();
        if (error)
            *error = why;
        return false;
    }

    QStringList tablesPresent(QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select table_name from information_schema.tables "
                                   "where table_schema = current_schema() and table_type = 'BASE TABLE'")))
            throw DbError::from(q.lastError());
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    // An index whose CONCURRENTLY build failed or was cut short stays behind, not valid.
    SchemaCatalogue catalogue(QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral(
                "select 'table', table_name::text, true from information_schema.tables "
                "where table_schema = current_schema() and table_type = 'BASE TABLE' "
                "union all "
                "select 'index', c.relname::text, i.indisvalid from pg_catalog.pg_index i "
                "join pg_catalog.pg_class c on c.oid = i.indexrelid "
                "join pg_catalog.pg_namespace n on n.oid = c.relnamespace where n.nspname = current_schema()")))
            throw DbError::from(q.lastError(), *this);
        SchemaCatalogue c;
        while (q.next()) {
            const QString name = q.value(1).toString();
            if (q.value(0).toString() == QLatin1String("table"))
                c.tables << name;
            else
                (q.value(2).toBool() ? c.indexes : c.unfinishedIndexes) << name;
        }
        return c;
    }

    // No statement or lock limit: a build beside the saves waits for the transactions under
    // way to end, and then reads the table twice. The shop's schema lock is only tried, never
    // waited for inside a statement: a waiting statement is a transaction that another
    // counter's build would wait for in turn.
    void beginSchemaChanges(QSqlDatabase &db) const override
    {
        execOrThrow(db, QStringLiteral("select set_config('statement_timeout', '0', false), "
                                       "set_config('lock_timeout', '0', false), "
                                       "set_config('maintenance_work_mem', '256MB', false)"));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        for (;;) {
            if (!q.exec(QStringLiteral("select pg_try_advisory_lock(%1)").arg(SchemaLockKey)) || !q.next())
                throw DbError::from(q.lastError(), *this);
            if (q.value(0).toBool())
                return;
            q.finish();
            QThread::msleep(200);
        }
    }
    QString indexBesideSaves(const QString &createIndex) const override
    {
        QString statement = createIndex;
        const QLatin1String index("INDEX ");
        const qsizetype at = statement.indexOf(index);
        if (at >= 0)
            statement.insert(at + index.size(), QStringLiteral("CONCURRENTLY "));
        return statement;
    }
    QString dropIndexBesideSaves(const QString &name) const override
    {
        return QStringLiteral("DROP INDEX CONCURRENTLY IF EXISTS %1").arg(quoted(name));
    }

    // Byte order, as SQLite compares text, whatever locale the database was made with.
    QString textColumn(const QString &column, const QString &extra) const override
    {
        return QStringLiteral("%1 text COLLATE \"C\"%2").arg(quoted(column), extra);
    }

    // Eight bytes (real would keep 12345.67 as 12345.669921875); no NaN or infinity, which
    // no sum or balance could carry on. The check is named after its column, so a refusal
    // says which field it was.
    QString numberColumn(const QString &column, const QString &extra) const override
    {
        return QStringLiteral("%1 double precision%2 CONSTRAINT %1 CHECK (%1 NOT IN ('NaN', 'Infinity', '-Infinity'))")
            .arg(quoted(column), extra);
    }

    QString flagColumn(const QString &column, const QString &extra) const override
    {
        return QStringLiteral("%1 integer%2 CONSTRAINT %1 CHECK (%1 IN (0, 1))").arg(quoted(column), extra);
    }

    QString serialKeyColumn(const QString &column) const override
    {
        return QStringLiteral("%1 bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY").arg(quoted(column));
    }

    // A server keeps no insertion order of its own: rows carry a number it assigns.
    QStringList hiddenColumns(const QString &table) const override
    {
        if (table == QStringLiteral("商品档案"))
            return {};
        return {rowKeyName};
    }
    QStringList hiddenColumnDefinitions(const QString &table) const override
    {
        QStringList definitions;
        for (const QString &c : hiddenColumns(table))
            definitions << QStringLiteral("%1 bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY").arg(quoted(c));
        return definitions;
    }

    // Lookup indexes also serve the grids' pages, which read in the order (column, insertion)
    // with empty values first, as SQLite sorts them.
    QString createIndex(const QString &name, const QString &table, const QStringList &columns,
                        bool unique) const override
    {
        QStringList names;
        for (const QString &c : columns)
            names << (unique ? quoted(c) : quoted(c) + QStringLiteral(" NULLS FIRST"));
        if (!unique)
            names << rowKey(table);
        return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
            .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoted(name), quoted(table),
                 names.join(QStringLiteral(", ")));
    }

    // The transaction and the shop-wide lock in one round trip: the lock is held to the
    // commit, so saves queue for it one after another, the largest journal number plus one is
    // free and a balance read stays true. The other counters hear of the save when it
    // commits (a rollback drops the notification). Sent as plain text: a BEGIN sent as a
    // prepared statement would not start anything.
    void begin(QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        // The lock's answer (or its error: a wait too long, a lost connection) is the text's
        // second result.
        if (!q.exec(QStringLiteral("BEGIN; select pg_advisory_xact_lock(%1), pg_notify('%2', '')")
                        .arg(SaveLockKey)
                        .arg(savesChannel()))
            || !q.nextResult()) {
            const DbError error = DbError::from(q.lastError());
            q.finish();
            if (db.isOpen())
                db.rollback();
            throw error;
        }
    }
    void commit(QSqlDatabase &db) const override
    {
        if (!db.commit())
            throw DbError::from(db.lastError());
    }
    // Each statement's answer, and the commit's, is one result of the text; the server
    // stops at an error, and the transaction is rolled back. A statement new to the session
    // is prepared in the same text. Prepared statements outlive a rollback, but the names
    // are never used again, so one prepared by a text that failed cannot be in the way.
    void commitAfter(QSqlDatabase &db, const QList<Statement> &last, PreparedNames &prepared) const override
    {
        static int lastName = 0;
        QStringList texts;
        PreparedNames added;
        for (const Statement &s : last) {
            QString name = prepared.value(s.text, added.value(s.text));
            if (name.isEmpty()) {
                name = QStringLiteral("hyjf_commit_%1").arg(++lastName);
                texts << QStringLiteral("PREPARE %1 AS %2").arg(name, numberedPlaceholders(s.text));
                added.insert(s.text, name);
            }
            texts << (s.values.isEmpty() ? QStringLiteral("EXECUTE %1").arg(name)
                                         : QStringLiteral("EXECUTE %1 (%2)").arg(name, literals(db, s.values)));
        }
        texts << QStringLiteral("COMMIT");
        QSqlQuery q(db);
        bool ok = q.exec(texts.join(QStringLiteral("; ")));
        for (qsizetype i = 1; ok && i < texts.size(); ++i)
            ok = q.nextResult();
        if (!ok) {
            const DbError error = DbError::from(q.lastError());
            q.finish();
            // Whatever went wrong, the next save prepares afresh.
            prepared.clear();
            throw error;
        }
        prepared.insert(added);
    }
    // A session the server ended was rolled back with it.
    void rollback(QSqlDatabase &db) const override
    {
        if (db.isOpen() && !db.rollback())
            throw DbError::from(db.lastError());
    }
    void beginRead(QSqlDatabase &db) const override
    {
        if (!db.transaction())
            throw DbError::from(db.lastError());
    }

    // The server writes ahead of the commit by itself.
    QVariant beginBulkWrite(QSqlDatabase &) const override { return {}; }
    void endBulkWrite(QSqlDatabase &, const QVariant &) const override {}

    // "ERROR:  磁盘已满\nCONTEXT:  PL/pgSQL function ...\n(P0001)" says "磁盘已满"; a message of
    // the client library ("server closed the connection unexpectedly\n\tThis probably ...")
    // is kept whole, on one line.
    QString errorText(const QSqlError &error) const override
    {
        static const QRegularExpression code(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)$"));
        static const QRegularExpression severity(QStringLiteral("^[^\\s:]+:  "));
        QString text = engineText(error);
        text.remove(code);
        const QString first = text.section(QLatin1Char('\n'), 0, 0);
        const QRegularExpressionMatch m = severity.match(first);
        if (m.hasMatch())
            return first.mid(m.capturedLength()).trimmed();
        return text.simplified();
    }

    DbFault classify(const QSqlError &error) const override
    {
        const QString state = error.nativeErrorCode();
        if (state == QLatin1String("23505"))
            return DbFault::Unique;
        if (state == QLatin1String("23514"))
            return DbFault::Check;
        if (state == QLatin1String("23502"))
            return DbFault::NotNull;
        if (state == QLatin1String("22P02") || state == QLatin1String("22003"))
            return DbFault::NotANumber;
        if (state == QLatin1String("55P03") || state == QLatin1String("40P01"))
            return DbFault::Busy;
        if (state == QLatin1String("57014"))
            return DbFault::Timeout;
        // 25P03: the server ended a session left idle inside a transaction.
        if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))
            || state == QLatin1String("25P03"))
            return DbFault::ConnectionLost;
        // libpq reports a broken connection without a state.
        if (state.isEmpty() && connectionBroken())
            return DbFault::ConnectionLost;
        return DbFault::Other;
    }

    // 'violates check constraint "折扣"'; 'DETAIL:  Key (卡类别)=(金卡) already exists.'
    QString faultColumn(const QSqlError &error) const override
    {
        const QString text = error.databaseText();
        switch (classify(error)) {
        case DbFault::Unique: {
            QString column = between(text, QStringLiteral("Key ("), QLatin1Char(')'));
            if (column.startsWith(QLatin1Char('"')) && column.endsWith(QLatin1Char('"')) && column.size() > 1)
                column = column.mid(1, column.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            return column;
        }
        case DbFault::Check:
            return between(text, QStringLiteral("constraint \""), QLatin1Char('"'));
        case DbFault::NotNull:
            return between(text, QStringLiteral("column \""), QLatin1Char('"'));
        default:
            return {};
        }
    }

    QString rowKey(const QString &table) const override
    {
        return quoted(table == QStringLiteral("商品档案") ? QStringLiteral("编号") : rowKeyName);
    }

    bool isSingleFile() const override { return false; }

    QStringList otherCounters(QSqlDatabase &db) const override
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select coalesce(application_name, '') || ' ' || coalesce(host(client_addr), '') "
                                 "from pg_stat_activity where datname = current_database() "
                                 "and application_name like ? and application_name <> ?"));
        // Every connection of this program carries its name; any other of ours is another counter.
        q.addBindValue(QStringLiteral("huiyuanjifen%"));
        q.addBindValue(CounterName());
        if (!q.exec())
            throw DbError::from(q.lastError());
        QStringList names;
        while (q.next())
            names << q.value(0).toString().trimmed();
        return names;
    }

    QString savesChannel() const override { return QStringLiteral("huiyuanjifen_saves"); }

private:
    static inline const QString rowKeyName = QStringLiteral("行号");
    // The shop-wide save lock's number ("hyjf"); one database is one shop.
    static constexpr qint64 SaveLockKey = 0x68796a66;
    // The lock of the counter that adds missing tables and indexes ("hyjs"), held by its
    // connection until it closes.
    static constexpr qint64 SchemaLockKey = 0x68796a73;
    // A counter that hangs inside a save (or whose network went) holds the lock: the server
    // ends such a session, and notices a vanished counter by its own keepalives.
    static constexpr int IdleInSaveSeconds = 30;

    // Session settings, sent as one statement: the waits above; every save in READ
    // COMMITTED, where each statement after the lock sees every save committed before it
    // (REPEATABLE READ would read from before the wait and fail the save instead).
    static QString applySettings(QSqlDatabase &db)
    {
        const QList<std::pair<const char *, QString>> settings{
            {"statement_timeout", QString::number(StatementSeconds * 1000)},
            {"lock_timeout", QString::number(SaveLockWaitSeconds * 1000)},
            {"idle_in_transaction_session_timeout", QString::number(IdleInSaveSeconds * 1000)},
            {"default_transaction_isolation", QStringLiteral("read committed")},
            {"client_min_messages", QStringLiteral("warning")},
            {"tcp_keepalives_idle", QStringLiteral("30")},
            {"tcp_keepalives_interval", QStringLiteral("10")},
            {"tcp_keepalives_count", QStringLiteral("3")},
        };
        QStringList calls;
        for (const auto &[name, value] : settings)
            calls << QStringLiteral("set_config('%1', '%2', false)").arg(QLatin1String(name), value);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select ") + calls.join(QStringLiteral(", "))))
            return engineText(q.lastError()).trimmed();
        q.finish();
        // The program's own connection hears of every counter's saves, again after a new
        // session; tools' and tests' other connections need not.
        QSqlDriver *driver = db.driver();
        const QString channel = QStringLiteral("huiyuanjifen_saves");
        if (db.connectionName() == QLatin1String(QSqlDatabase::defaultConnection)
            && !driver->subscribedToNotifications().contains(channel))
            driver->subscribeToNotification(channel);
        return {};
    }

    static bool connectionBroken()
    {
        const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        if (!db.isValid() || !db.driver())
            return false;
        // The driver closes itself when it notices the connection is gone.
        if (!db.isOpen())
            return true;
        // The handle's type is named after the struct behind libpq's typedef.
        const QVariant handle = db.driver()->handle();
        if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
            return false;
        PGconn *connection = *static_cast<PGconn *const *>(handle.data());
        return !connection || PQstatus(connection) == CONNECTION_BAD;
    }
};

} // namespace

const Engine &EngineFor(EngineKind kind)
{
    static const SqliteEngine sqlite;
    static const PostgresEngine postgres;
    return kind == EngineKind::PostgreSQL ? static_cast<const Engine &>(postgres) : sqlite;
}

const Engine &CurrentEngine()
{
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    return EngineFor(db.driverName() == QLatin1String("QPSQL") ? EngineKind::PostgreSQL : EngineKind::SQLite);
}

QString ServerConnectionString(const DatabaseLocation &location)
{
    // Ours first: a keyword the shop writes into its connection string wins. A dead server is
    // noticed by the keepalives instead of leaving the counter waiting.
    return QStringLiteral("connect_timeout=%1 application_name=%2 keepalives=1 keepalives_idle=30 "
                          "keepalives_interval=10 keepalives_count=3 ")
               .arg(PostgresEngine::ConnectSeconds)
               .arg(conninfoValue(CounterName()))
           + location.target;
}

QString CounterName()
{
    // ASCII only: the server cuts names to 63 bytes and replaces other characters.
    QString host = QSysInfo::machineHostName();
    host.removeIf([](QChar c) { return c.unicode() > 126 || c.unicode() < 33; });
    return QStringLiteral("huiyuanjifen@%1/%2").arg(host).arg(QCoreApplication::applicationPid());
}
