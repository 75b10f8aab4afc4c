/*
 * Registers the benchmark cases that drive the program's own windows the way an operator does:
 * card lookup, member search and pick, purchase, return and redemption saves, journal numbers, the
 * journal window's sort, first rows and footer, and grid exports. Each case goes through add(),
 * which turns a DbError or ExportError into a skipped run and reports only the aggregates of its
 * repetitions in milliseconds. The purchase, return and redemption windows are made once by
 * shown() and shared by every case until ReleaseCaseWindows(), so each case starts from whatever
 * the previous one left in them. Save cases prove their work by the rise of the journal's
 * insertion order, and journal cases close the shared ADOQuery8 before opening a fresh journal
 * window.
 */
#include "cases.h"

#include "data/journalnumber.h"
#include "data/memberlookupstore.h"
#include "data/memberpanel.h"
#include "data/sql.h"
#include "points/duihuanfrm.h"
#include "points/tuihuofrm.h"
#include "points/zengjiajifenfrm.h"
#include "records/exportgrid.h"
#include "records/recordgrid.h"
#include "records/recordmodel.h"
#include "records/xiangxijilufrm.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using benchmark::State;

// The windows the cases drive, made on first use and shown offscreen as an operator has them.
struct Windows
{
    // Each pointer stays empty until shown() first needs that window; resetting the struct
    // destroys all three.
    std::unique_ptr<Tzengjiajifen> purchase;
    std::unique_ptr<Ttuihuo> returns;
    std::unique_ptr<Tduihuan> redemption;
};

// A function-local static, so the windows outlive every case and are destroyed at exit unless
// ReleaseCaseWindows() empties them first.
Windows &windows()
{
    static Windows w;
    return w;
}

template<typename T>
T *shown(std::unique_ptr<T> &window)
{
    // Only the first call builds, sizes and shows the window; later calls return it as it is, with
    // the member and inputs of the last case still in it.
    if (!window) {
        window = std::make_unique<T>();
        window->resize(window->childSize());
        window->show();
        // Lets the show and layout events run now, so the first timed step does not pay for them.
        QCoreApplication::processEvents();
    }
    return window.get();
}

// Exceptions other than DbError and ExportError are not caught here and leave the benchmark run.
// Real time is used because the work waits on the database and the event loop, not only on this
// thread's CPU. The returned pointer lets callers chain Iterations and Repetitions.
benchmark::internal::Benchmark *add(const QString &name, std::function<void(State &)> body)
{
    return benchmark::RegisterBenchmark(name.toStdString().c_str(),
                                        [body](State &state) {
                                            try {
                                                body(state);
                                            } catch (const DbError &e) {
                                                state.SkipWithError(e.text().toStdString().c_str());
                                            } catch (const ExportError &e) {
                                                state.SkipWithError(e.text().toStdString().c_str());
                                            }
                                        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->ReportAggregatesOnly(true);
}

qint64 lastJournalRow()
{
    // saveLoop reads the rise of this maximum between two calls as the number of journal rows
    // written.
    return Sql::scalar(QStringLiteral("select max(%1) from 流水记录").arg(Sql::insertionOrder(QStringLiteral("流水记录"))))
        .toLongLong();
}

void lookUp(MemberPanel *panel, const QString &card)
{
    // The card goes into the edit first because LookUpCard() is called with no argument.
    panel->cardEdit()->setText(card);
    panel->LookUpCard();
}

// Until the grid's footer shows its figures (counted on a worker); false after a minute.
bool waitForFooter(RecordGrid *grid)
{
    // A grid that is not counting has its footer ready already, so no loop is entered.
    if (!grid->isCounting())
        return true;
    QEventLoop loop;
    QObject::connect(grid, &RecordGrid::footerReady, &loop, &QEventLoop::quit);
    // The timer quits the same loop after 60 s, and the re-check below then returns false, so a
    // stuck count fails the case instead of hanging it.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return !grid->isCounting();
}

// The footer counts every row of the journal: the saves of earlier cases have added rows
// since the shop was opened.
bool countsWholeJournal(RecordGrid *grid)
{
    // Column 1 of the footer is compared as text, so the count is formatted with Sql::text to
    // match.
    return grid->footerText(1) == Sql::text(Sql::scalar(QStringLiteral("select count(*) from 流水记录")));
}

// Runs saves through a window's "确定"; each iteration's member and inputs are set up
// untimed. Fails the case unless every save wrote its journal row.
void saveLoop(State &state, const std::function<void(int)> &prepare, const std::function<void()> &confirm)
{
    // Read before the loop so that rows written by earlier cases are not counted.
    const qint64 before = lastJournalRow();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // i counts the iterations run, which the check below compares with the rows written; e.g.
        // 20 iterations must raise the maximum by exactly 20.
        prepare(i++);
        state.ResumeTiming();
        confirm();
    }
    if (lastJournalRow() - before != i)
        state.SkipWithError("a save wrote no journal row");
}

Txiangxijilu *openJournalOnAllRows()
{
    // Returned as a raw pointer; every caller wraps it in a unique_ptr to own and delete it.
    auto *w = new Txiangxijilu;
    w->resize(w->childSize());
    w->show();
    // Both boxes checked make the query cover every date and every member, which
    // countsWholeJournal later checks against.
    w->allDatesBox->setChecked(true);
    w->allMembersBox->setChecked(true);
    w->queryButtonClick();
    QCoreApplication::processEvents();
    return w;
}

// The purchase window with a member looked up and five products in the basket.
void preparePurchase(const Shop &shop, int i)
{
    Tzengjiajifen *w = shown(windows().purchase);
    // Stepping by 7 spreads consecutive saves over members: with 100 cards, i = 0, 1, 2, 3 picks
    // cards 0, 7, 14, 21.
    lookUp(w->memberPanel(), shop.cards.at((i * 7) % shop.cards.size()));
    // Five consecutive products from offset i, wrapping: with 10 products, i = 8 adds products 8,
    // 9, 0, 1, 2.
    for (int k = 0; k < 5; ++k)
        w->basketGrid()->addProduct(shop.basketProducts.at((i + k) % shop.basketProducts.size()));
}

} // namespace

