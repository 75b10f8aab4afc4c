// huiyuanjifen-counters --database CONNINFO|FILE --counters N --seconds S [--seed K]
// huiyuanjifen-counters --database CONNINFO|FILE --check [LOG...]
//
// Several counters saving at once on one database, and the books checked afterwards. The tool
// starts N copies of itself as counters; each runs the program's own saves (purchases with
// baskets, returns, exchanges, redemptions of the whole balance, registrations with referrers,
// loss reports and cancellations, card replacements) for S seconds on a small set of cards
// they all share, and logs every save it saw succeed with its journal number and its time.
// The set is the run's newest cards: registrations keep adding cards and older ones drop out,
// so the counters keep racing on the same few cards while each card's history stays the size
// of a shop member's (a replacement moves the whole history under the save lock, so a dozen
// cards carrying every save of the run would make replacements, not counters, the measure).
// Then the tool checks the books against the logs and prints what it found, the saves per
// second and the latencies. Exit status: 0 all rules hold, 1 a rule is broken, 2 it could not
// run. --check only checks the database (and the given logs).
#include "ledgercheck.h"

#include "cards/cardstore.h"
#include "common/numtext.h"
#include "common/session.h"
#include "data/dm1frm.h"
#include "data/sql.h"
#include "members/memberstore.h"
#include "points/pointstore.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

namespace {

// Counters share this many cards at the start, and work on the newest this many.
constexpr int SharedCards = 6;
constexpr int WorkingCards = 12;

struct Options
{
    QString database;
    int counters = 0;
    int seconds = 0;
    quint64 seed = 0;
    bool seedGiven = false;
    bool check = false;
    int worker = -1; // a counter's index: the process is a counter
    QString prefix;  // the run's card numbers begin with it
    QString log;     // a counter's log
    QStringList logs;
};

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int usage()
{
    std::fputs("usage: huiyuanjifen-counters --database CONNINFO|FILE --counters N --seconds S [--seed K]\n"
               "       huiyuanjifen-counters --database CONNINFO|FILE --check [LOG...]\n",
               stderr);
    return 2;
}

bool openDatabase(TDM1 &dm, const DatabaseLocation &location, QString *error)
{
    return dm.open(location, error);
}

// Whether the server still answers on the connection.
bool connectionAlive()
{
    try {
        Sql::scalar(QStringLiteral("select 1"));
        return true;
    } catch (const DbError &) {
        return false;
    }
}

class Counter
{
public:
    Counter(const Options &o, TDM1 &dm, const DatabaseLocation &location)
        : m_rng(o.seed * 1000003 + quint64(o.worker))
        , m_prefix(o.prefix)
        , m_worker(o.worker)
        , m_dm(dm)
        , m_location(location)
        , m_log(o.log)
    {
    }

    bool start()
    {
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        reconnect();
        return true;
    }

    void run(int seconds)
    {
        const QDeadlineTimer deadline(qint64(seconds) * 1000);
        while (!deadline.hasExpired()) {
            try {
                runOne();
            } catch (const DbError &) {
                // A read before a save failed (the save itself logs its own failure): on a
                // lost connection the counter connects again, as the clerk would start again.
                if (!connectionAlive())
                    reconnect();
            }
        }
    }

private:
    struct Card
    {
        QString card;
        QString name;
    };

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(int percent) { return below(100) < percent; }
    QString cents(int most) { return NumberText((1 + below(most)) / 100.0); }
    QString newCard() { return QStringLiteral("%1%2-%3").arg(m_prefix).arg(m_worker).arg(++m_serial); }

