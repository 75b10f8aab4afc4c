#include "common/apptexts.h"
#include "common/reportpreview.h"
#include "data/dm1frm.h"
#include "data/sql.h"
#include "records/gridfind.h"
#include "records/gridprint.h"
#include "records/gridsql.h"
#include "records/recordgrid.h"
#include "records/recordmodel.h"
#include "support/capture.h"
#include "support/fixture.h"
#include "support/footer.h"
#include "support/queryplan.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <limits>

namespace {

// Journal rows (card, name, points, cash, date, time), written in one transaction.
void addJournal(const QList<QVariantList> &rows)
{
    TransactionGuard tx;
    for (const QVariantList &r : rows)
        Sql::exec("insert into 流水记录 (会员卡号, 会员姓名, 增减积分, 返现金, 日期, 时间, "
                  "增减原因) values (?,?,?,?,?,?,'购物消费')",
                  r);
    tx.commit();
}

void addManyJournalRows(int count)
{
    TransactionGuard tx;
    QSqlQuery q
        = Sql::exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < cast(? as integer)) "
                    "insert into 流水记录 (会员卡号, 会员姓名, 增减积分, 返现金, 日期, 时间) "
                    "select 'C' || substr(cast(1000000 + i as text), 2), '会员' || cast(i % 97 as text), "
                    "(i % 50) * 0.1, i % 3, '2026-03-' || substr(cast(101 + i % 28 as text), 2), '10:00:00' from n",
                    { count });
    tx.commit();
}

QList<GridColumn> journalColumns()
{
    return { { "会员卡号", {}, 90, CellFormat::Plain, GridFooter::label("合计次数") },
             { "会员姓名", {}, 80, CellFormat::Plain, GridFooter::count() },
             { "返现金", {}, 55, CellFormat::Plain, GridFooter::sum() },
             { "增减积分", "积分", 55, CellFormat::Plain, GridFooter::sum() },
             { "日期", {}, 100, CellFormat::Date },
             { "时间", {}, 100, CellFormat::Time } };
}

// A result whose count takes a while on either engine: a number of rows made as they are
// read (the first page costs nothing), then the journal's rows.
const QString SlowStatement = "select i as 数量, i % 10 as 尾数 from (with recursive n(i) as "
                              "(select 1 union all select i + 1 from n where i < cast(? as integer)) "
                              "select i from n) as 数 union all select 0, 增减积分 from 流水记录";

QList<GridColumn> slowColumns()
{
    return { { "数量", {}, 80, CellFormat::Plain, GridFooter::count() },
             { "尾数", {}, 80, CellFormat::Plain, GridFooter::sum() } };
}

// The footer of SlowStatement over made rows (a multiple of 10) and journal rows of 1 point.
QStringList slowFooter(int madeRows, int journalRows)
{
    return { QString::number(madeRows + journalRows), QString::number(madeRows / 10 * 45 + journalRows) };
}

QStringList columnTexts(RecordGrid &grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid.totalRowCount(); ++row)
        texts << grid.cellText(row, column);
    return texts;
}

} // namespace

class TestRecordGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fetchesLazilyAndSumsInSql();
    void footerAddsAsShown_data();
    void footerAddsAsShown();
    void wholeJournalSortsAndSumsReadIndexes_data();
    void wholeJournalSortsAndSumsReadIndexes();
    void cellTexts_data();
    void cellTexts();
    void sortsByOneAndByTwoColumns();
    void ctrlClickOnTitleAddsSortKey();
    void everyGridOfAQueryShowsItsRows();
    void findNextSearchesBeyondFetchedRows();
    void findDialog();
    void printsEveryRowOnNumberedPages();
    void withoutColumnsShowsTheResultsOwn();
    void partlyFetchedGridLetsSavesRun();
    void scrollsToTheEndWhileSavesRun_data();
    void scrollsToTheEndWhileSavesRun();
    void failingQueryIsReportedNotShownEmpty();
    void heldRowsSortFindCountAndPrint();
    void windowAnswersWhileFooterIsCounted();
    void olderCountNeverShows_data();
    void olderCountNeverShows();
};

