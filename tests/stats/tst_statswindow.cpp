/*
 * Drives the business statistics window Tjingyingtongji through its widgets over the AddStatsShop
 * data, with the expectations taking today as Saturday 2026-03-14. The tests cover the range and
 * period it opens on, the quick buttons, each chart panel's series and grid, a reversed range, the
 * coarser period forced on long ranges, computing on workers, picture and spreadsheet export,
 * printing, and opening it from the main menu under an operator's permission. Figures arrive
 * asynchronously, so every step that changes the request waits in waitForFigures until isComputing
 * turns false before reading charts or grids.
 */
#include "shop.h"

#include "app/mainfrm.h"
#include "records/recordgrid.h"
#include "stats/chartpanel.h"
#include "stats/jingyingtongjifrm.h"
#include "support/capture.h"
#include "support/login.h"
#include "support/testmain.h"

#include <QAction>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

namespace {

// Spins the event loop for up to 30 seconds until the window stops computing, so that the worker's
// result has been shown. Reading earlier would see the previous request's figures.
void waitForFigures(const Tjingyingtongji &w)
{
    QTRY_VERIFY_WITH_TIMEOUT(!w.isComputing(), 30000);
}

// The window starts its first computation on its own when opened: opensOnThisMonth finds this
// month's figures without any query click.
std::unique_ptr<Tjingyingtongji> openWindow()
{
    auto w = std::make_unique<Tjingyingtongji>();
    w->resize(w->childSize());
    w->show();
    waitForFigures(*w);
    return w;
}

// Picks the period by its visible text, then clicks query and waits, as an operator would.
void ask(Tjingyingtongji &w, const QDate &from, const QDate &to, const QString &period)
{
    w.fromDateEdit->setDate(from);
    w.toDateEdit->setDate(to);
    w.periodBox->setCurrentIndex(w.periodBox->findText(period));
    w.queryButtonClick();
    waitForFigures(w);
}

QList<double> values(const QBarSet *set)
{
    QList<double> result;
    for (int i = 0; i < set->count(); ++i)
        result << set->at(i);
    return result;
}

// Reads every row counted by totalRowCount, in the grid's current order, so a sort shows up in the
// result.
QStringList column(RecordGrid *grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->totalRowCount(); ++row)
        texts << grid->cellText(row, column);
    return texts;
}

// Takes the first series of the panel's chart as a bar series. qobject_cast gives null when that
// series is not a bar series, such as the categories pie.
QAbstractBarSeries *bars(ChartPanel *panel)
{
    return qobject_cast<QAbstractBarSeries *>(panel->chartView()->chart()->series().first());
}

} // namespace

class TestStatsWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensOnThisMonth();
    void quickButtons_data();
    void quickButtons();
    void chartsAndGridsShowTheFigures();
    void reversedRangeShowsEmptyCharts();
    void tooManyBarsTakeACoarserPeriod();
    void answersWhileComputingAndShowsTheLatest();
    void pictureExportAndPrint();
    void opensThroughTheMenuUnderTheJournalPermission();
};

void TestStatsWindow::opensOnThisMonth()
{
    Fixture fx;
    AddStatsShop(fx);
    auto w = openWindow();
    QCOMPARE(w->windowTitle(), "经营统计");
    QCOMPARE(w->childPosition(), QPoint(0, 0));
    // The window opens at the client area's corner with a fixed child size.
    QCOMPARE(w->childSize(), QSize(1017, 601));
    QCOMPARE(w->fromDateEdit->date(), QDate(2026, 3, 1));
    QCOMPARE(w->toDateEdit->date(), QDate(2026, 3, 31));
    QCOMPARE(w->periodBox->currentText(), "按日");
    QCOMPARE(w->figures().request.from, QDate(2026, 3, 1));
    QCOMPARE(w->figures().request.to, QDate(2026, 3, 31));
    QCOMPARE(w->statusLabel->text(), "统计范围：2026-03-01 至 2026-03-31，共 31 天");
    QStringList tabs;
    for (int i = 0; i < w->chartTabs->count(); ++i)
        tabs << w->chartTabs->tabText(i);
    QCOMPARE(tabs, QStringList({"积分增减", "消费金额", "新增会员", "会员卡类别", "消费排行"}));
    // A month by day gives one grid row per day.
    QCOMPARE(w->pointsPanel->grid()->totalRowCount(), 31);
    QVERIFY(fx.dialogs.messages.isEmpty());
}