    // The run's newest cards as a clerk would find them; lost ones only when asked for, since
    // every business window's lookup refuses them.
    QList<Card> cards(bool withLost)
    {
        QSqlQuery q = Sql::exec(QStringLiteral("select 会员卡号, 会员姓名, 口头挂失标志 from 会员卡信息 "
                                               "where 会员卡号 like ? order by %1 desc limit %2")
                                    .arg(Sql::insertionOrder(QStringLiteral("会员卡信息")))
                                    .arg(WorkingCards),
                                {m_prefix + QLatin1Char('%')});
        QList<Card> found;
        while (q.next())
            if (withLost || !Sql::isTrue(q.value(2)))
                found.append({Sql::text(q.value(0)), Sql::text(q.value(1))});
        return found;
    }
    std::optional<Card> anyCard(bool withLost = false)
    {
        const QList<Card> all = cards(withLost);
        if (all.isEmpty())
            return std::nullopt;
        return all.at(below(int(all.size())));
    }

    void log(const QStringList &fields)
    {
        m_log.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
        m_log.flush();
    }
    void logSaved(const QString &kind, double ms, const QString &number, const QString &card, double points = 0,
                  int lines = 0, const QString &other = {})
    {
        // The id the save stored with its commit: the proof that it is stored exactly once.
        log({QStringLiteral("ok"), kind, QString::number(ms, 'f', 3), number, card, NumberText(points),
             QString::number(lines), other, TransactionGuard::lastSave().id});
    }

    void registration()
    {
        MemberStore::MemberEntry e;
        e.card = newCard();
        const QStringList categories = MemberStore::categoryNames();
        e.category = categories.value(below(int(categories.size())));
        e.name = QStringLiteral("收银测试%1").arg(m_serial);
        e.sex = chance(50) ? QStringLiteral("男") : QStringLiteral("女");
        e.birthday = QDate(1980, 1, 1).addDays(below(9000));
        e.startDate = QDate::currentDate();
        if (const std::optional<Card> referrer = anyCard()) {
            e.referrerCard = referrer->card;
            e.referrerName = referrer->name;
        }
        timed(QStringLiteral("register"), [&] {
            MemberStore::registerMember(e);
            return std::function<void(double)>([&](double ms) { logSaved(QStringLiteral("register"), ms, {}, e.card); });
        });
    }

    void purchase(const QString &reason)
    {
        const std::optional<Card> c = anyCard();
        if (!c)
            return registration();
        PointStore::Purchase p;
        p.card = c->card;
        p.name = c->name;
        p.points = cents(20000);
        p.reason = reason;
        p.returned = reason != QStringLiteral("购物消费");
        if (p.returned)
            p.note = QStringLiteral("质量问题");
        const int lines = reason == QStringLiteral("换货") ? 0 : 1 + below(5);
        for (int i = 0; i < lines; ++i)
            p.lines.append({QStringLiteral("商品%1").arg(below(50)), QStringLiteral("件"), QString::number(1 + below(5)),
                            cents(20000)});
        const QString kind = reason == QStringLiteral("购物消费") ? QStringLiteral("purchase")
                             : reason == QStringLiteral("退货")   ? QStringLiteral("return")
                                                                 : QStringLiteral("exchange");
        const double points = (p.returned ? -1 : 1) * p.points.toDouble();
        timed(kind, [&] {
            const QString number = PointStore::savePurchase(p);
            return std::function<void(double)>(
                [=, this](double ms) { logSaved(kind, ms, number, p.card, points, int(p.lines.size())); });
        });
    }

    // Spends the whole balance the clerk sees: two counters doing it at once must not both
    // succeed.
    void redemption()
    {
        const std::optional<Card> c = anyCard();
        if (!c)
            return registration();
        PointStore::Redemption r;
        r.card = c->card;
        r.name = c->name;
        r.points = PointStore::storedPoints(c->card);
        if (r.points.toDouble() <= 0)
            return purchase(QStringLiteral("购物消费"));
        r.gift = chance(50) ? QStringLiteral("毛巾") : QString();
        r.cash = QStringLiteral("0");
        const double points = -r.points.toDouble();
        timed(QStringLiteral("redemption"), [&] {
            const std::optional<QString> number = PointStore::saveRedemption(r);
            return std::function<void(double)>([=, this](double ms) {
                if (number)
                    logSaved(QStringLiteral("redemption"), ms, *number, r.card, points);
                else
                    log({QStringLiteral("refused"), QStringLiteral("redemption"), QString::number(ms, 'f', 3)});
            });
        });
    }

