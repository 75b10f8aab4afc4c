/*
 * Backs up a PostgreSQL database with pg_dump into a custom-format archive, and checks such an
 * archive or restores it onto the server. readContents() runs pg_restore --list to make sure every
 * program table is in the archive with its rows, and keeps the list lines of the program's table
 * data and sequence values. ArchiveReader then runs pg_restore --data-only on just those lines and
 * turns its text output into callbacks. check() reads with no callbacks, validating only the COPY
 * headers against the given columns. restore() truncates the tables, streams each table's rows in
 * over libpq, sets the sequences and commits, all inside one transaction.
 */
#include "serverdump.h"

#include "dm1frm.h"
#include "engine.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <libpq-fe.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

// How long a backup or a restore waits for a table another counter holds.
constexpr int LockWaitSeconds = 10;

// Paths in messages are shown with the platform's separators.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QStringList ourTables()
{
    // Both the original and the added tables count as ours; entries of any other table in the
    // archive are ignored.
    return Schema::tableNames() + Schema::addedTableNames();
}

// The server's tools; Debian's wrappers in /usr/bin run the newest installed version.
QString findTool(const QString &name, QString *error)
{
    // An empty path also sets *error, so a caller can return that error as it is.
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        *error = QStringLiteral("找不到程序 %1，请安装 postgresql-client。").arg(name);
    return path;
}

// The tool's own last words about what went wrong.
QString toolMessage(QProcess &process)
{
    QStringList lines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return process.error() == QProcess::UnknownError ? QString() : process.errorString();
    // Only the last four non-empty lines are kept: of six lines, the third to the sixth.
    if (lines.size() > 4)
        lines = lines.mid(lines.size() - 4);
    return lines.join(QLatin1Char('\n')).trimmed();
}