void TestStatsWindow::quickButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("period");
    QTest::newRow("今天") << "todayButton" << QDate(2026, 3, 14) << QDate(2026, 3, 14) << "按日";
    QTest::newRow("本周") << "weekButton" << QDate(2026, 3, 9) << QDate(2026, 3, 15) << "按日";
    QTest::newRow("本月") << "monthButton" << QDate(2026, 3, 1) << QDate(2026, 3, 31) << "按日";
    QTest::newRow("本年") << "yearButton" << QDate(2026, 1, 1) << QDate(2026, 12, 31) << "按月";
    QTest::newRow("去年") << "lastYearButton" << QDate(2025, 1, 1) << QDate(2025, 12, 31) << "按月";
}

void TestStatsWindow::quickButtons()
{
    QFETCH(QString, button);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, period);
    Fixture fx;
    auto w = openWindow();
    // A period picked beforehand gives way to the button's own. The year buttons end on 按月, while
    // today, week and month go by day.
    w->periodBox->setCurrentIndex(1); // a choice of the operator's gives way to the range's
    w->findChild<QPushButton *>(button)->click();
    waitForFigures(*w);
    QCOMPARE(w->fromDateEdit->date(), from);
    QCOMPARE(w->toDateEdit->date(), to);
    QCOMPARE(w->periodBox->currentText(), period);
    QCOMPARE(w->figures().request.from, from);
    QCOMPARE(w->figures().request.to, to);
    // The request's period, taken as an integer, equals the box's index, so the box lists the
    // periods in StatsPeriod's order.
    QCOMPARE(int(w->figures().request.period), w->periodBox->currentIndex());
}

void TestStatsWindow::chartsAndGridsShowTheFigures()
{
    Fixture fx;
    AddStatsShop(fx);
    auto w = openWindow();
    ask(*w, QDate(2026, 2, 16), QDate(2026, 3, 15), "按周");
    const StatsFigures &f = w->figures();
    QCOMPARE(f.buckets.size(), 4);

    // Points: one stacked bar a week, the other reasons' colour because there are some.
    auto *stacked = qobject_cast<QStackedBarSeries *>(bars(w->pointsPanel));
    QVERIFY(stacked);
    QStringList names;
    for (const QBarSet *set : stacked->barSets())
        names << set->label();
    // One bar set per reason, in the same order as the figures' fields.
    QCOMPARE(names, QStringList({"购物积分", "引荐积分", "退/换货减积分", "兑换积分", "其他增减"}));
    QCOMPARE(values(stacked->barSets().at(3)), QList<double>({0, -20, -30, 0}));
    QCOMPARE(values(stacked->barSets().at(4)), QList<double>({0, 0, 100, 1}));
    // The cash line is the chart's second series, with the bucket index as x: point (1, 5.5) is
    // week two's cash.
    auto *cash = qobject_cast<QLineSeries *>(w->pointsPanel->chartView()->chart()->series().at(1));
    QVERIFY(cash);
    QCOMPARE(cash->count(), 4);
    QCOMPARE(cash->at(1), QPointF(1, 5.5));
    RecordGrid *grid = w->pointsPanel->grid();
    QCOMPARE(column(grid, 0), QStringList({"2026-02-16至02-22", "2026-02-23至03-01", "2026-03-02至03-08",
                                           "2026-03-09至03-15"}));
    QCOMPARE(column(grid, 4), QStringList({"0", "-20", "-30", "0"}));
    // The footers hold the column totals. For example, net is 0 - 21.25 + 70 + 1.3 = 50.05, and
    // the redemptions are -20 - 30 = -50.
    QCOMPARE(grid->footerTexts(), QStringList({"合计", "0.3", "0", "-1.25", "-50", "101", "50.05", "5.5"}));

    QCOMPARE(values(bars(w->spendingPanel)->barSets().first()), QList<double>({-200, -12.5, 0, 31.96}));
    QCOMPARE(column(w->spendingPanel->grid(), 1), QStringList({"-200", "-12.5", "0", "31.96"}));

    QCOMPARE(column(w->membersPanel->grid(), 0), QStringList({"2026-02", "2026-03"}));
    // Only the members whose card came into use within the range: not those of 02-01.
    QCOMPARE(values(bars(w->membersPanel)->barSets().first()), QList<double>({1, 1}));

    auto *pie = qobject_cast<QPieSeries *>(w->categoriesPanel->chartView()->chart()->series().first());
    QVERIFY(pie);
    QCOMPARE(pie->count(), 4);
    QCOMPARE(pie->slices().at(3)->value(), 22.0);
    QVERIFY(pie->slices().at(3)->label().startsWith("银卡 22人"));
    // The null category shows as（无类别）and comes first.
    QCOMPARE(column(w->categoriesPanel->grid(), 0), QStringList({"（无类别）", "普通卡", "金卡", "银卡"}));
    QCOMPARE(w->categoriesPanel->noteLabel()->text(), "会员总数：26 人　　未兑换积分合计：170.75 分");

    // The top spenders: the largest on top of the bars, and the card kept as typed.
    QCOMPARE(column(w->topPanel->grid(), 1), QStringList({"0007", "A001"}));
    // 0007's 31.6635 shows as 31.66. B05's -200 is left out as a negative total, and the other B
    // cards spent on 02-10, before the range.
    QCOMPARE(column(w->topPanel->grid(), 4), QStringList({"31.66", "0.3"}));
    // The bar values run smallest first, the reverse of the grid's order.
    QCOMPARE(values(bars(w->topPanel)->barSets().first()), QList<double>({0.3, 31.66}));

    // A sort by a column of figures, as in every grid; the next figures keep it.
    grid->columnTitleClick(4, false);
    // Sorting column 4, the redemptions, ascending gives -30, -20, 0, 0.
    QCOMPARE(column(grid, 4), QStringList({"-30", "-20", "0", "0"}));
    ask(*w, QDate(2026, 2, 16), QDate(2026, 3, 15), "按周");
    // The same request asked again must keep the grid in the operator's sort order.
    QCOMPARE(column(grid, 4), QStringList({"-30", "-20", "0", "0"}));
    QVERIFY(fx.dialogs.messages.isEmpty());
}