void TestRecordGrid::fetchesLazilyAndSumsInSql()
{
    Fixture fx;
    addManyJournalRows(100000);
    SharedQuery query;
    RecordGrid grid;
    grid.setColumns(journalColumns());
    grid.setQuery(&query);
    QCOMPARE(grid.fetchedRowCount(), 0);
    QCOMPARE(grid.footerText(1), QString());

    query.setStatement("select * from 流水记录 where 会员卡号 >= ?", { "C" });
    QCOMPARE(grid.fetchedRowCount(), RecordModel::BatchSize);
    // The rows show first; the figures follow from a worker.
    QCOMPARE(grid.footerTexts(), QStringList({ "合计次数", "…", "…", "…", "", "" }));
    QVERIFY(WaitForFooter(&grid));
    // What the rows add up to as they show (0.3, not 0.30000000000000004), in whole numbers.
    qint64 cash = 0, tenths = 0;
    for (int i = 1; i <= 100000; ++i) {
        cash += i % 3;
        tenths += i % 50;
    }
    QCOMPARE(grid.footerTexts(),
             QStringList({ "合计次数", "100000", QString::number(cash),
                           QString::number(tenths / 10) + (tenths % 10 ? "." + QString::number(tenths % 10) : ""),
                           "", "" }));
    QCOMPARE(grid.totalRowCount(), 100000);

    // Sorting is the engine's work too: still only the first rows are held.
    grid.setSortKeys({ { "增减积分", Qt::DescendingOrder } });
    QCOMPARE(grid.fetchedRowCount(), RecordModel::BatchSize);
    QCOMPARE(grid.cellText(0, 3), "4.9");
    QCOMPARE(grid.cellText(99999, 3), "0");
    QCOMPARE(grid.fetchedRowCount(), 100000);

    // An empty result: footer count 0 and sums 0.
    query.setStatement("select * from 流水记录 where 会员卡号 = ?", { "nobody" });
    QCOMPARE(grid.fetchedRowCount(), 0);
    QVERIFY(WaitForFooter(&grid));
    QCOMPARE(grid.footerTexts(), QStringList({ "合计次数", "0", "0", "0", "", "" }));

    query.close();
    QCOMPARE(grid.fetchedRowCount(), 0);
    QCOMPARE(grid.footerText(1), QString());
}

void TestRecordGrid::footerAddsAsShown_data()
{
    QTest::addColumn<QList<double>>("cash");
    QTest::addColumn<QList<double>>("points");
    QTest::addColumn<QStringList>("sums");
    QTest::newRow("a purchase and a return") << QList<double>{0, 0} << QList<double>{160.96, -152.45}
                                             << QStringList{"0", "8.51"};
    QTest::newRow("a busy journal") << QList<double>(1000, 126.8003) << QList<double>(1000, 0.1)
                                    << QStringList{"126800.3", "100"};
    QTest::newRow("nothing") << QList<double>{} << QList<double>{} << QStringList{"0", "0"};
}

void TestRecordGrid::footerAddsAsShown()
{
    QFETCH(QList<double>, cash);
    QFETCH(QList<double>, points);
    QFETCH(QStringList, sums);
    Fixture fx;
    QList<QVariantList> rows;
    for (qsizetype i = 0; i < cash.size(); ++i)
        rows << QVariantList{ "C1", "甲", points.at(i), cash.at(i), "2026-03-14", "10:00:00" };
    addJournal(rows);
    SharedQuery query;
    RecordGrid grid;
    grid.setColumns(journalColumns());
    grid.setQuery(&query);
    query.setStatement("select * from 流水记录");
    QVERIFY(WaitForFooter(&grid));
    QCOMPARE(grid.footerTexts().mid(2, 2), sums);
    // The print-out and the exports take the footer the grid shows.
    QCOMPARE(grid.snapshot().footerTexts.mid(2, 2), sums);
}

void TestRecordGrid::cellTexts_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("shown");
    QTest::newRow("time padded") << QVariant("9:05:03") << int(CellFormat::Time) << "09:05:03";
    QTest::newRow("time of a date-time")
        << QVariant("2026-03-14 09:05:03") << int(CellFormat::Time) << "09:05:03";
    QTest::newRow("time not a time") << QVariant("下午") << int(CellFormat::Time) << "下午";
    QTest::newRow("date of a date-time")
        << QVariant("2026-03-14T09:05:03") << int(CellFormat::Date) << "2026-03-14";
    QTest::newRow("number without noise") << QVariant(0.1 + 0.2) << int(CellFormat::Plain) << "0.3";
    QTest::newRow("whole number") << QVariant(12.0) << int(CellFormat::Plain) << "12";
    QTest::newRow("null") << QVariant() << int(CellFormat::Time) << "";
    QTest::newRow("tick") << QVariant(1) << int(CellFormat::Boolean) << "是";
    QTest::newRow("no tick") << QVariant(0) << int(CellFormat::Boolean) << "否";
}

void TestRecordGrid::cellTexts()
{
    QFETCH(QVariant, stored);
    QFETCH(int, format);
    QFETCH(QString, shown);
    QCOMPARE(CellText(stored, CellFormat(format)), shown);
}