bool finishedWell(QProcess &process)
{
    // Closing the tool's standard input means a tool that reads it sees end of input instead of
    // waiting.
    process.closeWriteChannel();
    // A process that has already ended is not waited for: waitForFinished() says false then.
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(-1);
    // Success needs a started process that has ended normally with exit code 0; a crash or a
    // non-zero code counts as failure.
    return process.error() != QProcess::FailedToStart && process.state() == QProcess::NotRunning
           && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Whether the server answers at all: tells a server that is down or out of reach from one
// that refused what was asked.
bool serverAnswers(const DatabaseLocation &location)
{
    // Only PQPING_OK counts as an answer.
    return PQping(ServerConnectionString(location).toUtf8().constData()) == PQPING_OK;
}

QString failed(const DatabaseLocation &location, const QString &what, const QString &message)
{
    // When the server answers, the message is just what failed; otherwise it is prefixed with the
    // sentence about the server being unreachable. The tool's own text follows on a new line.
    QString text = serverAnswers(location)
                       ? what + QStringLiteral("。")
                       : QStringLiteral("连接不上数据库服务器（服务器已关闭或网络已断开），%1。").arg(what);
    if (!message.isEmpty())
        text += QLatin1Char('\n') + message;
    return text;
}

// One identifier of a statement pg_restore wrote, "quoted" or bare, read from pos on.
bool readIdentifier(const QString &text, qsizetype &pos, QString *name)
{
    name->clear();
    if (pos < text.size() && text.at(pos) == QLatin1Char('"')) {
        // Inside quotes, a doubled quote stands for one. Starting at the opening quote of "a""b",
        // this yields a"b and leaves pos just past the closing quote.
        for (++pos; pos < text.size(); ++pos) {
            if (text.at(pos) != QLatin1Char('"')) {
                *name += text.at(pos);
            } else if (pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('"')) {
                *name += QLatin1Char('"');
                ++pos;
            } else {
                ++pos;
                return true;
            }
        }
        // A quoted identifier with no closing quote is refused.
        return false;
    }
    const qsizetype start = pos;
    // A bare identifier is a run of letters, digits and underscores; an empty run is refused.
    while (pos < text.size() && (text.at(pos).isLetterOrNumber() || text.at(pos) == QLatin1Char('_')))
        ++pos;
    *name = text.mid(start, pos - start);
    return pos > start;
}

bool skip(const QString &text, qsizetype &pos, QLatin1StringView expected)
{
    // pos moves only when the expected text is there.
    if (QStringView(text).mid(pos).startsWith(expected)) {
        pos += expected.size();
        return true;
    }
    return false;
}

// A data entry's first line: COPY schema."table" ("column", ...) FROM stdin;
struct CopyHeader
{
    QString table;
    QStringList columns;
};

bool parseCopyHeader(const QString &line, CopyHeader *header)
{
    qsizetype pos = 0;
    QString name;
    if (!skip(line, pos, QLatin1StringView("COPY ")) || !readIdentifier(line, pos, &name))
        return false;
    // The first identifier is the schema when a dot follows, and the table name then replaces it,
    // so "COPY t (" and "COPY public.t (" both give t.
    if (skip(line, pos, QLatin1StringView(".")) && !readIdentifier(line, pos, &name))
        return false;
    header->table = name;
    header->columns.clear();
    if (!skip(line, pos, QLatin1StringView(" (")))
        return false;
    do {
        if (!readIdentifier(line, pos, &name))
            return false;
        header->columns << name;
    } while (skip(line, pos, QLatin1StringView(", ")));
    // The header must end exactly at the line's end: COPY public.items (id, "a b") FROM stdin;
    // gives table items and columns id and "a b".
    return skip(line, pos, QLatin1StringView(") FROM stdin;")) && pos == line.size();
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// What pg_restore --list says the archive holds.
struct Contents
{
    QString error;
    QStringList dataEntries; // the list lines of the program's tables' rows
};

Contents readContents(const QString &file)
{
    Contents contents;
    // A missing file is reported before any tool is looked for.
    if (!QFileInfo(file).isFile()) {
        contents.error = QStringLiteral("找不到文件“%1”").arg(native(file));
        return contents;
    }
    const QString pgRestore = findTool(QStringLiteral("pg_restore"), &contents.error);
    if (pgRestore.isEmpty())
        return contents;
    QProcess list;
    list.start(pgRestore, {QStringLiteral("--list"), file});
    const bool ok = finishedWell(list);
    const QString output = QString::fromUtf8(list.readAllStandardOutput());
    // The Format: CUSTOM line of the listing tells a pg_dump custom archive apart. When the file
    // is not one, an empty answer from CheckDatabaseFile is taken to mean a single-machine
    // database file, which gets its own message.
    if (!ok || !output.contains(QLatin1String("\n;     Format: CUSTOM\n"))) {
        if (CheckDatabaseFile(file).isEmpty())
            contents.error = QStringLiteral("这是单机的数据库文件，不能恢复到数据库服务器上；"
                                            "单机的数据请用 huiyuanjifen-migrate 迁移到服务器。");
        else
            contents.error = QStringLiteral("不是数据库服务器的备份（pg_dump 的自定义格式）。")
                             + (ok ? QString() : QLatin1Char('\n') + toolMessage(list));
        return contents;
    }
    // 215; 1259 16386 TABLE public 会员卡信息 hyjf
    // 3342; 0 16386 TABLE DATA public 会员卡信息 hyjf
    static const QRegularExpression entry(QStringLiteral("^\\d+; \\d+ \\d+ (TABLE DATA|TABLE) \\S+ (\\S+) "));
    // 3547; 0 0 SEQUENCE SET public 商品档案_编号_seq hyjf: the next number a table gives,
    // which may lie beyond its largest row (a product deleted last keeps its number given).
    static const QRegularExpression sequence(QStringLiteral("^\\d+; \\d+ \\d+ SEQUENCE SET \\S+ (\\S+)_seq "));
    QStringList tables, withRows;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        // A sequence belongs to a table when the part of its name before the first underscore is
        // one of our tables: 商品档案_编号_seq belongs to 商品档案.
        if (const QRegularExpressionMatch m = sequence.match(line);
            m.hasMatch() && ourTables().contains(m.captured(1).section(QLatin1Char('_'), 0, 0))) {
            // Sequence lines join the data lines, so the reader also receives their setval
            // statements.
            contents.dataEntries << line;
            continue;
        }
        const QRegularExpressionMatch m = entry.match(line);
        if (!m.hasMatch() || !ourTables().contains(m.captured(2)))
            continue;
        // Definitions are only counted; just the data entries are handed to pg_restore later.
        if (m.captured(1) == QLatin1String("TABLE")) {
            tables << m.captured(2);
        } else {
            withRows << m.captured(2);
            contents.dataEntries << line;
        }
    }
    QStringList missing;
    // Only the original tables are required, so an archive made before the added tables existed
    // still passes.
    for (const QString &t : Schema::tableNames())
        if (!tables.contains(t) || !withRows.contains(t))
            missing << t;
    if (!missing.isEmpty())
        contents.error = QStringLiteral("不是本程序的数据备份：缺少数据表 %1。").arg(missing.join(QLatin1Char(',')));
    return contents;
}

// Reads the rows of the archive's data entries as pg_restore writes them: for each table a
// COPY line, the rows in COPY's text format, and a line "\.". Empty when the archive was read
// to its end and every callback agreed.
struct ArchiveReader
{
    // A null callback is skipped. A callback returning non-empty text stops the reading with that
    // text.
    std::function<QString(const QByteArray &encoding)> encoding;
    std::function<QString(const CopyHeader &)> begin;
    std::function<QString(const QByteArray &row)> row;
    std::function<QString()> end;
    std::function<QString(const QString &sequence, const QString &value, bool called)> sequence;

    QString read(const QString &file, const QStringList &entries, const ServerDump::TableColumns &columns)
    {
        QString error;
        const QString pgRestore = findTool(QStringLiteral("pg_restore"), &error);
        if (pgRestore.isEmpty())
            return error;
        // The temporary list file restricts pg_restore to the chosen entries, and it lives until
        // read() returns, after the tool has ended.
        QTemporaryFile list;
        if (!list.open() || list.write((entries.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0
            || !list.flush())
            return list.errorString();
        QProcess process;
        // --file=- sends the SQL to standard output, which is read line by line as it comes.
        process.start(pgRestore, {QStringLiteral("--data-only"), QStringLiteral("--use-list=") + list.fileName(),
                                  QStringLiteral("--file=-"), file});
        // The archive's client_encoding is passed on so that the server reads the raw row bytes in
        // that encoding.
        static const QRegularExpression encodingLine(QStringLiteral("^SET client_encoding = '([A-Za-z0-9_]+)';$"));
        // The sequence name is captured with any doubled single quotes left in place, so it stays
        // a valid literal when it is put back between quotes. The value is limited to 18 digits,
        // and the last group is the is_called flag.
        static const QRegularExpression setvalLine(
            QStringLiteral("^SELECT pg_catalog\\.setval\\('((?:[^']|'')+)', (\\d{1,18}), (true|false)\\);$"));
        // Between a COPY line and its "\." line, every line is a row, passed on as raw bytes
        // without decoding.
        bool inRows = false;
        QStringList seen;
        const auto line = [&](QByteArray bytes) -> QString {
            if (bytes.endsWith('\n'))
                bytes.chop(1);
            if (inRows) {
                if (bytes == "\\.") {
                    inRows = false;
                    return end ? end() : QString();
                }
                return row ? row(bytes) : QString();
            }
            const QString text = QString::fromUtf8(bytes);
            if (const QRegularExpressionMatch m = encodingLine.match(text); m.hasMatch())
                return encoding ? encoding(m.captured(1).toLatin1()) : QString();
            if (const QRegularExpressionMatch m = setvalLine.match(text); m.hasMatch())
                return sequence ? sequence(m.captured(1), m.captured(2), m.captured(3) == QLatin1String("true"))
                                : QString();
            // Other lines, such as comments and other SET lines, are ignored.
            if (!text.startsWith(QLatin1String("COPY ")))
                return {};
            CopyHeader header;
            // An unreadable header, a table not among the given columns, or a table whose rows
            // come a second time stops the reading, quoting the line's first 200 characters.
            if (!parseCopyHeader(text, &header) || !columns.contains(header.table) || seen.contains(header.table))
                return QStringLiteral("备份中有无法识别的数据：%1").arg(text.left(200));
            for (const QString &c : std::as_const(header.columns))
                if (!columns.value(header.table).contains(c))
                    return QStringLiteral("备份中数据表“%1”的列“%2”在数据库中没有，不是本程序的数据备份。")
                        .arg(header.table, c);
            seen << header.table;
            inRows = true;
            return begin ? begin(header) : QString();
        };
        const auto readLines = [&] {
            // Only whole lines are taken, and reading stops at the first error.
            while (error.isEmpty() && process.canReadLine())
                error = line(process.readLine());
        };
        for (;;) {
            readLines();
            // Waits up to a second for more output while the tool still runs.
            if (!error.isEmpty() || process.state() == QProcess::NotRunning)
                break;
            // Its error output is read along, so the tool never stops on a full pipe.
            process.waitForReadyRead(1000);
        }
        if (!error.isEmpty()) {
            // On an error the tool is killed and reaped rather than left writing into a pipe
            // nobody reads.
            process.kill();
            process.waitForFinished(-1);
            return error;
        }
        // What came with its end, and a last line without a line break.
        readLines();
        if (error.isEmpty() && process.bytesAvailable() > 0)
            error = line(process.readAll());
        // The archive counts as damaged if the tool failed or if a table's rows never ended with
        // "\.". The message shows the callback's error when there is one, and the tool's own text
        // otherwise.
        if (!finishedWell(process) || inRows || !error.isEmpty())
            return QStringLiteral("备份文件不完整或已损坏。") + QLatin1Char('\n') + (error.isEmpty() ? toolMessage(process) : error);
        return {};
    }
};

// A connection of its own for the restore, through libpq: COPY takes the rows as they come.
class Connection
{
public:
    explicit Connection(const DatabaseLocation &location)
        : m_conn(PQconnectdb(ServerConnectionString(location).toUtf8().constData()))
    {
    }
    ~Connection() { PQfinish(m_conn); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(); }

    // Empty when the statement ran; its result status must be the expected one.
    QString exec(const QString &statement, ExecStatusType expected = PGRES_COMMAND_OK)
    {
        // The result is freed with PQclear on every return path.
        std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(m_conn, statement.toUtf8().constData()), PQclear);
        // The expected status varies by statement: PGRES_COPY_IN for COPY FROM STDIN,
        // PGRES_TUPLES_OK for a SELECT; any other status is a failure.
        if (PQresultStatus(result.get()) == expected)
            return {};
        return resultError(result.get());
    }
    QString put(const QByteArray &row)
    {
        // Puts back the line break that the reader stripped, since COPY's text format ends each
        // row with one.
        QByteArray line = row + '\n';
        if (PQputCopyData(m_conn, line.constData(), int(line.size())) != 1)
            return error();
        return {};
    }
    QString endCopy()
    {
        // A null message ends the COPY normally. The results are then drained until PQgetResult
        // returns null, which libpq requires before the connection can take another command; the
        // first failure among them is kept.
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            return error();
        QString why;
        while (PGresult *result = PQgetResult(m_conn)) {
            if (why.isEmpty() && PQresultStatus(result) != PGRES_COMMAND_OK)
                why = resultError(result);
            PQclear(result);
        }
        return why;
    }

private:
    QString resultError(PGresult *result) const
    {
        const QString text = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : QString();
        // Falls back to the connection's message when there is no result or its message is empty.
        return text.isEmpty() ? error() : text;
    }

    PGconn *m_conn;
};

} // namespace

namespace ServerDump {

QString write(const DatabaseLocation &location, const QString &target)
{
    QString error;
    const QString pgDump = findTool(QStringLiteral("pg_dump"), &error);
    if (pgDump.isEmpty())
        return error;
    const QFileInfo info(target);
    // The temporary file sits beside the target, so the rename stays on one filesystem.
    QTemporaryFile temporary(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX")));
    if (info.isDir() || !temporary.open())
        return QStringLiteral("无法写入“%1”：%2").arg(native(target), info.isDir() ? QStringLiteral("这是一个文件夹") : temporary.errorString());
    QProcess dump;
    dump.start(pgDump, {QStringLiteral("--format=custom"),
                        QStringLiteral("--lock-wait-timeout=%1").arg(LockWaitSeconds * 1000),
                        QStringLiteral("--file=") + temporary.fileName(),
                        QStringLiteral("--dbname=") + ServerConnectionString(location)});
    if (!finishedWell(dump))
        return failed(location, QStringLiteral("备份没有完成"), toolMessage(dump));
    // On the disk before it takes the target's name: a power cut leaves the old backup or
    // the new one, never half of one.
    if (::fsync(temporary.handle()) != 0
        || std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return QStringLiteral("无法写入“%1”：%2").arg(native(target), QString::fromLocal8Bit(strerror(errno)));
    // On every earlier return the partly written temporary file is removed along with its object;
    // from here on that file is the target.
    temporary.setAutoRemove(false);
    return {};
}

QString check(const QString &file, const TableColumns &columns)
{
    const Contents contents = readContents(file);
    if (!contents.error.isEmpty())
        return contents.error;
    // With no callbacks set, the reader only validates every header and reads the archive through
    // to its end.
    return ArchiveReader().read(file, contents.dataEntries, columns);
}

QString restore(const DatabaseLocation &location, const QString &file, const TableColumns &columns)
{
    const Contents contents = readContents(file);
    if (!contents.error.isEmpty())
        return contents.error;
    // The server is connected only after the archive's listing has passed.
    Connection server(location);
    if (!server.ok())
        return failed(location, QStringLiteral("数据没有恢复"), server.error());
    QStringList tables;
    for (auto it = columns.begin(); it != columns.end(); ++it)
        tables << quoted(it.key());
    // Sorting names the tables in a fixed order in the TRUNCATE.
    tables.sort();
    // A counter still in the middle of a save holds its tables: the restore waits for it a
    // while, then gives up rather than hang.
    for (const QString &statement :
         {QStringLiteral("SET statement_timeout = 0"), QStringLiteral("SET lock_timeout = '%1s'").arg(LockWaitSeconds),
          QStringLiteral("BEGIN"), QStringLiteral("TRUNCATE %1 RESTART IDENTITY").arg(tables.join(QStringLiteral(", ")))}) {
        if (const QString why = server.exec(statement); !why.isEmpty())
            return failed(location, QStringLiteral("数据没有恢复，数据库保持原样"), why);
    }
    ArchiveReader reader;
    reader.encoding = [&](const QByteArray &name) {
        return server.exec(QStringLiteral("SET client_encoding = '%1'").arg(QString::fromLatin1(name)));
    };
    reader.begin = [&](const CopyHeader &header) {
        QStringList names;
        for (const QString &c : header.columns)
            names << quoted(c);
        // COPY FROM STDIN succeeds by entering the PGRES_COPY_IN state, after which the rows are
        // sent with put().
        return server.exec(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(quoted(header.table), names.join(QStringLiteral(", "))),
                           PGRES_COPY_IN);
    };
    reader.row = [&](const QByteArray &row) { return server.put(row); };
    reader.end = [&] { return server.endCopy(); };
    // Only a sequence of one of our identity columns is set; any other name changes nothing.
    reader.sequence = [&](const QString &name, const QString &value, bool called) {
        return server.exec(QStringLiteral("SELECT setval(s.name, %2, %3) FROM (SELECT pg_get_serial_sequence("
                                          "format('%I', table_name), column_name) AS name FROM "
                                          "information_schema.columns WHERE table_schema = current_schema() "
                                          "AND is_identity = 'YES') s WHERE s.name = '%1'")
                               .arg(name, value, called ? QStringLiteral("true") : QStringLiteral("false")),
                           PGRES_TUPLES_OK);
    };
    QString why = reader.read(file, contents.dataEntries, columns);
    if (why.isEmpty())
        why = server.exec(identityCatchUpStatement());
    if (why.isEmpty())
        why = server.exec(QStringLiteral("COMMIT"));
    // Without a commit the server rolls everything back when the connection ends.
    if (!why.isEmpty())
        return failed(location, QStringLiteral("数据没有恢复，数据库保持原样"), why);
    return {};
}

QString identityCatchUpStatement()
{
    return QStringLiteral(
        "DO $$\n"
        "DECLARE c record; largest bigint; given bigint; seq text;\n"
        "BEGIN\n"
        "  FOR c IN SELECT table_name, column_name FROM information_schema.columns\n"
        "           WHERE table_schema = current_schema() AND is_identity = 'YES' LOOP\n"
        "    seq := pg_get_serial_sequence(format('%I', c.table_name), c.column_name);\n"
        "    EXECUTE format('SELECT max(%I) FROM %I', c.column_name, c.table_name) INTO largest;\n"
        "    EXECUTE format('SELECT CASE WHEN is_called THEN last_value END FROM %s', seq) INTO given;\n"
        "    IF largest IS NOT NULL AND largest > coalesce(given, 0) THEN\n"
        "      PERFORM setval(seq, largest);\n"
        "    END IF;\n"
        "  END LOOP;\n"
        "END $$");
}

} // namespace ServerDump