RoundTrips CountRoundTrips(const Shop &shop, const std::function<void()> &reset,
                           const std::function<int(const char *what)> &count)
{
    RoundTrips trips;
    // Uses the same shared purchase window as the timed cases, so what it counts matches them.
    Tzengjiajifen *w = shown(windows().purchase);
    lookUp(w->memberPanel(), shop.cards.at(1)); // statements prepared, as in the timed rounds
    w->memberPanel()->cardEdit()->setText(shop.cards.at(2));
    // The reset comes after the card is typed, so only the trips of LookUpCard() itself are
    // counted.
    reset();
    w->memberPanel()->LookUpCard();
    trips.lookup = count("LookUpCard");
    // One save untimed first, as the timed rounds have theirs prepared too.
    preparePurchase(shop, 3);
    w->confirmButtonClick();
    preparePurchase(shop, 4);
    // Reset after preparePurchase, since that preparation runs its own lookup and must not be
    // counted as part of the save.
    reset();
    w->confirmButtonClick();
    trips.save = count("purchase save");
    return trips;
}

void RegisterLookupAndSave(const Shop &shop, const QString &suffix, bool distant)
{
    // Far from the server every step waits on the network: fewer rounds give the median.
    const int lookups = distant ? 20 : 200;
    // Local runs 200 lookups in each of 7 repetitions; the distant counter runs 20 in each of 3.
    const int lookupRepetitions = distant ? 3 : 7;
    const int saves = distant ? 10 : 20;
    const int saveRepetitions = distant ? 3 : 5;
    add(QStringLiteral("LookUpCard") + suffix, [&shop](State &state) {
        MemberPanel *panel = shown(windows().purchase)->memberPanel();
        // Each member once untimed, as the floor does: both then read pages already in memory.
        for (const QString &card : shop.cards)
            lookUp(panel, card);
        int i = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Only the card change is paused; the lookup's own work is what the timer sees,
            // cycling through every card in order.
            panel->cardEdit()->setText(shop.cards.at(i++ % shop.cards.size()));
            state.ResumeTiming();
            panel->LookUpCard();
        }
        // Checks only the state left by the last lookup, after the loop.
        if (!panel->isLoaded())
            state.SkipWithError("the lookup loaded no member");
    })->Iterations(lookups)->Repetitions(lookupRepetitions);

    add(QStringLiteral("purchase save") + suffix, [&shop](State &state) {
        // The case is skipped unless this setting holds the value the code compares with, as the
        // error text names.
        if (Sql::text(Sql::scalar(QStringLiteral("select 自动变卡 from 自动变卡"))) != QStringLiteral("是")) {
            state.SkipWithError("the automatic category change is off");
            return;
        }
        Tzengjiajifen *w = shown(windows().purchase);
        // saveLoop fails the case if any of the saves wrote no journal row.
        saveLoop(state, [&](int i) { preparePurchase(shop, i); }, [w] { w->confirmButtonClick(); });
    })->Iterations(saves)->Repetitions(saveRepetitions);
}

