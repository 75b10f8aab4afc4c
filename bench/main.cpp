// huiyuanjifen-bench --shop FILE --baseline FILE --work DIR [--export-rows N] [--server CONNINFO]
//                   [--counter-seconds S] [--benchmark_* ...]
//
// Measures the program's own code paths on a seeded busy shop (FILE, a copy: the saves
// write to it) and on a shop with a hundredth of its journal (the growth baseline), and
// prints one table. With --server (a copy of the same shop on a PostgreSQL server) a second
// table puts the server's figures beside the file's: the lookup, the purchase save, the
// journal window, eight counters saving at once (huiyuanjifen-counters), and a counter 20 ms
// from the server (a delaying proxy of our own). Exit status 1 when a target is missed.
// bench/run prepares the files and the server's database.
#include "cases.h"
#include "children.h"
#include "delayproxy.h"
#include "results.h"
#include "shop.h"

#include "app/application.h"
#include "app/program.h"
#include "common/basefolder.h"
#include "common/reportpreview.h"
#include "common/scripteddialogs.h"
#include "common/session.h"
#include "data/dm1frm.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Holds whatever handler Qt had before quietMessages was installed, so messages that are not
// dropped still reach it. When it is null, the text goes straight to stderr on a line of its own.
QtMessageHandler previousHandler = nullptr;

// Notes of the offscreen platform, repeated for every window, would bury the figures.
void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // A message is dropped when its text contains either phrase, whatever its type. Every other
    // message is passed on unchanged.
    if (text.contains(QLatin1String("propagateSizeHints")) || text.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    if (previousHandler)
        previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Installed in main as the report preview provider. Its preview ignores the widget, the title and
// the painter, so a case that previews a report shows nothing and leaves no window behind.
class NoPreview : public PreviewProvider
{
public:
    void preview(QWidget *, const QString &, const ReportPainter &) override {}
};

// Filled from the command line in main. exportRows and counterSeconds keep 100000 and 30 unless
// given. main rejects an empty shop, baseline or work, and any rows or seconds that are zero or
// below.
struct Options
{
    QString shop;
    QString baseline;
    QString work;
    qint64 exportRows = 100000;
    QString server;
    int counterSeconds = 30;
};

// Status 2 keeps bad arguments apart from status 1, which main returns when a target is missed.
int usage()
{
    std::fprintf(stderr, "usage: huiyuanjifen-bench --shop FILE --baseline FILE --work DIR [--export-rows N] "
                         "[--server CONNINFO] [--counter-seconds S]\n");
    return 2;
}

// Runs every case registered so far and then clears the registrations, so the next group starts
// empty. main therefore registers and runs its cases in groups, and closes the database after each
// group.
void run(MedianCollector &collector)
{
    // Medians pile up in the collector across groups, keyed by case name. Suffixes such as "
    // (baseline)" and " (server)" keep the same case on different databases from overwriting each
    // other.
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::ClearRegisteredBenchmarks();
    ReleaseCaseWindows();
}

// A line against a time target; the case's median from the collector.
ResultLine timed(const MedianCollector &c, const QString &name, const QString &operation, const QString &size,
                 double targetMs)
{
    // Example: a target of 15 gives "≤ 15.0 ms". A median of 7.5 then gives ratio 0.50, which
    // PrintTable counts as a pass.
    ResultLine l{operation, size, {}, QStringLiteral("≤ ") + Millis(targetMs)};
    if (!c.medians.contains(name)) {
        l.measured = false;
        // A case that failed shows its error message in the median column. A case with no entry at
        // all shows "did not run". Either way the line is unmeasured and fails the table.
        l.median = c.errors.value(name, QStringLiteral("did not run"));
        return l;
    }
    l.median = Millis(c.medians.value(name));
    l.ratio = c.medians.value(name) / targetMs;
    return l;
}

// A line comparing two cases: the first may cost at most limit times the second.
ResultLine relative(const MedianCollector &c, const QString &name, const QString &against, const QString &operation,
                    const QString &size, double limit, const QString &limitText)
{
    ResultLine l{operation, size, {}, limitText};
    // A median of zero or less for the reference case counts as not run, which keeps the division
    // below from dividing by zero.
    if (!c.medians.contains(name) || !c.medians.contains(against) || c.medians.value(against) <= 0) {
        l.measured = false;
        l.median = QStringLiteral("did not run");
        return l;
    }
    const double a = c.medians.value(name);
    const double b = c.medians.value(against);
    // Example: a = 3 and b = 1.2 give "3.0 ms vs 1.2 ms (×2.50)". With limit 2 the ratio is 2.5 /
    // 2 = 1.25, a miss.
    l.median = Millis(a) + QStringLiteral(" vs ") + Millis(b) + QStringLiteral(" (×")
               + QString::number(a / b, 'f', 2) + QLatin1Char(')');
    l.ratio = a / b / limit;
    return l;
}

// What huiyuanjifen-counters printed as its result line.
struct CounterRun
{
    // ran stays false when the process printed no matching result line, for instance because it
    // failed or had to be killed.
    bool ran = false;
    double saves = 0;
    double rate = 0;
    double p99 = 0;
    int violations = 0;
};

// Starts huiyuanjifen-counters from this program's own folder with a fixed seed of 1, so the file
// run and the server run get the same seed. It then waits the run's length plus 600 seconds: with
// S = 30 that is 630000 ms. On a timeout the process is killed, and whatever output it left is
// still copied to stderr and searched for the result line.
CounterRun RunCounters(const QString &database, int counters, int seconds)
{
    QProcess p;
    // Merging the channels lets one readAll collect both outputs, in the order the process wrote
    // them.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("huiyuanjifen-counters")),
            {QStringLiteral("--database"), database, QStringLiteral("--counters"), QString::number(counters),
             QStringLiteral("--seconds"), QString::number(seconds), QStringLiteral("--seed"), QStringLiteral("1")});
    CounterRun r;
    if (!p.waitForFinished((seconds + 600) * 1000)) {
        p.kill();
        p.waitForFinished();
    }
    const QString output = QString::fromUtf8(p.readAll());
    std::fputs(qPrintable(output), stderr);
    const QRegularExpressionMatch m = QRegularExpression(
        QStringLiteral("result saves=(\\d+) rate=([0-9.]+) p50=[0-9.]+ p99=([0-9.]+) violations=(\\d+)")).match(output);
    if (m.hasMatch()) {
        r.ran = true;
        r.saves = m.captured(1).toDouble();
        r.rate = m.captured(2).toDouble();
        r.p99 = m.captured(3).toDouble();
        r.violations = m.captured(4).toInt();
    }
    return r;
}

