#pragma once

#include <QString>
#include <QStringList>

// The two engines the program runs on: the embedded SQLite file of a single counter, and a
// PostgreSQL server that several counters share.
enum class EngineKind { SQLite, PostgreSQL };

// Where the shop's data lives: a SQLite file, or a PostgreSQL server named by a libpq
// connection string ("host=192.168.1.10 dbname=huiyuan user=counter1", "service=huiyuan").
// Passwords never stand here: libpq reads them from ~/.pgpass, PGPASSFILE or the service file.
struct DatabaseLocation
{
    EngineKind kind = EngineKind::SQLite;
    QString target; // the file's path, or the connection string

    static DatabaseLocation file(const QString &path) { return {EngineKind::SQLite, path}; }
    static DatabaseLocation server(const QString &conninfo) { return {EngineKind::PostgreSQL, conninfo}; }
    // A connection string (it holds "key=value") or else the path of a SQLite file.
    static DatabaseLocation parse(const QString &text);

    bool isServer() const { return kind == EngineKind::PostgreSQL; }
    // For messages: the file's path, or the connection string.
    QString describe() const;
    bool operator==(const DatabaseLocation &other) const = default;
};

// The database the program uses, by precedence: "--database X" (or "--database=X") among the
// arguments, the environment variable HYJF_DATABASE, the section 数据库 of myini.ini (类型
// "SQLite" or "PostgreSQL", 连接 the connection string), and else the file
// database/database.mdb in the program's folder. An unknown 类型 gives an error and no location.
struct DatabaseChoice
{
    DatabaseLocation location;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
DatabaseChoice ChooseDatabase(const QStringList &arguments);

// The value of "--database X" or "--database=X"; empty when there is none.
QString DatabaseArgument(const QStringList &arguments);