void RegisterLookupFloor(const Shop &shop, const QString &suffix)
{
    add(QStringLiteral("lookup floor") + suffix, [&shop](State &state) {
        // The purchase window's lookup statement, prepared once and run directly through Qt SQL.
        MemberLookupStore::LookupParts parts;
        // Asks for the same parts the purchase window's lookup reads, so the floor runs a
        // statement like the window's.
        parts.totals = parts.discount = parts.pointsRatio = true;
        const SqlStatement statement = MemberLookupStore::lookUpStatement(QString(), parts);
        QSqlQuery q(QSqlDatabase::database());
        // Forward-only keeps the driver from caching rows it will never scroll back to.
        q.setForwardOnly(true);
        if (!q.prepare(statement.text)) {
            state.SkipWithError("the lookup statement did not prepare");
            return;
        }
        QVariant sink;
        const auto lookUpBare = [&](const QString &card) {
            // Every value the statement takes is the card.
            for (qsizetype k = 0; k < statement.values.size(); ++k)
                q.bindValue(int(k), card);
            q.exec();
            if (q.next()) {
                // Reads the whole row, as a lookup fills the panel from it.
                for (int c = 0; c < q.record().count(); ++c)
                    sink = q.value(c);
            }
            // Releases the result so the next exec can reuse the prepared statement.
            q.finish();
        };
        // Warm-up over every card, untimed by being outside the state loop, matching the
        // LookUpCard case.
        for (const QString &card : shop.cards)
            lookUpBare(card);
        int i = 0;
        for (auto _ : state) {
            lookUpBare(shop.cards.at(i++ % shop.cards.size()));
            // Keeps the column reads from being dropped as unused work.
            benchmark::DoNotOptimize(sink);
        }
    })->Iterations(200)->Repetitions(7);
}