    void lossReport()
    {
        const std::optional<Card> c = anyCard(true);
        if (!c)
            return registration();
        const std::optional<MemberStore::MemberRow> m = MemberStore::member(c->card);
        if (!m)
            return;
        const bool cancel = m->verballyLost;
        const QString kind = cancel ? QStringLiteral("cancel") : QStringLiteral("loss");
        timed(kind, [&] {
            const bool done = cancel ? CardStore::CancelLoss(c->card) : CardStore::ReportLoss(c->card, c->name);
            return std::function<void(double)>([=, this](double ms) {
                if (done)
                    logSaved(kind, ms, {}, c->card);
                else
                    log({QStringLiteral("refused"), kind, QString::number(ms, 'f', 3)});
            });
        });
    }

    void replacement()
    {
        const std::optional<Card> c = anyCard(true);
        if (!c)
            return registration();
        const QString card = newCard();
        const QString shown = PointStore::storedPoints(c->card);
        timed(QStringLiteral("replace"), [&] {
            const CardStore::Replacement done = CardStore::ReplaceCard(c->card, card, c->name, shown);
            return std::function<void(double)>([=, this](double ms) {
                if (done == CardStore::Replacement::Done)
                    logSaved(QStringLiteral("replace"), ms, {}, c->card, 0, 0, card);
                else
                    log({QStringLiteral("refused"), QStringLiteral("replace"), QString::number(ms, 'f', 3)});
            });
        });
    }

    // Runs a save and times it; the save returns what to log once it is known to be stored.
    void timed(const QString &kind, const std::function<std::function<void(double)>()> &save)
    {
        QElapsedTimer clock;
        clock.start();
        try {
            const std::function<void(double)> logIt = save();
            logIt(double(clock.nsecsElapsed()) / 1e6);
        } catch (const DbError &e) {
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            if (e.fault() == DbFault::ConnectionLost || (m_location.isServer() && !connectionAlive())) {
                // Not seen succeed: the commit may or may not have reached the server.
                log({QStringLiteral("lost"), kind, QString::number(ms, 'f', 3), e.text().simplified(),
                     TransactionGuard::lastAttemptId()});
                if (!connectionAlive())
                    reconnect();
            } else {
                log({QStringLiteral("refused"), kind, QString::number(ms, 'f', 3), e.text().simplified()});
            }
        }
    }

