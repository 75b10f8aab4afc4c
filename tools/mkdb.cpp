// huiyuanjifen-mkdb PATH|CONNINFO, or --database CONNINFO: writes a new database with the
// reference content, as a SQLite file or as the tables of an empty database on a server.
#include "data/database.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    DatabaseLocation target;
    if ((args.size() == 3 && args.at(1) == QLatin1String("--database"))
        || (args.size() == 2 && args.at(1).startsWith(QLatin1String("--database="))))
        target = DatabaseLocation::parse(DatabaseArgument(args));
    // An option is never meant as a file name; "--help" must not become a database.
    else if (args.size() == 2 && !args.at(1).startsWith(QLatin1Char('-')))
        target = DatabaseLocation::parse(args.at(1));
    if (target.target.trimmed().isEmpty()) {
        err << "usage: huiyuanjifen-mkdb PATH|CONNINFO\n"
               "       huiyuanjifen-mkdb --database CONNINFO\n";
        return 2;
    }
    QString error;
    if (!Schema::createDatabase(target, &error)) {
        err << error << "\n";
        return 1;
    }
    return 0;
}