void TestRecordGrid::sortsByOneAndByTwoColumns()
{
    Fixture fx;
    addJournal({ { "A", "甲", 5, 0, "2026-03-02", "9:00:00" },
                 { "B", "乙", 1, 0, "2026-03-01", "10:00:00" },
                 { "C", "丙", 5, 0, "2026-03-01", "11:00:00" },
                 { "D", "丁", 3, 0, "2026-03-02", "12:00:00" } });
    fx.dm.ADOQuery8.setStatement("select * from 流水记录");
    RecordGrid grid;
    grid.setColumns(journalColumns());
    grid.setQuery(&fx.dm.ADOQuery8);
    const auto header = [&](int column) {
        return grid.view()->model()->headerData(column, Qt::Horizontal).toString();
    };

    grid.columnTitleClick(3, false);
    QCOMPARE(columnTexts(grid, 3), QStringList({ "1", "3", "5", "5" }));
    QCOMPARE(header(3), "积分 ▲");
    grid.columnTitleClick(3, false);
    QCOMPARE(columnTexts(grid, 3), QStringList({ "5", "5", "3", "1" }));
    QCOMPARE(header(3), "积分 ▼");

    // Points descending, then date ascending within equal points.
    grid.columnTitleClick(4, true);
    QCOMPARE(columnTexts(grid, 0), QStringList({ "C", "A", "D", "B" }));
    QCOMPARE(header(3), "积分 ▼1");
    QCOMPARE(header(4), "日期 ▲2");
    grid.columnTitleClick(4, true);
    QCOMPARE(columnTexts(grid, 0), QStringList({ "A", "C", "D", "B" }));

    // A plain click starts over with that column alone.
    grid.columnTitleClick(0, false);
    QCOMPARE(columnTexts(grid, 0), QStringList({ "A", "B", "C", "D" }));
    QCOMPARE(header(3), "积分");
    QCOMPARE(grid.sortKeys(), QList<SortKey>({ { "会员卡号", Qt::AscendingOrder } }));

    // The sort stays when the query gives new rows, and the footer sums all of them.
    fx.dm.ADOQuery8.setStatement("select * from 流水记录 where 增减积分 > ?", { 2 });
    QCOMPARE(columnTexts(grid, 0), QStringList({ "A", "C", "D" }));
    QVERIFY(WaitForFooter(&grid));
    QCOMPARE(grid.footerText(3), "13");
    // A query lacking the sort field shows its rows unsorted instead of failing.
    fx.dm.ADOQuery8.setStatement("select 会员姓名, 增减积分 from 流水记录");
    QCOMPARE(grid.totalRowCount(), 4);
    QVERIFY(grid.sortKeys().isEmpty());
    QCOMPARE(grid.cellText(0, 0), QString());
    QCOMPARE(grid.cellText(0, 1), "甲");
}

void TestRecordGrid::ctrlClickOnTitleAddsSortKey()
{
    Fixture fx;
    addJournal({ { "A", "甲", 5, 0, "2026-03-02", "9:00:00" },
                 { "B", "乙", 5, 0, "2026-03-01", "10:00:00" },
                 { "C", "丙", 1, 0, "2026-03-03", "11:00:00" } });
    fx.dm.ADOQuery8.setStatement("select * from 流水记录");
    RecordGrid grid;
    grid.setColumns(journalColumns());
    grid.setQuery(&fx.dm.ADOQuery8);
    grid.resize(700, 300);
    grid.show();
    QHeaderView *header = grid.view()->horizontalHeader();
    const auto click = [&](int column, Qt::KeyboardModifiers modifiers) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    };
    click(3, Qt::NoModifier);
    click(3, Qt::NoModifier);
    click(4, Qt::ControlModifier);
    QCOMPARE(
        grid.sortKeys(),
        QList<SortKey>({ { "增减积分", Qt::DescendingOrder }, { "日期", Qt::AscendingOrder } }));
    QCOMPARE(columnTexts(grid, 0), QStringList({ "B", "A", "C" }));
    click(1, Qt::NoModifier);
    QCOMPARE(grid.sortKeys(), QList<SortKey>({ { "会员姓名", Qt::AscendingOrder } }));
}