// The server's figures go in the median column and the file's beside them, but only the server's
// figures decide pass or fail. Rate ratio: 400 saves/s gives 300 / 400 = 0.75, a pass, and a rate
// of zero gives 99, a miss. Any violation gives ratio 2, a miss. Figures without a unit print with
// no decimals, the others with one.
QList<ResultLine> CounterLines(const CounterRun &file, const CounterRun &server, int seconds)
{
    const QString size = QStringLiteral("8 counters, %1 s, on the busy shop").arg(seconds);
    const auto line = [&](const QString &operation, const QString &target, double fileValue, double serverValue,
                          const QString &unit, double ratio) {
        ResultLine l{operation, size, {}, target};
        // A failed file run shows "did not run" beside the server's figure but does not fail the
        // line.
        l.measured = server.ran;
        l.median = server.ran ? QString::number(serverValue, 'f', unit.isEmpty() ? 0 : 1) + unit : QStringLiteral("did not run");
        l.beside = file.ran ? QString::number(fileValue, 'f', unit.isEmpty() ? 0 : 1) + unit : QStringLiteral("did not run");
        l.ratio = ratio;
        return l;
    };
    return {line(QStringLiteral("8 counters saving at once: saves in all"), QStringLiteral("≥ 300 saves/s"), file.rate,
                 server.rate, QStringLiteral(" saves/s"), server.rate > 0 ? 300 / server.rate : 99),
            line(QStringLiteral("8 counters saving at once: 99th percentile of a save"), QStringLiteral("≤ 50 ms"),
                 file.p99, server.p99, QStringLiteral(" ms"), server.p99 / 50),
            line(QStringLiteral("8 counters saving at once: violations"), QStringLiteral("0"), file.violations,
                 server.violations, {}, server.violations > 0 ? 2 : 0)};
}

} // namespace

