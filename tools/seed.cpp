// huiyuanjifen-seed PATH|--database CONNINFO --members N --journal N [--consumption N]
//                   [--products N] [--seed N]
#include "seeder.h"

#include "data/dm1frm.h"

#include <QCoreApplication>
#include <QTextStream>

// Options may come in any order. An option takes a value only when another argument follows it,
// and a repeated count option keeps the last value. The exit code is 2 for a usage error, 1 when
// seeding fails and 0 on success.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // Drops the program name, so the loop sees only options and the database.
    args.removeFirst();
    QTextStream err(stderr);
    const char *usage = "usage: huiyuanjifen-seed PATH|--database CONNINFO --members N --journal N [--consumption N] [--products N] [--seed N]\n";
    SeedOptions options;
    DatabaseLocation location;
    for (qsizetype i = 0; i < args.size(); ++i) {
        bool ok = true;
        // The first --database, --database= or bare argument sets the location. A later one fails
        // the checks on location.target, drops to the else and ends in the usage text. A bare
        // argument always goes through DatabaseLocation::file, never parse.
        if (args[i] == QLatin1String("--members") && i + 1 < args.size())
            options.members = args[++i].toInt(&ok);
        else if (args[i] == QLatin1String("--journal") && i + 1 < args.size())
            options.journal = args[++i].toInt(&ok);
        else if (args[i] == QLatin1String("--consumption") && i + 1 < args.size())
            options.consumption = args[++i].toInt(&ok);
        else if (args[i] == QLatin1String("--products") && i + 1 < args.size())
            options.products = args[++i].toInt(&ok);
        else if (args[i] == QLatin1String("--seed") && i + 1 < args.size())
            options.seed = args[++i].toUInt(&ok);
        else if (args[i] == QLatin1String("--database") && i + 1 < args.size() && location.target.isEmpty())
            location = DatabaseLocation::parse(args[++i]);
        else if (args[i].startsWith(QLatin1String("--database=")) && location.target.isEmpty())
            location = DatabaseLocation::parse(args[i].mid(11));
        else if (location.target.isEmpty() && !args[i].startsWith(QLatin1Char('-')))
            location = DatabaseLocation::file(args[i]);
        else
            ok = false;
        // This check runs after every argument. A value toInt cannot read, as in "--members x",
        // clears ok. Counts of zero are accepted, and --consumption and --products also accept -1,
        // their defaults.
        if (!ok || options.members < 0 || options.journal < 0 || options.consumption < -1 || options.products < -1) {
            err << usage;
            return 2;
        }
    }
    // Reached when no database was given at all, or it was only blanks.
    if (location.target.trimmed().isEmpty()) {
        err << usage;
        return 2;
    }
    // SeedDatabase reaches the data module through TDM1::instance() and returns false when that is
    // null, so one must exist for the whole call.
    TDM1 dm;
    QString error;
    if (!SeedDatabase(location, options, &error)) {
        err << error << "\n";
        return 1;
    }
    return 0;
}