void TestRecordGrid::everyGridOfAQueryShowsItsRows()
{
    Fixture fx;
    addJournal({ { "A", "甲", 5, 0, "2026-03-02", "9:00:00" },
                 { "B", "乙", 1, 0, "2026-03-01", "10:00:00" } });
    RecordGrid first, second;
    first.setColumns(journalColumns());
    second.setColumns(journalColumns());
    // The data module's queries start closed, statement or not.
    first.setQuery(&fx.dm.ADOQuery8);
    second.setQuery(&fx.dm.ADOQuery8);
    QVERIFY(!fx.dm.ADOQuery8.isOpen());
    QCOMPARE(first.fetchedRowCount(), 0);

    fx.dm.ADOQuery8.setStatement("select * from 流水记录 where 会员卡号 = ?", { "B" });
    QCOMPARE(columnTexts(first, 0), QStringList({ "B" }));
    QCOMPARE(columnTexts(second, 0), QStringList({ "B" }));

    // A statement the engine refuses reaches the caller, and the grids empty.
    QVERIFY_THROWS_EXCEPTION(
        DbError, fx.dm.ADOQuery8.setStatement("select * from 流水记录 where 无此列 = 1"));
    QVERIFY(!fx.dm.ADOQuery8.isOpen());
    QCOMPARE(first.fetchedRowCount(), 0);
    QCOMPARE(second.fetchedRowCount(), 0);

    // A save elsewhere shows in every grid on refresh.
    fx.dm.ADOQuery8.setStatement("select * from 流水记录");
    addJournal({ { "C", "丙", 2, 0, "2026-03-03", "9:00:00" } });
    fx.dm.ADOQuery8.refresh();
    QCOMPARE(second.totalRowCount(), 3);
    QVERIFY(WaitForFooter(&second));
    QCOMPARE(second.footerText(1), "3");
}

void TestRecordGrid::findNextSearchesBeyondFetchedRows()
{
    Fixture fx;
    addManyJournalRows(1000);
    fx.dm.ADOQuery8.setStatement("select * from 流水记录");
    RecordGrid grid;
    grid.setColumns(journalColumns());
    grid.setQuery(&fx.dm.ADOQuery8);
    QCOMPARE(grid.fetchedRowCount(), RecordModel::BatchSize);

    QCOMPARE(grid.findNext(0, "c000700", true), 699);
    QCOMPARE(grid.currentRow(), 699);
    QVERIFY(grid.fetchedRowCount() < 1000);
    // Part of the text, from the row after the current one.
    QCOMPARE(grid.findNext(0, "0070", false), 700);
    QCOMPARE(grid.findNext(0, "C000700", true), -1);
    QCOMPARE(grid.currentRow(), 700);
    // In the grid's own order.
    grid.setSortKeys({ { "会员卡号", Qt::DescendingOrder } });
    QCOMPARE(grid.findNext(0, "C000999", true), 1);
    QCOMPARE(grid.findNext(1, "会员0", true), 30);
    QCOMPARE(grid.cellText(30, 0), "C000970");
}

void TestRecordGrid::findDialog()
{
    Fixture fx;
    addJournal({ { "A", "甲", 5, 0, "2026-03-02", "9:00:00" },
                 { "B", "乙", 1, 0, "2026-03-01", "10:00:00" } });
    fx.dm.ADOQuery8.setStatement("select * from 流水记录");
    RecordGrid grid;
    grid.setColumns(journalColumns());
    grid.setQuery(&fx.dm.ADOQuery8);
    grid.show();
    grid.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.view()->setFocus();
    QTest::keyClick(grid.view(), Qt::Key_F, Qt::ControlModifier);
    GridFindDialog *dialog = grid.findDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->columnBox->count(), 6);
    QCOMPARE(dialog->columnBox->itemText(3), "积分");
    dialog->columnBox->setCurrentIndex(1);
    dialog->wholeCellBox->setChecked(true);
    dialog->valueEdit->setText("乙");
    dialog->findNextButton->click();
    QCOMPARE(grid.currentRow(), 1);
    QVERIFY(fx.dialogs.messages.isEmpty());
    dialog->findNextButton->click();
    QCOMPARE(fx.dialogs.lastText(), "找不到“乙”！");
    QCOMPARE(grid.currentRow(), 1);
}