void TestStatsWindow::reversedRangeShowsEmptyCharts()
{
    Fixture fx;
    AddStatsShop(fx);
    auto w = openWindow();
    ask(*w, QDate(2026, 3, 31), QDate(2026, 3, 1), "按日");
    QVERIFY(fx.dialogs.messages.isEmpty());
    // A reversed range is reported in the status line, not in a message box.
    QCOMPARE(w->statusLabel->text(), "开始日期晚于结束日期，这段日子没有数据。");
    for (ChartPanel *panel : {w->pointsPanel, w->spendingPanel, w->membersPanel, w->topPanel}) {
        QCOMPARE(panel->grid()->totalRowCount(), 0);
        for (const QBarSet *set : bars(panel)->barSets())
            QCOMPARE(set->count(), 0);
    }
    // The categories are the members' of today, whatever the range.
    QCOMPARE(w->categoriesPanel->grid()->totalRowCount(), 4);
}

void TestStatsWindow::tooManyBarsTakeACoarserPeriod()
{
    Fixture fx;
    auto w = openWindow();
    // 2557 days are too many daily bars, so 按周 is taken. Twelve years then give too many weeks as
    // well, so 按月 is taken, with 144 months.
    ask(*w, QDate(2020, 1, 1), QDate(2026, 12, 31), "按日");
    QCOMPARE(w->periodBox->currentText(), "按周");
    ask(*w, QDate(2015, 1, 1), QDate(2026, 12, 31), "按日");
    QCOMPARE(w->periodBox->currentText(), "按月");
    QCOMPARE(w->figures().buckets.size(), 144);
    // A year by day fits, so the asked period is kept: 365 rows.
    ask(*w, QDate(2026, 1, 1), QDate(2026, 12, 31), "按日");
    QCOMPARE(w->periodBox->currentText(), "按日");
    QCOMPARE(w->pointsPanel->grid()->totalRowCount(), 365);
}

