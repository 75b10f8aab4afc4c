// huiyuanjifen-mkdb PATH|CONNINFO: writes a new database with the reference content, as a
// SQLite file or as the tables of an empty database on a server.
#include "data/schema.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    // An option is never meant as a file name; "--help" must not become a database.
    if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
        err << "usage: huiyuanjifen-mkdb PATH|CONNINFO\n";
        return 2;
    }
    QString error;
    if (!Schema::createDatabase(DatabaseLocation::parse(args.at(1)), &error)) {
        err << error << "\n";
        return 1;
    }
    return 0;
}