    // Opens the connection, again after the server ended it, for up to ten seconds.
    void reconnect()
    {
        const QDeadlineTimer deadline(10000);
        QString error;
        while (!openDatabase(m_dm, m_location, &error)) {
            if (deadline.hasExpired()) {
                log({QStringLiteral("gone"), QStringLiteral("connect"), QStringLiteral("0"), error.simplified()});
                std::fprintf(stderr, "counter %d cannot open %s: %s\n", m_worker, qPrintable(m_location.describe()),
                             qPrintable(error));
                std::exit(3);
            }
            QThread::msleep(50);
        }
    }

public:
    // Mostly purchases and redemptions, as at a till; the rest now and then. One save in
    // twenty registers a card: a card then lives for about twenty saves, near the history a
    // member of a busy shop carries (3,000,000 journal rows over 200,000 members).
    void runOne()
    {
        const int pick = below(20);
        if (pick < 9)
            purchase(QStringLiteral("购物消费"));
        else if (pick < 11)
            purchase(QStringLiteral("退货"));
        else if (pick < 12)
            purchase(QStringLiteral("换货"));
        else if (pick < 17)
            redemption();
        else if (pick < 18)
            registration();
        else if (pick < 19)
            lossReport();
        else
            replacement();
    }

private:
    std::mt19937_64 m_rng;
    QString m_prefix;
    int m_worker;
    int m_serial = 0;
    TDM1 &m_dm;
    DatabaseLocation m_location;
    QFile m_log;
};

// Reads the counters' logs: the saves they saw succeed, and how many were refused or lost.
struct Logs
{
    QList<SeenSave> saved;
    QMap<QString, int> savedByKind;
    int refused = 0;
    int lost = 0;
    QStringList problems;
};

Logs readLogs(const QStringList &files)
{
    Logs logs;
    for (const QString &file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            logs.problems << QStringLiteral("%1: cannot be read").arg(file);
            continue;
        }
        while (!f.atEnd()) {
            const QStringList fields = QString::fromUtf8(f.readLine()).chopped(1).split(QLatin1Char('\t'));
            if (fields.value(0) == QLatin1String("ok") && fields.size() >= 8) {
                SeenSave s;
                s.kind = fields.at(1);
                s.millis = fields.at(2).toDouble();
                s.number = fields.at(3);
                s.card = fields.at(4);
                s.points = fields.at(5).toDouble();
                s.lines = fields.at(6).toInt();
                s.other = fields.at(7);
                s.saveId = fields.value(8);
                logs.saved << s;
                ++logs.savedByKind[s.kind];
            } else if (fields.value(0) == QLatin1String("refused")) {
                ++logs.refused;
            } else if (fields.value(0) == QLatin1String("lost")) {
                ++logs.lost;
            } else if (fields.value(0) == QLatin1String("gone")) {
                logs.problems << QStringLiteral("%1: %2").arg(file, fields.value(3));
            }
        }
    }
    return logs;
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype at = qBound<qsizetype>(0, qsizetype(std::ceil(p * double(values.size()))) - 1, values.size() - 1);
    return values.at(at);
}

// Prints the findings; the number of broken rules.
int report(const QList<CheckResult> &results)
{
    int broken = 0;
    for (const CheckResult &r : results) {
        say(QStringLiteral("  %1: %2").arg(r.rule, r.count == 0 ? QStringLiteral("ok")
                                                                 : QStringLiteral("%1 VIOLATIONS").arg(r.count)));
        for (const QString &f : r.findings)
            say(QStringLiteral("      %1").arg(f));
        if (r.count > 0)
            ++broken;
    }
    return broken;
}

int checkOnly(const Options &o, const DatabaseLocation &location)
{
    TDM1 dm;
    QString error;
    if (!openDatabase(dm, location, &error)) {
        say(QStringLiteral("cannot open %1: %2").arg(location.describe(), error));
        return 2;
    }
    const Logs logs = readLogs(o.logs);
    for (const QString &p : logs.problems)
        say(p);
    const int broken = report(CheckLedger(logs.saved));
    say(QStringLiteral("violations: %1").arg(broken + int(logs.problems.size())));
    return broken + logs.problems.size() > 0 ? 1 : 0;
}

int runCounter(const Options &o, const DatabaseLocation &location)
{
    TDM1 dm;
    Counter counter(o, dm, location);
    if (!counter.start())
        return 2;
    counter.run(o.seconds);
    return 0;
}

// The shared cards, registered and given points before the counters start.
void prepareCards(const QString &prefix)
{
    const QStringList categories = MemberStore::categoryNames();
    for (int i = 0; i < SharedCards; ++i) {
        MemberStore::MemberEntry e;
        e.card = QStringLiteral("%1s-%2").arg(prefix).arg(i + 1);
        e.category = categories.value(i % qMax(1, int(categories.size())));
        e.name = QStringLiteral("共用卡%1").arg(i + 1);
        e.sex = QStringLiteral("女");
        e.birthday = QDate(1990, 1, 1).addDays(i);
        e.startDate = QDate::currentDate();
        if (i > 0) {
            e.referrerCard = QStringLiteral("%1s-1").arg(prefix);
            e.referrerName = QStringLiteral("共用卡1");
        }
        MemberStore::registerMember(e);
        PointStore::Purchase p;
        p.card = e.card;
        p.name = e.name;
        p.points = QStringLiteral("100");
        p.lines.append({QStringLiteral("开卡礼包"), QStringLiteral("件"), QStringLiteral("1"), QStringLiteral("1000")});
        PointStore::savePurchase(p);
    }
}