void TestRecordGrid::printsEveryRowOnNumberedPages()
{
    Fixture fx;
    addManyJournalRows(250);
    fx.dm.ADOQuery8.setStatement("select * from 流水记录");
    RecordGrid grid;
    grid.setColumns(journalColumns());
    grid.setQuery(&fx.dm.ADOQuery8);
    grid.setSortKeys({ { "会员卡号", Qt::DescendingOrder } });
    CapturedPreviews capture;
    grid.print("会员档案");
    QCOMPARE(capture.titles, QStringList({ "会员档案" }));

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("grid.pdf"));
    GridPrinter layout(grid.snapshot(), "会员档案");
    const QList<PrintedPage> pages = layout.pages(&printer);
    QVERIFY(pages.size() > 2);
    int rows = 0;
    for (const PrintedPage &p : pages) {
        QCOMPARE(p.pageFooter, QString("第%1页 共%2页").arg(p.number).arg(pages.size()));
        QCOMPARE(p.footerRow, p.number == pages.size());
        rows += int(p.rows.size());
    }
    QCOMPARE(rows, 250);
    QCOMPARE(pages.first().rows.first(),
             QStringList({ "C000250", "会员56", "1", "0", "2026-03-27", "10:00:00" }));
    QCOMPARE(pages.last().rows.last().first(), "C000001");
    // Columns share the page's width between the 2 mm margins.
    int width = 0;
    for (int w : layout.columnWidths(&printer))
        width += w;
    QCOMPARE(width, printer.pageRect(QPrinter::DevicePixel).toRect().width());
    QCOMPARE(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(2, 2, 2, 2));

    // The preview's painter draws the same pages.
    capture.painters.last()(&printer);
    QFile pdf(dir.filePath("grid.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.readAll().count("/Type /Page\n"), pages.size());
}

void TestRecordGrid::withoutColumnsShowsTheResultsOwn()
{
    Fixture fx;
    addJournal({ { "A", "甲", 5, 0, "2026-03-02", "9:00:00" } });
    SharedQuery query;
    RecordGrid grid;
    grid.setQuery(&query);
    query.setStatement("select 会员卡号, 增减积分 as 积分 from 流水记录");
    QCOMPARE(grid.columns().size(), 2);
    QCOMPARE(grid.view()->model()->headerData(1, Qt::Horizontal).toString(), "积分");
    QCOMPARE(grid.value(0, "积分").toDouble(), 5.0);
    QVERIFY(!grid.hasFooter());
    QVERIFY(!grid.footerView()->isVisible());
}

void TestRecordGrid::failingQueryIsReportedNotShownEmpty()
{
    Fixture fx;
    // Each engine's words for a whole number out of its range.
    const QString overflow = Fixture::onServer() ? "out of range" : "integer overflow";
    addJournal({ { "A", "甲", 5, 0, "2026-03-02", "9:00:00" } });
    SharedQuery query;
    RecordGrid grid;
    grid.setColumns(journalColumns());
    grid.setQuery(&query);
    // Prepares, then fails in the engine while it runs.
    query.setStatement("select 会员卡号, 会员姓名, 返现金, 增减积分, 日期, 时间 from 流水记录 "
                       "where abs(cast(? as bigint)) >= 0",
                       { std::numeric_limits<qint64>::min() });
    QCOMPARE(grid.totalRowCount(), 0);
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages.first().caption, AppTexts::ApplicationTitle);
    QCOMPARE(fx.dialogs.messages.first().icon, MsgIcon::Error);
    QVERIFY2(fx.dialogs.lastText().contains(overflow), qPrintable(fx.dialogs.lastText()));

    // Failing further on, past the first rows (a grid without a footer, which would meet the
    // failure at once): the rows read stay, and the failure is said once.
    addManyJournalRows(300);
    grid.setQuery(nullptr);
    query.setStatement("select 会员卡号, 会员姓名, 返现金, 增减积分, 日期, 时间 from 流水记录 "
                       "where abs(cast(增减积分 as bigint)) >= 0 order by 会员卡号");
    fx.dialogs.messages.clear();
    RecordGrid plain;
    plain.setQuery(&query);
    QCOMPARE(plain.fetchedRowCount(), RecordModel::BatchSize);
    QVERIFY(fx.dialogs.messages.isEmpty());
    // A value the statement cannot compute, in a row not read yet.
    fx.exec("update 流水记录 set 增减积分 = -1e19 where 会员卡号 = 'C000280'");
    QVERIFY(plain.cellText(299, 0).isEmpty()); // not there: reading stopped at the failure
    QCOMPARE(plain.cellText(255, 0), "C000255");
    QCoreApplication::processEvents();
    QCOMPARE(fx.dialogs.texts().size(), 1);
    QVERIFY2(fx.dialogs.lastText().contains(overflow), qPrintable(fx.dialogs.lastText()));

    // The footer's count meets such a failure on its own connection while the rows show: it
    // is said once, and the figures stay empty rather than counting on.
    query.setStatement("select i as 会员卡号, abs(case when i = 900 then cast(? as bigint) else i end) as 返现金 "
                       "from (with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
                       "select i from n) as 数",
                       { std::numeric_limits<qint64>::min() });
    fx.dialogs.messages.clear();
    grid.setQuery(&query);
    QCOMPARE(grid.fetchedRowCount(), RecordModel::BatchSize);
    QVERIFY(WaitForFooter(&grid));
    QCOMPARE(fx.dialogs.texts().size(), 1);
    QCOMPARE(fx.dialogs.messages.first().icon, MsgIcon::Error);
    QVERIFY2(fx.dialogs.lastText().contains(overflow), qPrintable(fx.dialogs.lastText()));
    QCOMPARE(grid.footerTexts(), QStringList({ "合计次数", "", "", "", "", "" }));
}

