// huiyuanjifen-migrate FILE --database CONNINFO: moves a one-counter shop's SQLite file into an
// empty database on a server, checks the copy against the file and prints the figures.
#include "data/database.h"
#include "data/migration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString database = DatabaseArgument(args);
    QStringList files;
    // Skips "--database" together with the value after it, and skips "--database=…". Every other
    // argument counts as a file.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--database"))
            ++i;
        else if (!args.at(i).startsWith(QLatin1String("--database=")))
            files << args.at(i);
    }
    // A usage error exits with 2, before any database is touched.
    if (database.trimmed().isEmpty() || files.size() != 1 || files.first().startsWith(QLatin1Char('-'))) {
        err << "usage: huiyuanjifen-migrate FILE --database CONNINFO\n";
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    QList<MigrationCheck> checks;
    QString error;
    const bool done = Migration::migrate(files.first(), DatabaseLocation::parse(database), &checks, &error,
                                         [&out](const QString &step) { out << "已复制 " << step << Qt::endl; });
    // Checks are printed even when the migration failed, so the comparison appears before the
    // error.
    if (!checks.isEmpty()) {
        out << "\n检查（文件 / 服务器）：\n";
        for (const MigrationCheck &c : std::as_const(checks))
            out << (c.agrees() ? "  一致    " : "  不一致  ") << c.subject << "  " << c.source << " / " << c.target << "\n";
    }
    if (!done) {
        // Flushing stdout first keeps the figures ahead of the error message on a shared terminal.
        out.flush();
        err << error << "\n";
        return 1;
    }
    // Elapsed milliseconds are shown in seconds with one decimal: 12345 ms prints as 12.3.
    out << "\n迁移完成，全部检查一致，用时 " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " 秒。\n";
    return 0;
}