int main(int argc, char **argv)
{
    // Installed before the child modes are checked, so the children's messages are filtered too.
    previousHandler = qInstallMessageHandler(quietMessages);
    // A startup child returns here, before this process sets the offscreen platform or builds an
    // Application.
    if (argc == 3 && std::strcmp(argv[1], "--startup-child") == 0)
        return RunStartupChild(argc, argv, QString::fromLocal8Bit(argv[2]));

    // This must come before the Application is built, because Qt chooses the platform plugin when
    // the QApplication is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    RegisterAllWindows();
    app.setAttribute(Qt::AA_Use96Dpi, true);
    ScriptedDialogs dialogs;
    NoPreview preview;
    ReportPreview::install(&preview);
    SetCurrentOperator(QStringLiteral("0001"), QString());

    QStringList args = app.arguments();
    // Unlike the startup child, a memory child runs only after the platform, windows, dialogs and
    // operator have been set up.
    if (args.size() == 3 && args.at(1) == QLatin1String("--memory-child"))
        return RunMemoryChild(args.at(2));

    // Our options; the rest goes to Google Benchmark (--benchmark_filter and friends).
    Options options;
    // benchmark::Initialize expects the program name first. Only --benchmark_ flags are passed on
    // to it. Any other unknown argument, or a known option given last without its value, ends the
    // program with the usage message.
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (a == QLatin1String("--shop") && hasValue)
            options.shop = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--baseline") && hasValue)
            options.baseline = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--work") && hasValue)
            options.work = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--export-rows") && hasValue)
            options.exportRows = QString::fromLocal8Bit(argv[++i]).toLongLong();
        else if (a == QLatin1String("--server") && hasValue)
            options.server = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--counter-seconds") && hasValue)
            options.counterSeconds = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (a.startsWith(QLatin1String("--benchmark_")))
            rest.push_back(argv[i]);
        else
            return usage();
    }
    // A number that fails to parse has already become 0 through toLongLong or toInt, so it is
    // rejected here as well.
    if (options.shop.isEmpty() || options.baseline.isEmpty() || options.work.isEmpty() || options.exportRows <= 0
        || options.counterSeconds <= 0)
        return usage();
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    BaseFolder::setPath(options.work);

    TDM1 dm;
    MedianCollector collector;

    std::fprintf(stderr, "growth baseline: %s\n", qPrintable(options.baseline));
    // The baseline runs first and alone, with only the lookup and save cases, registered under "
    // (baseline)". The growth lines later compare the busy shop's medians against these.
    const Shop baseline = Shop::open(options.baseline);
    RegisterLookupAndSave(baseline, QStringLiteral(" (baseline)"));
    run(collector);
    dm.close();

    std::fprintf(stderr, "shop: %s\n", qPrintable(options.shop));
    const Shop shop = Shop::open(options.shop);
    RegisterLookupAndSave(shop, QString());
    RegisterLookupFloor(shop);
    RegisterShopCases(shop, qMin(options.exportRows, shop.journalRows), options.work);
    RegisterJournalWindowParts(QString());
    RegisterMemberViewCases();
    RegisterStatsCases();
    RegisterStartup(options.work);
    RegisterCardReplacement(shop);
    RegisterImportCases(options.work);
    run(collector);
    dm.close();

    std::fprintf(stderr, "memory with the journal window open\n");
    // A result of zero or less means the memory child failed; the resident memory line then shows
    // "child failed".
    const double memory = MeasureJournalWindowMemory(options.work);

    const bool onServer = !options.server.isEmpty();
    CounterRun fileCounters;
    CounterRun serverCounters;
    RoundTrips distantTrips;
    // Without --server, the counter runs and round-trip counts keep their defaults, and the second
    // table is never printed.
    if (onServer) {
        std::fprintf(stderr, "server: %s\n", qPrintable(options.server));
        const Shop server = Shop::open(options.server);
        RegisterLookupAndSave(server, QStringLiteral(" (server)"));
        RegisterLookupFloor(server, QStringLiteral(" (server)"));
        RegisterJournalWindowParts(QStringLiteral(" (server)"));
        run(collector);
        dm.close();

        // Delayed by us, never by the machine's own network settings.
        DelayProxy proxy(options.server, 10);
        // If the proxy is not listening, no 20 ms cases are registered. Their lines then read "did
        // not run", and the round-trip counts stay at their defaults.
        if (proxy.isListening()) {
            std::fprintf(stderr, "a counter 20 ms from the server: %s\n", qPrintable(proxy.conninfo()));
            const Shop far = Shop::open(proxy.conninfo());
            // Which statements cost a round trip each, for whoever cuts them.
            distantTrips = CountRoundTrips(
                far, [&proxy] { proxy.resetRoundTrips(); },
                [&proxy](const char *what) {
                    std::fprintf(stderr, "  round trips of %s: %d\n", what, proxy.roundTrips());
                    for (const QString &turn : proxy.turns())
                        std::fprintf(stderr, "    %s\n", qPrintable(turn.left(160)));
                    return proxy.roundTrips();
                });
            RegisterLookupAndSave(far, QStringLiteral(" (20 ms away)"), true);
            run(collector);
            dm.close();
        }
        std::fprintf(stderr, "8 counters on the file\n");
        // The counters run on the same shop file the save cases have already written to.
        fileCounters = RunCounters(options.shop, 8, options.counterSeconds);
        std::fprintf(stderr, "8 counters on the server\n");
        serverCounters = RunCounters(options.server, 8, options.counterSeconds);
    }

    // These counts were read when the shop was opened, before the save and import cases wrote to
    // it. Count groups digits in English, so 1234567 becomes "1,234,567".
    const QString members = Count(shop.members) + QStringLiteral(" members");
    const QString journal = Count(shop.journalRows) + QStringLiteral(" journal rows");
    const QString busy = members + QStringLiteral(", ") + journal;
    const QString rows = Count(qMin(options.exportRows, shop.journalRows)) + QStringLiteral(" rows");
    // Each name must match a registered case exactly. A mismatch does not fail loudly: the line
    // simply reads "did not run" and fails the table.
    QList<ResultLine> lines{
        timed(collector, "LookUpCard", "`LookUpCard` in the purchase window", busy, 2),
        timed(collector, "SearchMembers", "`SearchMembers` by part of a name (“秀”)", members, 150),
        timed(collector, "SearchMembers, no match", "`SearchMembers`, a part of a name nobody has", members, 150),
        timed(collector, "PickMember", "`PickMember`", members, 2),
        timed(collector, "purchase save", "purchase save, 5 basket lines, category change on",
              busy + QStringLiteral(", ") + Count(shop.consumptionRows) + QStringLiteral(" consumption rows"), 15),
        timed(collector, "return save", "return save", busy, 15),
        timed(collector, "redemption save", "redemption save", busy, 15),
        timed(collector, "card replacement", "card replacement (moves the member's history)", busy
              + QStringLiteral(", ") + Count(shop.consumptionRows) + QStringLiteral(" consumption rows"), 50),
        timed(collector, "NextJournalNumber", "`NextJournalNumber`", journal, 1),
        timed(collector, "birthday list three days", "birthday list, three days", members, 20),
        timed(collector, "birthday list five days", "birthday list, five days", members, 20),
        timed(collector, "journal window open", "journal window on all rows, with footers", journal, 500),
        timed(collector, "journal sort by 增减积分", "journal window: sort by 增减积分", journal, 2000),
        timed(collector, "journal sort by 日期", "journal window: sort by 日期", journal, 2000),
    };
    lines << timed(collector, "member list show all", "member list “显示全部” with its footer", members, 300);
    const QString business = busy + QStringLiteral(", ") + Count(shop.consumptionRows) + QStringLiteral(" consumption rows");
    lines << timed(collector, "statistics, a year by month", "business statistics, last year by month", business, 500)
          << timed(collector, "statistics, a year by day", "business statistics, last year by day", business, 500)
          << timed(collector, "statistics, a month by day", "business statistics, a month by day", business, 500);
    // These build the names "export TXT", "export CSV", "export HTML", "export RTF" and "export
    // XLS", all against one 5000 ms target.
    for (const char *format : {"TXT", "CSV", "HTML", "RTF", "XLS"})
        lines << timed(collector, QStringLiteral("export ") + QLatin1String(format),
                       QStringLiteral("export, ") + QLatin1String(format), rows, 5000);
    lines << timed(collector, "member import", "member import from a CSV file (reading, preview, writes)",
                   QStringLiteral("100,000 new members into ") + busy, 10000);
    lines << timed(collector, "startup to login", "start-up to the login window", busy, 1000);
    // Memory does not come from the collector, so this line is filled in by hand. Example: 150 MB
    // gives 150 / 200 = 0.75, a pass.
    ResultLine rss{"resident memory, journal window open on all rows", journal, {}, "≤ 200 MB"};
    rss.measured = memory > 0;
    rss.median = rss.measured ? QString::number(memory, 'f', 0) + QStringLiteral(" MB") : QStringLiteral("child failed");
    rss.ratio = memory / 200;
    lines << rss;
    const QString growthSize = Count(shop.journalRows) + QStringLiteral(" vs ") + Count(baseline.journalRows)
                               + QStringLiteral(" journal rows");
    // The growth lines divide the busy shop's median by the baseline's. The floor line divides
    // LookUpCard by its "lookup floor" case. Each allows up to twice.
    lines << relative(collector, "LookUpCard", "LookUpCard (baseline)", "Growth: `LookUpCard`", growthSize, 2,
                      QStringLiteral("≤ 2 × baseline"))
          << relative(collector, "purchase save", "purchase save (baseline)", "Growth: purchase save", growthSize, 2,
                      QStringLiteral("≤ 2 × baseline"))
          << relative(collector, "LookUpCard", "lookup floor", "Floor: `LookUpCard` vs its bare statements", busy, 2,
                      QStringLiteral("≤ 2 × floor"));
    // The file table prints first. Without a server, the exit status depends on this table alone.
    bool passed = PrintTable(lines);
    if (!onServer)
        return passed ? 0 : 1;

    // The server's median becomes the line's median and the file's median goes beside it. When the
    // file case has no median, a dash is shown instead.
    const auto beside = [&collector](const char *file, const char *server, const QString &operation,
                                     const QString &size, double targetMs) {
        ResultLine l = timed(collector, QLatin1String(server), operation, size, targetMs);
        l.beside = collector.medians.contains(QLatin1String(file)) ? Millis(collector.medians.value(QLatin1String(file)))
                                                                    : QStringLiteral("–");
        return l;
    };
    QList<ResultLine> serverLines{
        beside("LookUpCard", "LookUpCard (server)", "`LookUpCard`, all steps", busy, 2),
        relative(collector, "LookUpCard (server)", "lookup floor (server)", "`LookUpCard` vs its bare statements",
                 busy, 2, QStringLiteral("≤ 2 × floor")),
        beside("purchase save", "purchase save (server)", "purchase save, 5 lines, category change", busy, 15),
    };
    serverLines.last().beside = Millis(collector.medians.value(QStringLiteral("purchase save")));
    // Only the median text of this file-side comparison is kept, as the beside figure of the
    // server's floor line.
    serverLines[1].beside = relative(collector, "LookUpCard", "lookup floor", {}, {}, 2, {}).median;
    serverLines << CounterLines(fileCounters, serverCounters, options.counterSeconds);
    ResultLine first = beside("journal first rows", "journal first rows (server)",
                              "journal window on all rows: first rows shown", journal, 100);
    serverLines << first
                << beside("journal footer", "journal footer (server)", "journal window on all rows: its footer", journal,
                          1000);
    // The footer is counted on a worker: the window answers when its longest pause, the first
    // rows included, stays within what the first rows may take.
    const auto answers = [&collector](const char *name) {
        const QString key = QLatin1String(name);
        if (!collector.medians.contains(key))
            return collector.errors.value(key, QStringLiteral("did not run"));
        // A pause of exactly 100 ms still answers "yes", matching the line's target and its
        // first-rows bound.
        const double pause = collector.medians.value(key);
        return (pause <= 100 ? QStringLiteral("yes, longest pause ") : QStringLiteral("no, longest pause "))
               + Millis(pause);
    };
    ResultLine freeze{"journal window: the window answers while the footer is counted", journal,
                      answers("journal window pause (server)"), QStringLiteral("yes (pauses ≤ 100 ms)")};
    freeze.beside = answers("journal window pause");
    // Only the server's pause decides pass or fail. Example: an 80 ms pause gives ratio 0.80.
    freeze.measured = collector.medians.contains(QStringLiteral("journal window pause (server)"));
    freeze.ratio = collector.medians.value(QStringLiteral("journal window pause (server)")) / 100;
    serverLines << freeze;
    ResultLine lookupFar = timed(collector, "LookUpCard (20 ms away)", "a counter 20 ms away: `LookUpCard`", busy, 100);
    ResultLine saveFar = timed(collector, "purchase save (20 ms away)", "a counter 20 ms away: purchase save, 5 lines",
                               busy, 200);
    // Round-trip counts are appended to the median text for reading only; they do not change the
    // ratio.
    lookupFar.median += QStringLiteral(", %1 round trips").arg(distantTrips.lookup);
    saveFar.median += QStringLiteral(", %1 round trips").arg(distantTrips.save);
    lookupFar.beside = saveFar.beside = QStringLiteral("–");
    serverLines << lookupFar << saveFar;
    std::fputs("\nOn a PostgreSQL server, beside the SQLite file:\n\n", stdout);
    // PrintTable is called before passed is checked, so the server table prints even when the file
    // table failed. Exit status 0 requires both tables to pass.
    passed = PrintTable(serverLines, QStringLiteral("SQLite file"), QStringLiteral("Server")) && passed;
    return passed ? 0 : 1;
}