void TestRecordGrid::scrollsToTheEndWhileSavesRun_data()
{
    QTest::addColumn<QList<SortKey>>("keys");
    QTest::newRow("as inserted") << QList<SortKey>();
    // Few distinct values: pages start inside long runs of equal keys.
    QTest::newRow("by cash") << QList<SortKey>({ { "返现金", Qt::AscendingOrder } });
    QTest::newRow("by cash, descending") << QList<SortKey>({ { "返现金", Qt::DescendingOrder } });
    // Empty values, which sort first, and two keys in opposite directions.
    QTest::newRow("by note, then name descending")
        << QList<SortKey>({ { "退/换货说明", Qt::AscendingOrder }, { "会员姓名", Qt::DescendingOrder } });
    QTest::newRow("by note descending") << QList<SortKey>({ { "退/换货说明", Qt::DescendingOrder } });
}

// A grid over more rows than a page, with saves between its pages (of the same table, into
// the order the grid reads), reads every row once and ends at exactly its footer's count.
void TestRecordGrid::scrollsToTheEndWhileSavesRun()
{
    QFETCH(QList<SortKey>, keys);
    Fixture fx;
    addManyJournalRows(700);
    fx.exec("update 流水记录 set \"退/换货说明\" = '说明' || cast(返现金 as text) where 会员姓名 < '会员5'");
    fx.dm.ADOQuery8.setStatement("select * from 流水记录");
    RecordGrid grid;
    grid.setColumns(journalColumns());
    grid.setQuery(&fx.dm.ADOQuery8);
    grid.setSortKeys(keys);
    QVERIFY(WaitForFooter(&grid));
    QCOMPARE(grid.footerText(1), "700");
    int saves = 0;
    while (grid.model()->canFetchMore()) {
        TransactionGuard tx;
        fx.exec("insert into 流水记录 (会员卡号, 会员姓名, 返现金) values (?, ?, ?)",
                { QString("S%1").arg(++saves), "会员5", saves % 3 });
        tx.commit();
        grid.model()->fetchMore();
    }
    QVERIFY(saves >= 2);
    QCOMPARE(fx.count("流水记录"), 700 + saves);
    QCOMPARE(grid.fetchedRowCount(), 700);
    QCOMPARE(grid.footerText(1), "700");
    QSet<QString> cards;
    for (int row = 0; row < grid.fetchedRowCount(); ++row)
        cards.insert(grid.cellText(row, 0));
    QCOMPARE(cards.size(), 700);
    QVERIFY(!cards.contains("S1"));
    // In the grid's order, as the engine sorts the whole table (empty values first).
    QStringList order;
    for (const SortKey &k : keys)
        order << GridSql::quoteName(k.field) + (k.order == Qt::AscendingOrder ? " asc nulls first" : " desc nulls last");
    order << Sql::insertionOrder("流水记录") + (keys.isEmpty() || keys.first().order == Qt::AscendingOrder ? "" : " desc");
    QSqlQuery all = Sql::exec("select 会员卡号 from 流水记录 where 会员卡号 like 'C%' order by " + order.join(", "));
    for (int row = 0; all.next(); ++row)
        QCOMPARE(grid.cellText(row, 0), all.value(0).toString());
}

void TestRecordGrid::partlyFetchedGridLetsSavesRun()
{
    Fixture fx;
    addManyJournalRows(1000);
    fx.dm.ADOQuery8.setStatement("select * from 流水记录");
    RecordGrid grid;
    grid.setColumns(journalColumns());
    grid.setQuery(&fx.dm.ADOQuery8);
    QCOMPARE(grid.fetchedRowCount(), RecordModel::BatchSize);
    // The grid's open cursor must not stand in the way of a save, a rolled-back save or a
    // backup's write lock, and it reads on afterwards.
    {
        TransactionGuard tx;
        fx.exec("update 会员卡信息 set 积分 = round(cast(积分 + ? as numeric), 2)", { 1 });
        fx.exec("insert into 消费记录 (会员卡号) values ('X')");
        tx.commit();
    }
    {
        TransactionGuard rolledBack;
        fx.exec("insert into 消费记录 (会员卡号) values ('Y')");
    }
    QCOMPARE(fx.count("消费记录"), 1);
    QCOMPARE(grid.cellText(999, 0), "C001000");
    QCOMPARE(grid.fetchedRowCount(), 1000);
}