// The figures are read on workers: a click returns at once, requests made meanwhile leave only
// the latest to be shown, and a window closed while they read goes without harm.
void TestStatsWindow::answersWhileComputingAndShowsTheLatest()
{
    Fixture fx;
    AddStatsShop(fx);
    auto w = openWindow();
    QSignalSpy shown(w.get(), &Tjingyingtongji::figuresShown);
    w->todayButton->click();
    // The click returns before the figures arrive. The two clicks that follow replace the pending
    // request, so only one figuresShown comes, and it is for this month.
    QVERIFY(w->isComputing());
    w->lastYearButton->click();
    w->monthButton->click();
    waitForFigures(*w);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(w->figures().request.from, QDate(2026, 3, 1));

    // Typing a date: the figures follow once the typing pauses.
    w->fromDateEdit->setDate(QDate(2026, 3, 14));
    // Changing a date starts a computation without any query click.
    QVERIFY(w->isComputing());
    waitForFigures(*w);
    QCOMPARE(shown.count(), 2);
    QCOMPARE(w->figures().request.from, QDate(2026, 3, 14));
    // The one-day range's single bucket holds the 31.96 spent on 03-14.
    QCOMPARE(w->figures().spending.first(), 31.96);

    w->yearButton->click();
    // The window is destroyed while the year is still being computed. Waiting for the pool and
    // then processing events delivers any late result after the window is gone.
    w.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

void TestStatsWindow::pictureExportAndPrint()
{
    Fixture fx;
    AddStatsShop(fx);
    auto w = openWindow();
    ChartPanel *panel = w->pointsPanel;
    QTemporaryDir dir;

    // The queued file name has no extension, and the picture is saved with .png added.
    fx.dialogs.fileNames << dir.filePath("积分");
    panel->pictureButton()->click();
    // The suggested name comes from the panel's tab title.
    QCOMPARE(fx.dialogs.initialNames.last(), "积分增减.png");
    const QImage picture(dir.filePath("积分.png"));
    QCOMPARE(picture.size(), panel->chartView()->size());
    QCOMPARE(fx.dialogs.lastText(), "保存图片成功！");
    // An existing picture is replaced only when the operator agrees.
    fx.dialogs.fileNames << dir.filePath("积分.png");
    // The operator cancels the replacement, so the prompt for an existing file is the last message
    // shown.
    fx.dialogs.answers << MsgResult::Cancel;
    panel->pictureButton()->click();
    QCOMPARE(fx.dialogs.lastText(), "积分.png 已存在。\n要替换它吗？");
    // A folder that does not exist makes the save fail with an error message.
    fx.dialogs.fileNames << dir.filePath("no/such/folder/x");
    panel->pictureButton()->click();
    QVERIFY2(fx.dialogs.lastText().startsWith("无法保存图片"), qPrintable(fx.dialogs.lastText()));
    QCOMPARE(fx.dialogs.messages.last().icon, MsgIcon::Error);

    fx.dialogs.fileNames << dir.filePath("figures");
    // The third filter choice writes a .csv file, as the file read below shows.
    fx.dialogs.filterChoices << 2;
    panel->excelButton()->click();
    QCOMPARE(fx.dialogs.lastText(), "导出数据成功！");
    QFile csv(dir.filePath("figures.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    QVERIFY(lines.at(0).contains(QString("期间,购物积分,引荐积分,退/换货,兑换积分,其他,净增积分,返现金").toUtf8()));
    QCOMPARE(lines.at(14).trimmed(), QString("2026-03-14,0.3,0,0,0,1,1.3,0").toUtf8());

    // Captures print previews instead of showing them. Calling the first captured painter on a PDF
    // printer must render exactly one page.
    CapturedPreviews previews;
    panel->printButton()->click();
    QCOMPARE(previews.titles, QStringList({"经营统计 — 积分增减"}));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("chart.pdf"));
    previews.painters.first()(&printer);
    QFile pdf(dir.filePath("chart.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.readAll().count("/Type /Page\n"), 1);
}

void TestStatsWindow::opensThroughTheMenuUnderTheJournalPermission()
{
    for (const bool permitted : {true, false}) {
        Fixture fx;
        // The permission is set as column "16" of the operator's row, to 1 or 0.
        fx.exec("insert into 操作员 (操作员, 姓名, \"16\") values ('0009', '测试', ?)", {permitted ? 1 : 0});
        fx.dm.close();
        TMAIN main;
        QCOMPARE(StartAndLogin(main, "0009", ""), TMAIN::StartResult::Running);
        main.show();
        QCOMPARE(main.menuItem("经营统计")->isEnabled(), permitted);
        main.menuItem("经营统计")->trigger();
        // Triggering twice must leave a single window when permitted, and none when not.
        main.menuItem("经营统计")->trigger();
        const QList<QMdiSubWindow *> windows = main.clientArea()->subWindowList();
        QCOMPARE(windows.size(), permitted ? 1 : 0);
        if (permitted) {
            QCOMPARE(windows.first()->windowTitle(), "经营统计");
            auto *stats = qobject_cast<Tjingyingtongji *>(windows.first()->widget());
            QVERIFY(stats);
            waitForFigures(*stats);
        }
        // Closes the windows so that the next pass starts from an empty client area.
        main.clientArea()->closeAllSubWindows();
        main.hide();
    }
}

HYJF_TEST_MAIN(TestStatsWindow)
#include "tst_statswindow.moc"