void RegisterShopCases(const Shop &shop, qint64 exportRows, const QString &exportFolder)
{
    add(QStringLiteral("SearchMembers"), [](State &state) {
        MemberPanel *panel = shown(windows().purchase)->memberPanel();
        for (auto _ : state) {
            state.PauseTiming();
            panel->nameEdit()->setText(QStringLiteral("秀"));
            state.ResumeTiming();
            // Only the search is timed; the text is set again each round while paused.
            panel->SearchMembers(MemberPanel::SearchColumn::Name);
        }
        // Judges only the last search; an empty pick list fails the case.
        if (panel->pickGrid()->model()->rowCount() == 0)
            state.SkipWithError("the search found nobody");
    })->Iterations(10)->Repetitions(5);

    // A part of a name nobody has: the engine reads the whole table before the list shows.
    add(QStringLiteral("SearchMembers, no match"), [](State &state) {
        MemberPanel *panel = shown(windows().purchase)->memberPanel();
        for (auto _ : state) {
            state.PauseTiming();
            panel->nameEdit()->setText(QStringLiteral("无此人"));
            state.ResumeTiming();
            panel->SearchMembers(MemberPanel::SearchColumn::Name);
        }
        if (panel->pickGrid()->model()->rowCount() != 0)
            state.SkipWithError("the search found somebody");
    })->Iterations(10)->Repetitions(5);

    add(QStringLiteral("PickMember"), [](State &state) {
        MemberPanel *panel = shown(windows().purchase)->memberPanel();
        panel->nameEdit()->setText(QStringLiteral("秀"));
        // The search runs once before timing, so every pick comes from the same list.
        panel->SearchMembers(MemberPanel::SearchColumn::Name);
        QAbstractItemModel *model = panel->pickGrid()->model();
        const int rows = model->rowCount();
        int i = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Stepping by 37 varies the picked row; with 50 rows, i = 0, 1, 2 selects rows 0, 37,
            // 24.
            panel->pickGrid()->setCurrentIndex(model->index((i++ * 37) % rows, 0));
            state.ResumeTiming();
            panel->PickMember();
        }
        if (!panel->isLoaded())
            state.SkipWithError("the pick loaded no member");
    })->Iterations(200)->Repetitions(7);

    add(QStringLiteral("return save"), [&shop](State &state) {
        Ttuihuo *w = shown(windows().returns);
        saveLoop(
            state,
            [&](int i) {
                // Members come from richCards, cycled in order, each return carrying one product.
                lookUp(w->memberPanel(), shop.richCards.at(i % shop.richCards.size()));
                w->basketGrid()->addProduct(shop.basketProducts.at(i % shop.basketProducts.size()));
                // The note field is found by its object name, so renaming it in the window breaks
                // this case.
                w->findChild<QLineEdit *>(QStringLiteral("noteEdit"))->setText(QStringLiteral("质量问题"));
            },
            [w] { w->confirmButtonClick(); });
    })->Iterations(20)->Repetitions(5);

    add(QStringLiteral("redemption save"), [&shop](State &state) {
        Tduihuan *w = shown(windows().redemption);
        // The gift choice is set once, before the loop, and stays checked for every save.
        w->giftButton()->setChecked(true);
        saveLoop(
            state,
            [&](int i) {
                lookUp(w->memberPanel(), shop.richCards.at(i % shop.richCards.size()));
                w->pointsEdit()->setText(QStringLiteral("1"));
                w->giftEdit()->setText(QStringLiteral("保温杯"));
            },
            [w] { w->confirmButtonClick(); });
    })->Iterations(20)->Repetitions(5);

    add(QStringLiteral("NextJournalNumber"), [](State &state) {
        QString number;
        for (auto _ : state)
            benchmark::DoNotOptimize(number = NextJournalNumber());
        if (number.size() != 10)
            state.SkipWithError("no journal number");
    })->Iterations(1000)->Repetitions(7);


    // A number column and the date column; each click turns the order round.
    for (const auto &[caption, column] : {std::pair{QStringLiteral("增减积分"), 5}, std::pair{QStringLiteral("日期"), 8}}) {
        add(QStringLiteral("journal sort by ") + caption, [column](State &state) {
            // Closing the shared query first makes the new window run its statement afresh.
            TDM1::instance()->ADOQuery8.close();
            std::unique_ptr<Txiangxijilu> w(openJournalOnAllRows());
            for (auto _ : state) {
                // One iteration per repetition, so each repetition times one click and the events
                // it leaves.
                w->recordGrid->columnTitleClick(column, false);
                QCoreApplication::processEvents();
            }
            // A single sort key and at least one fetched row are taken as proof that the sort ran.
            if (w->recordGrid->sortKeys().size() != 1 || w->recordGrid->fetchedRowCount() == 0)
                state.SkipWithError("the grid did not sort");
        })->Iterations(1)->Repetitions(3);
    }

    const QList<std::pair<QString, ExportFormat>> formats{{QStringLiteral("TXT"), ExportFormat::Text},
                                                          {QStringLiteral("CSV"), ExportFormat::Csv},
                                                          {QStringLiteral("HTML"), ExportFormat::Html},
                                                          {QStringLiteral("RTF"), ExportFormat::Rtf},
                                                          {QStringLiteral("XLS"), ExportFormat::Excel}};
    for (const auto &[name, format] : formats) {
        // Each format registers its own case, capturing the format, the row count and the folder
        // by value.
        add(QStringLiteral("export ") + name, [format, exportRows, exportFolder](State &state) {
            // The newest rows of the journal, in the journal window's grid.
            TDM1::instance()->ADOQuery8.close();
            auto w = std::make_unique<Txiangxijilu>();
            w->show();
            const qint64 last = lastJournalRow();
            // Selects the rows after last minus exportRows: with last = 500000 and exportRows =
            // 10000, rows 490001 to 500000, checked below to be exactly 10000.
            TDM1::instance()->ADOQuery8.setStatement(
                QStringLiteral("select * from 流水记录 where %1 > ?").arg(Sql::insertionOrder(QStringLiteral("流水记录"))),
                {last - exportRows});
            if (w->recordGrid->totalRowCount() != exportRows) {
                state.SkipWithError("the grid does not hold the rows to export");
                return;
            }
            // One file per format, overwritten by each iteration and removed after the case.
            const QString path = QDir(exportFolder).filePath(QStringLiteral("export.") + GridExport::extension(format));
            for (auto _ : state)
                GridExport::write(w->recordGrid->snapshot(), path, format);
            // At least one byte per row is required of every format.
            if (QFileInfo(path).size() < exportRows)
                state.SkipWithError("the export file is too small");
            QFile::remove(path);
        })->Iterations(1)->Repetitions(3);
    }
}

void ReleaseCaseWindows()
{
    // Assigning an empty Windows destroys all three windows; the next shown() call makes new ones.
    windows() = Windows();
}