void TestRecordGrid::wholeJournalSortsAndSumsReadIndexes_data()
{
    QTest::addColumn<QList<SortKey>>("keys");
    QTest::newRow("as inserted") << QList<SortKey>();
    // Every column of the journal window, as a click on its title sorts all rows.
    for (const char *column : { "会员卡号", "会员姓名", "商品", "兑换礼品", "返现金", "增减积分",
                                "增减原因", "退/换货说明", "日期", "时间", "经手人" }) {
        for (const Qt::SortOrder order : { Qt::AscendingOrder, Qt::DescendingOrder })
            QTest::addRow("sort by %s %s", column, order == Qt::AscendingOrder ? "asc" : "desc")
                << QList<SortKey>({ { column, order } });
    }
}

// Over millions of rows a sort without an index, or sums that read the table, would freeze
// the window: every statement the journal window runs on all rows (its first page, the
// pages after it, the footer's count and sums) reads an index in the grid's order, and the
// sums read an index alone.
void TestRecordGrid::wholeJournalSortsAndSumsReadIndexes()
{
    QFETCH(QList<SortKey>, keys);
    Fixture fx;
    addManyJournalRows(RecordModel::BatchSize + 50);
    fx.dm.ADOQuery8.setStatement("select * from 流水记录");
    QList<QPair<QString, QVariantList>> statements;
    Sql::observeStatements([&](const QString &s, const QVariantList &v) { statements.append({ s, v }); });
    auto stopWatching = qScopeGuard([] { Sql::observeStatements({}); });
    RecordGrid grid;
    grid.setColumns(journalColumns());
    grid.setQuery(&fx.dm.ADOQuery8);
    grid.setSortKeys(keys);
    while (grid.model()->canFetchMore())
        grid.model()->fetchMore();
    QCOMPARE(grid.fetchedRowCount(), RecordModel::BatchSize + 50);
    QVERIFY(WaitForFooter(&grid));
    QCOMPARE(grid.footerText(1), QString::number(RecordModel::BatchSize + 50));
    stopWatching.dismiss();
    Sql::observeStatements({});

    // A server reads an index alone only where its visibility map says the table's pages
    // need no visit; autovacuum keeps it for a shop's tables, a new test table has none yet.
    if (Fixture::onServer())
        fx.exec("vacuum analyze 流水记录");
    int pages = 0;
    int sums = 0;
    for (const auto &[statement, values] : std::as_const(statements)) {
        const QueryPlan plan = PlanOf(statement, values);
        const QString why = statement + "\n" + plan.text();
        QVERIFY2(!plan.sorts(), qPrintable(why));
        if (statement.contains(" limit ")) {
            ++pages;
            // SQLite's table itself is in insertion order ("行键" is the grid's name for
            // it); a sort by a column reads its index.
            if (!statement.contains("order by \"行键\"") || Fixture::onServer())
                QVERIFY2(plan.readsIndex(), qPrintable(why));
        }
        if (statement.contains(Sql::decimalSum("\"增减积分\""))) {
            ++sums;
            QVERIFY2(plan.readsIndexOnly(), qPrintable(why));
        }
    }
    QVERIFY(pages >= 2); // the first page and those after it
    QVERIFY(sums >= 1);
}

// A grid of rows computed elsewhere (a chart's figures) behaves as a query's grid does.
void TestRecordGrid::heldRowsSortFindCountAndPrint()
{
    Fixture fx;
    RecordGrid grid;
    grid.setColumns({ { "期间", {}, 100, CellFormat::Plain, GridFooter::label("合计") },
                      { "金额", {}, 80, CellFormat::Plain, GridFooter::label("117.5") },
                      { "人数", {}, 60, CellFormat::Plain, GridFooter::count() } });
    grid.setRows({ "期间", "人数", "金额" },
                 { { "2026-03", 3, 9.5 }, { "2026-01", QVariant(), 100 }, { "2026-02", 12, 8 } });
    QVERIFY(grid.holdsRows());
    QCOMPARE(grid.totalRowCount(), 3);
    QCOMPARE(grid.fetchedRowCount(), 3);
    QCOMPARE(columnTexts(grid, 0), QStringList({ "2026-03", "2026-01", "2026-02" }));
    QCOMPARE(grid.footerTexts(), QStringList({ "合计", "117.5", "3" }));

    // Numbers sort by value (100 after 9.5), an empty cell first.
    grid.columnTitleClick(1, false);
    QCOMPARE(columnTexts(grid, 1), QStringList({ "8", "9.5", "100" }));
    grid.columnTitleClick(2, false);
    QCOMPARE(columnTexts(grid, 2), QStringList({ "", "3", "12" }));
    grid.columnTitleClick(2, false);
    QCOMPARE(columnTexts(grid, 0), QStringList({ "2026-02", "2026-03", "2026-01" }));

    grid.setCurrentRow(-1);
    QCOMPARE(grid.findNext(0, "01", false), 2);
    QCOMPARE(grid.findNext(0, "2026", false), -1);

    // Print-out and export take the rows in the grid's order.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QTemporaryDir dir;
    printer.setOutputFileName(dir.filePath("held.pdf"));
    const QList<PrintedPage> pages = GridPrinter(grid.snapshot(), "统计").pages(&printer);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().rows,
             QList<QStringList>({ { "2026-02", "8", "12" }, { "2026-03", "9.5", "3" }, { "2026-01", "100", "" } }));
    QVERIFY(pages.first().footerRow);

    // New rows replace the old; a query afterwards replaces the rows.
    grid.setRows({ "期间", "金额" }, {});
    QCOMPARE(grid.totalRowCount(), 0);
    QCOMPARE(grid.footerTexts(), QStringList({ "合计", "117.5", "0" }));
    addJournal({ { "A", "甲", 5, 0, "2026-03-02", "9:00:00" } });
    fx.dm.ADOQuery8.setStatement("select 会员卡号 as 期间, 增减积分 as 金额 from 流水记录");
    grid.setQuery(&fx.dm.ADOQuery8);
    QVERIFY(!grid.holdsRows());
    QCOMPARE(columnTexts(grid, 0), QStringList({ "A" }));
    QCOMPARE(grid.snapshot().heldRows.size(), 0);
}