int runAll(const Options &o, const DatabaseLocation &location)
{
    QTemporaryDir logDir;
    if (!logDir.isValid()) {
        say(QStringLiteral("no folder for the counters' logs"));
        return 2;
    }
    // Card numbers of this run: another run on the same database keeps its own.
    const QString prefix = QStringLiteral("CT%1-%2-").arg(QCoreApplication::applicationPid()).arg(o.seed);
    say(QStringLiteral("huiyuanjifen-counters: %1 counters, %2 s, seed %3, %4")
            .arg(o.counters)
            .arg(o.seconds)
            .arg(o.seed)
            .arg(location.describe()));
    {
        TDM1 dm;
        QString error;
        if (!openDatabase(dm, location, &error)) {
            say(QStringLiteral("cannot open %1: %2").arg(location.describe(), error));
            return 2;
        }
        try {
            prepareCards(prefix);
        } catch (const DbError &e) {
            say(QStringLiteral("cannot register the shared cards: %1").arg(e.text()));
            return 2;
        }
    }

    std::vector<std::unique_ptr<QProcess>> counters;
    QStringList logFiles;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < o.counters; ++i) {
        const QString log = logDir.filePath(QStringLiteral("counter%1.log").arg(i + 1));
        logFiles << log;
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--database"), o.database, QStringLiteral("--seconds"), QString::number(o.seconds),
                  QStringLiteral("--seed"), QString::number(o.seed), QStringLiteral("--worker"), QString::number(i + 1),
                  QStringLiteral("--prefix"), prefix, QStringLiteral("--log"), log});
        counters.push_back(std::move(p));
    }
    QStringList problems;
    for (size_t i = 0; i < counters.size(); ++i) {
        QProcess &p = *counters[i];
        if (!p.waitForFinished(int(o.seconds + 120) * 1000)) {
            p.kill();
            p.waitForFinished();
            problems << QStringLiteral("counter %1 did not finish").arg(i + 1);
        } else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            problems << QStringLiteral("counter %1 ended with code %2").arg(i + 1).arg(p.exitCode());
        }
    }
    const double seconds = double(wall.elapsed()) / 1000.0;

    const Logs logs = readLogs(logFiles);
    problems << logs.problems;
    QList<double> latencies;
    for (const SeenSave &s : logs.saved)
        latencies << s.millis;
    QStringList kinds;
    for (auto it = logs.savedByKind.cbegin(); it != logs.savedByKind.cend(); ++it)
        kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    say(QStringLiteral("saves: %1 seen succeed (%2), %3 refused, %4 lost with the connection")
            .arg(logs.saved.size())
            .arg(kinds.join(QStringLiteral(", ")))
            .arg(logs.refused)
            .arg(logs.lost));
    // Every counter saves for the given seconds, all at the same time; starting the
    // processes and connecting is no saving time.
    const double rate = double(logs.saved.size()) / double(o.seconds);
    const double p50 = percentile(latencies, 0.50);
    const double p99 = percentile(latencies, 0.99);
    say(QStringLiteral("rate: %1 saves/s (the counters ran %2 s, %3 s in all); latency p50 %4 ms, p99 %5 ms, "
                       "max %6 ms")
            .arg(rate, 0, 'f', 1)
            .arg(o.seconds)
            .arg(seconds, 0, 'f', 1)
            .arg(p50, 0, 'f', 2)
            .arg(p99, 0, 'f', 2)
            .arg(percentile(latencies, 1.0), 0, 'f', 2));

    // Per kind too: a slow kind of save holds the lock longer and shows in everyone's tail.
    QMap<QString, QList<double>> byKind;
    for (const SeenSave &s : logs.saved)
        byKind[s.kind] << s.millis;
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
        say(QStringLiteral("  %1: %2 saves, p50 %3 ms, p99 %4 ms, max %5 ms")
                .arg(it.key())
                .arg(it.value().size())
                .arg(percentile(it.value(), 0.50), 0, 'f', 2)
                .arg(percentile(it.value(), 0.99), 0, 'f', 2)
                .arg(percentile(it.value(), 1.0), 0, 'f', 2));

    int broken = 0;
    {
        TDM1 dm;
        QString error;
        if (!openDatabase(dm, location, &error)) {
            say(QStringLiteral("cannot open %1 to check it: %2").arg(location.describe(), error));
            return 2;
        }
        // How much history the run's cards carried: what a replacement had to move.
        const std::optional<QSqlRecord> history = Sql::firstRow(
            QStringLiteral("select count(*), coalesce(max(行数), 0), coalesce(sum(行数), 0) from (select 会员卡号, "
                           "count(*) as 行数 from 流水记录 where 会员卡号 like ? group by 会员卡号) as 历史"),
            {prefix + QLatin1Char('%')});
        if (history) {
            const double cardsUsed = history->value(0).toDouble();
            say(QStringLiteral("cards: %1 with journal rows, %2 rows each on average, at most %3")
                    .arg(history->value(0).toLongLong())
                    .arg(cardsUsed > 0 ? history->value(2).toDouble() / cardsUsed : 0.0, 0, 'f', 1)
                    .arg(history->value(1).toLongLong()));
        }
        say(QStringLiteral("checks:"));
        broken = report(CheckLedger(logs.saved, prefix + QLatin1Char('%')));
    }
    for (const QString &p : problems)
        say(QStringLiteral("  %1").arg(p));
    const int violations = broken + int(problems.size());
    say(QStringLiteral("violations: %1").arg(violations));
    // One line for scripts (the benchmark reads it).
    say(QStringLiteral("result saves=%1 rate=%2 p50=%3 p99=%4 violations=%5")
            .arg(logs.saved.size())
            .arg(rate, 0, 'f', 1)
            .arg(p50, 0, 'f', 3)
            .arg(p99, 0, 'f', 3)
            .arg(violations));
    return violations > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--database") && hasValue)
            o.database = args.at(++i);
        else if (a == QLatin1String("--counters") && hasValue)
            o.counters = args.at(++i).toInt(&ok);
        else if (a == QLatin1String("--seconds") && hasValue)
            o.seconds = args.at(++i).toInt(&ok);
        else if (a == QLatin1String("--seed") && hasValue) {
            o.seed = args.at(++i).toULongLong(&ok);
            o.seedGiven = true;
        } else if (a == QLatin1String("--worker") && hasValue)
            o.worker = args.at(++i).toInt(&ok);
        else if (a == QLatin1String("--prefix") && hasValue)
            o.prefix = args.at(++i);
        else if (a == QLatin1String("--log") && hasValue)
            o.log = args.at(++i);
        else if (a == QLatin1String("--check"))
            o.check = true;
        else if (o.check && !a.startsWith(QLatin1Char('-')))
            o.logs << a;
        else
            ok = false;
        if (!ok)
            return usage();
    }
    if (o.database.isEmpty())
        return usage();
    const DatabaseLocation location = DatabaseLocation::parse(o.database);
    SetCurrentOperator(QStringLiteral("0001"), QString());
    if (o.check)
        return checkOnly(o, location);
    if (o.worker >= 0)
        return o.log.isEmpty() || o.prefix.isEmpty() ? usage() : runCounter(o, location);
    if (o.counters < 1 || o.seconds < 1)
        return usage();
    if (!o.seedGiven)
        o.seed = std::random_device{}();
    return runAll(o, location);
}