void RegisterJournalWindowParts(const QString &suffix)
{
    add(QStringLiteral("journal window open") + suffix, [](State &state) {
        for (auto _ : state) {
            state.PauseTiming();
            // Closing the shared query is untimed, so each iteration times opening the window, its
            // first rows and the footer count.
            TDM1::instance()->ADOQuery8.close();
            state.ResumeTiming();
            std::unique_ptr<Txiangxijilu> w(openJournalOnAllRows());
            const bool counted = waitForFooter(w->recordGrid);
            state.PauseTiming();
            // The footer check and the window's destruction are paused, and a failing check stops
            // the case with break.
            const bool whole = counted && countsWholeJournal(w->recordGrid);
            w.reset();
            state.ResumeTiming();
            if (!whole) {
                state.SkipWithError("the footer does not count every row");
                break;
            }
        }
    })->Iterations(1)->Repetitions(5);

    // The grid's statement run again and its first page read and shown, without the footer.
    add(QStringLiteral("journal first rows") + suffix, [](State &state) {
        // The window is opened once before timing; each round then reruns only the grid's model.
        TDM1::instance()->ADOQuery8.close();
        std::unique_ptr<Txiangxijilu> w(openJournalOnAllRows());
        const SharedQuery &query = TDM1::instance()->ADOQuery8;
        for (auto _ : state) {
            // Reruns the grid's own statement, values and sort keys, so the rows match what the
            // window first read.
            w->recordGrid->model()->run(query.statement(), query.values(), w->recordGrid->sortKeys());
            QCoreApplication::processEvents();
            if (w->recordGrid->fetchedRowCount() == 0)
                state.SkipWithError("the journal window read no rows");
        }
    })->Iterations(1)->Repetitions(5);

    // The longest the window leaves its events waiting from the click on 查询 until the footer
    // shows its figures: the click itself (the first rows), then each turn of the event loop
    // while the footer is counted, seen by a timer due every millisecond.
    benchmark::RegisterBenchmark(
        (QStringLiteral("journal window pause") + suffix).toStdString().c_str(),
        [](State &state) {
            // Registered without add(), so this case catches DbError itself and sets its own unit,
            // manual time and aggregates.
            try {
                for (auto _ : state) {
                    TDM1::instance()->ADOQuery8.close();
                    auto w = std::make_unique<Txiangxijilu>();
                    w->resize(w->childSize());
                    w->show();
                    w->allDatesBox->setChecked(true);
                    w->allMembersBox->setChecked(true);
                    // The window's own events are handled before the clock starts, so only the
                    // click and the footer count are measured.
                    QCoreApplication::processEvents();
                    QElapsedTimer clock;
                    clock.start();
                    w->queryButtonClick();
                    // The click's own duration is the first pause: if it takes 120 ms and no later
                    // gap is longer, 120 ms is reported.
                    qint64 last = clock.nsecsElapsed();
                    qint64 longest = last;
                    QTimer tick;
                    tick.setInterval(1);
                    // Each tick records the gap since the last tick or since the click; a 40 ms
                    // gap between ticks means the loop was blocked for about that long.
                    QObject::connect(&tick, &QTimer::timeout, [&] {
                        const qint64 now = clock.nsecsElapsed();
                        longest = qMax(longest, now - last);
                        last = now;
                    });
                    tick.start();
                    const bool counted = waitForFooter(w->recordGrid);
                    // The stretch from the last tick until the footer is ready counts as a pause
                    // too.
                    longest = qMax(longest, clock.nsecsElapsed() - last);
                    // With UseManualTime the reported time is this longest pause, not the
                    // iteration's wall time.
                    state.SetIterationTime(double(longest) / 1e9);
                    if (!counted || !countsWholeJournal(w->recordGrid)) {
                        state.SkipWithError("the footer does not count every row");
                        break;
                    }
                }
            } catch (const DbError &e) {
                state.SkipWithError(e.text().toStdString().c_str());
            }
        })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);

    add(QStringLiteral("journal footer") + suffix, [](State &state) {
        TDM1::instance()->ADOQuery8.close();
        std::unique_ptr<Txiangxijilu> w(openJournalOnAllRows());
        for (auto _ : state) {
            const QVariantList totals
                = w->recordGrid->model()->totals({QStringLiteral("增减积分"), QStringLiteral("返现金")});
            if (totals.isEmpty())
                state.SkipWithError("the journal window read no rows");
            benchmark::DoNotOptimize(totals);
        }
    })->Iterations(1)->Repetitions(5);
}