// Millions of rows take a while to count: the rows show and the window answers meanwhile;
// a print-out taken then carries the figures, never the placeholder.
void TestRecordGrid::windowAnswersWhileFooterIsCounted()
{
    Fixture fx;
    addJournal({ { "A", "甲", 1, 0, "2026-03-02", "9:00:00" } });
    SharedQuery query;
    RecordGrid grid;
    grid.setColumns(slowColumns());
    grid.setQuery(&query);
    const int made = 1000000;
    query.setStatement(SlowStatement, { made });
    QCOMPARE(grid.fetchedRowCount(), RecordModel::BatchSize);
    QVERIFY(grid.isCounting());
    QCOMPARE(grid.footerTexts(), QStringList({ "…", "…" }));

    bool answered = false;
    bool countingThen = false;
    QTimer::singleShot(0, &grid, [&] {
        answered = true;
        countingThen = grid.isCounting();
    });
    QTRY_VERIFY(answered);
    QVERIFY(countingThen);
    QVERIFY(WaitForFooter(&grid));
    QCOMPARE(grid.footerTexts(), slowFooter(made, 1));

    query.refresh();
    QVERIFY(grid.isCounting());
    QCOMPARE(grid.snapshot().footerTexts, slowFooter(made, 1));
    QVERIFY(!grid.isCounting());
    QCOMPARE(grid.footerTexts(), slowFooter(made, 1));
    QThreadPool::globalInstance()->waitForDone(); // the dropped count, before the database goes
}

// Enough to outlast a count of a few rows, and little enough that a save on a file, which
// waits for the count to end, does not give up.
constexpr int OlderCountRows = 200000;

void TestRecordGrid::olderCountNeverShows_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QStringList>("footer");
    QTest::newRow("another statement") << "another statement" << QStringList({ "2", "2" });
    // The save waits for a file's reader: the older count may be done and not yet shown.
    QTest::newRow("refresh after a save") << "refresh after a save" << slowFooter(OlderCountRows, 3);
    QTest::newRow("query closed") << "query closed" << QStringList({ "", "" });
    QTest::newRow("grid closed") << "grid closed" << QStringList();
}

void TestRecordGrid::olderCountNeverShows()
{
    QFETCH(QString, then);
    QFETCH(QStringList, footer);
    Fixture fx;
    addJournal({ { "A", "甲", 1, 0, "2026-03-02", "9:00:00" }, { "B", "乙", 1, 0, "2026-03-02", "9:00:00" } });
    SharedQuery query;
    auto grid = std::make_unique<RecordGrid>();
    grid->setColumns(slowColumns());
    grid->setQuery(&query);
    query.setStatement(SlowStatement, { OlderCountRows });
    QVERIFY(grid->isCounting());

    if (then == "another statement") {
        query.setStatement("select 增减积分 as 数量, 增减积分 as 尾数 from 流水记录");
    } else if (then == "refresh after a save") {
        addJournal({ { "C", "丙", 1, 0, "2026-03-02", "9:00:00" } });
        query.refresh();
    } else if (then == "query closed") {
        query.close();
    } else {
        grid.reset();
    }
    if (grid)
        QVERIFY(WaitForFooter(grid.get()));
    // Every count has ended and whatever it sent has arrived.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (grid) {
        QVERIFY(!grid->isCounting());
        QCOMPARE(grid->footerTexts(), footer);
    }
    QVERIFY(fx.dialogs.messages.isEmpty());
}

HYJF_TEST_MAIN(TestRecordGrid)
#include "tst_recordgrid.moc"
