/*
 * Tests the two record-filter windows: Txiangxijilu, the journal over 流水记录, and Txiaofeijilu, the
 * consumption view over 消费记录. Each test builds a Fixture, fills both tables through addRows and
 * opens a window through openWindow. It then drives the window's widgets and checks the grid rows,
 * the footer texts, the messages and file answers held in fx.dialogs, and the shared queries
 * ADOQuery8 and ADOQuery12 of fx.dm. The data-driven slots take their journal flag and expected
 * results from the matching _data slot.
 */
#include "app/mainfrm.h"
#include "data/dm1frm.h"
#include "data/sql.h"
#include "records/recordgrid.h"
#include "records/xiangxijilufrm.h"
#include "records/xiaofeijilufrm.h"
#include "support/fixture.h"
#include "support/footer.h"
#include "support/login.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// The same rows in both tables: (card, name, date, amount).
void addRows(Fixture &fx)
{
    // The amounts are distinct powers of two apart from the first two, so each expected sum names
    // its rows: all seven give 1.5+2.25+4+8+16+32+64 = 127.75. The empty card and the card with a
    // quote and comment dashes test how the filter value reaches the SQL.
    const QList<QVariantList> rows {
        { "A", "张三", "2026-03-01", 1.5 },  { "A", "张三", "2026-03-10", 2.25 },
        { "B", "李四", "2026-03-10", 4 },    { "A", "张三", "2026-03-14", 8 },
        { "B", "李四", "2026-03-20", 16 },   { "", "", "2026-03-12", 32 },
        { "A'--", "王五", "2026-03-12", 64 }
    };
    for (const QVariantList &r : rows) {
        // 返现金 is always half the amount, so the journal's cash footer must equal half the points
        // footer, e.g. 127.75 gives 63.875.
        fx.exec("insert into 流水记录 (会员卡号, 会员姓名, 日期, 增减积分, 返现金, 时间) values "
                "(?,?,?,?,?,'10:00:00')",
                { r[0], r[1], r[2], r[3], r[3].toDouble() / 2 });
        // The consumption table takes the same four values as they stand, with the amount in 消费金额
        // and a 数量 of 1 for every row.
        fx.exec("insert into 消费记录 (会员卡号, 会员姓名, 日期, 消费金额, 数量, 时间) values "
                "(?,?,?,?,1,'10:00:00')",
                r);
    }
}

// The flag picks the window class; the caller owns the window and destroys it at the end of the
// test.
std::unique_ptr<RecordFilterWindow> openWindow(bool journal)
{
    if (journal)
        return std::make_unique<Txiangxijilu>();
    return std::make_unique<Txiaofeijilu>();
}

// Looks the field up among the grid's columns instead of fixing indexes, because the two windows
// order their columns differently; gives -1 when no column has that field.
int column(RecordFilterWindow &w, const QString &field)
{
    const QList<GridColumn> columns = w.recordGrid->columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).field == field)
            return i;
    return -1;
}

// Reads totalRowCount rather than fetchedRowCount, so rows not yet fetched are still listed.
QStringList cards(RecordFilterWindow &w)
{
    QStringList result;
    for (int row = 0; row < w.recordGrid->totalRowCount(); ++row)
        result << w.recordGrid->cellText(row, column(w, "会员卡号"));
    return result;
}

QString footer(RecordFilterWindow &w, const QString &field)
{
    // The footer totals are waited for; when they are not ready a readable marker is returned, so
    // the comparison fails with it instead of with stale text.
    if (!WaitForFooter(w.recordGrid))
        return "(still counting)";
    return w.recordGrid->footerText(column(w, field));
}

} // namespace

// Each slot ending in _data supplies the table rows for the slot of the same name without the
// suffix; QTest runs that slot once per row.
class TestRecordViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingState_data();
    void openingState();
    void filterCombinations_data();
    void filterCombinations();
    void typedColumnMustBeATableColumn_data();
    void typedColumnMustBeATableColumn();
    void journalShowsWhatItsQueryHolds();
    void enterRunsTheJournalQueryOnly();
    void exportMessages_data();
    void exportMessages();
    void openedFromTheMenuAndTheDetailButton();
    void footerTotalsShowWhole_data();
    void footerTotalsShowWhole();
};

void TestRecordViews::openingState_data()
{
    QTest::addColumn<bool>("journal");
    QTest::newRow("journal") << true;
    QTest::newRow("consumption") << false;
}

void TestRecordViews::openingState()
{
    QFETCH(bool, journal);
    Fixture fx;
    addRows(fx);
    // The consumption view closes its query: a listing left from before does not show.
    fx.dm.ADOQuery12.setStatement("select * from 消费记录");
    auto w = openWindow(journal);
    QCOMPARE(w->childPosition(), QPoint(0, 0));
    // The two windows differ only slightly in width, and both open at the top-left corner of their
    // parent.
    QCOMPARE(w->childSize(), journal ? QSize(1017, 601) : QSize(1019, 601));
    QCOMPARE(w->columnBox->currentIndex(), 0);
    // The journal offers four searchable columns and the consumption view two, but the box stays
    // editable so any text can be typed.
    QCOMPARE(w->columnBox->count(), journal ? 4 : 2);
    QVERIFY(w->columnBox->isEditable());
    QVERIFY(w->valueEdit->text().isEmpty());
    QCOMPARE(w->fromDateEdit->date(), QDate(2026, 3, 14));
    QCOMPARE(w->toDateEdit->date(), QDate(2026, 3, 14));
    QVERIFY(!w->allDatesBox->isChecked());
    QVERIFY(!w->allMembersBox->isChecked());
    QCOMPARE(w->allDatesBox->text(), journal ? "显示全部日期" : "查询全部日期");
    QCOMPARE(w->queryButton->text(), journal ? "查询" : "开始查询");
    QCOMPARE(w->recordGrid->fetchedRowCount(), 0);
    QCOMPARE(w->recordGrid->view()->toolTip(), "单击列头可实现排序");
    QStringList headings;
    for (const GridColumn &c : w->recordGrid->columns())
        headings << c.heading();
    QCOMPARE(
        headings,
        journal ? QStringList({ "会员卡号", "会员姓名", "商品", "兑换礼品", "返现金", "增减积分",
                                "增减原因", "退/换货说明", "日期", "时间", "经手人" })
                : QStringList({ "单据号", "会员卡号", "会员姓名", "商品", "单位", "数量",
                                "消费金额", "增减原因", "退/换货说明", "日期", "时间", "经手人" }));
}

void TestRecordViews::filterCombinations_data()
{
    QTest::addColumn<bool>("journal");
    QTest::addColumn<bool>("allDates");
    QTest::addColumn<bool>("allMembers");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<double>("sum");
    // Expected sums traced from addRows: card A on all dates is 1.5+2.25+8 = 11.75; 3-10 to 3-14
    // with both ends included is 2.25+4+8+32+64 = 110.25; card A within those dates is 2.25+8 =
    // 10.25; 李四 is 4+16 = 20.
    const QDate d10(2026, 3, 10), d14(2026, 3, 14), d1(2026, 3, 1), d31(2026, 3, 31);
    for (const bool journal : { true, false }) {
        const char *w = journal ? "journal" : "consumption";
        QTest::addRow("%s: everything", w)
            << journal << true << true << "会员卡号"
            << "A" << d10 << d14 << QStringList({ "A", "A", "B", "A", "B", "", "A'--" }) << 127.75;
        QTest::addRow("%s: one member, all dates", w)
            << journal << true << false << "会员卡号"
            << "A" << d10 << d14 << QStringList({ "A", "A", "A" }) << 11.75;
        QTest::addRow("%s: dates, both ends included", w)
            << journal << false << true << "会员卡号"
            << "A" << d10 << d14 << QStringList({ "A", "B", "A", "", "A'--" }) << 110.25;
        QTest::addRow("%s: member and dates", w)
            << journal << false << false << "会员卡号"
            << "A" << d10 << d14 << QStringList({ "A", "A" }) << 10.25;
        // With from after to, no date matches, so the grid is empty and the sum is 0.
        QTest::addRow("%s: reversed range", w) << journal << false << true << "会员卡号"
                                               << "A" << d14 << d10 << QStringList() << 0.0;
        QTest::addRow("%s: empty value matches empty cells", w)
            << journal << false << false << "会员卡号"
            << "" << d1 << d31 << QStringList({ "" }) << 32.0;
        QTest::addRow("%s: quote in the value", w)
            << journal << true << false << "会员卡号"
            << "A'--" << d1 << d1 << QStringList({ "A'--" }) << 64.0;
        QTest::addRow("%s: by name", w) << journal << false << false << "会员姓名"
                                        << "李四" << d1 << d31 << QStringList({ "B", "B" }) << 20.0;
        // "李" finds nothing, so the filter requires the whole cell value and does not match part
        // of a name.
        QTest::addRow("%s: part of a name", w) << journal << true << false << "会员姓名"
                                               << "李" << d1 << d31 << QStringList() << 0.0;
    }
}

void TestRecordViews::filterCombinations()
{
    QFETCH(bool, journal);
    QFETCH(bool, allDates);
    QFETCH(bool, allMembers);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, listed);
    QFETCH(double, sum);
    Fixture fx;
    addRows(fx);
    auto w = openWindow(journal);
    w->allDatesBox->setChecked(allDates);
    w->allMembersBox->setChecked(allMembers);
    w->columnBox->setCurrentText(column);
    w->valueEdit->setText(value);
    w->fromDateEdit->setDate(from);
    w->toDateEdit->setDate(to);
    w->queryButton->click();
    // A valid filter must run without any message box.
    QVERIFY(fx.dialogs.messages.isEmpty());
    QStringList shown = cards(*w);
    // Only the set of cards is compared, because the grid's row order is not part of the contract.
    shown.sort();
    listed.sort();
    QCOMPARE(shown, listed);
    // The name column's footer holds the row count, and the card column's footer holds the label
    // "合计次数".
    QCOMPARE(footer(*w, "会员姓名"), QString::number(listed.size()));
    QCOMPARE(footer(*w, "会员卡号"), "合计次数");
    if (journal) {
        // Sql::text formats the sums, so the footer must use the same number formatting as the
        // database layer.
        QCOMPARE(footer(*w, "增减积分"), Sql::text(sum));
        QCOMPARE(footer(*w, "返现金"), Sql::text(sum / 2));
        QCOMPARE(footer(*w, "兑换礼品"), "合计");
    } else {
        QCOMPARE(footer(*w, "消费金额"), Sql::text(sum));
        QCOMPARE(footer(*w, "数量"), "合计金额");
    }
}

void TestRecordViews::typedColumnMustBeATableColumn_data()
{
    QTest::addColumn<bool>("journal");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("journal: made-up name") << true << "卡号" << false;
    QTest::newRow("journal: injection") << true << "1=1 or 会员卡号" << false;
    QTest::newRow("journal: quoted name") << true << "\"会员卡号\"" << false;
    QTest::newRow("journal: empty") << true << "" << false;
    QTest::newRow("journal: other real column") << true << "增减原因" << true;
    QTest::newRow("consumption: made-up name") << false << "会员卡号 --" << false;
    QTest::newRow("consumption: other real column") << false << "单位" << true;
}

void TestRecordViews::typedColumnMustBeATableColumn()
{
    QFETCH(bool, journal);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Fixture fx;
    addRows(fx);
    auto w = openWindow(journal);
    // The journal works on ADOQuery8 and the consumption view on ADOQuery12; the test checks the
    // one the window uses.
    SharedQuery &query = journal ? fx.dm.ADOQuery8 : fx.dm.ADOQuery12;
    // A known statement is set first, so a rejected column can be shown to leave the query
    // untouched.
    query.setStatement("select * from 消费记录 where 会员卡号 = 'B'");
    w->allDatesBox->setChecked(true);
    w->columnBox->setCurrentText(typed);
    w->valueEdit->setText("A");
    w->queryButton->click();
    if (accepted) {
        QVERIFY(fx.dialogs.messages.isEmpty());
        // An accepted column name must appear in the statement as typed.
        QVERIFY(query.statement().contains(typed));
        return;
    }
    // A rejected column gives exactly one "提示" message and runs no query.
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages.first().caption, "提示");
    QCOMPARE(fx.dialogs.messages.first().text, QString("“%1”不是可查询的列！").arg(typed));
    QCOMPARE(query.statement(), "select * from 消费记录 where 会员卡号 = 'B'");
    // With every member listed, the column is not used and not checked.
    fx.dialogs.clear();
    // Once every member is listed, the typed column is ignored; with all dates also checked, all 7
    // rows come back.
    w->allMembersBox->setChecked(true);
    w->queryButton->click();
    QVERIFY(fx.dialogs.messages.isEmpty());
    QCOMPARE(w->recordGrid->totalRowCount(), 7);
}

void TestRecordViews::journalShowsWhatItsQueryHolds()
{
    Fixture fx;
    addRows(fx);
    // Before any use of the journal query: an empty grid, no query run.
    auto empty = std::make_unique<Txiangxijilu>();
    // A journal opened before anything sets ADOQuery8 runs no query and fetches no rows.
    QCOMPARE(empty->recordGrid->fetchedRowCount(), 0);
    empty.reset();

    // A business window's "详细记录" sets the query, then opens the window.
    fx.dm.ADOQuery8.setStatement("select * from 流水记录 where 会员卡号=?", { "B" });
    Txiangxijilu detail;
    QCOMPARE(cards(detail), QStringList({ "B", "B" }));
    QCOMPARE(detail.valueEdit->text(), QString());

    // A second journal window shows the same query; a query in either changes both.
    Txiangxijilu history;
    QCOMPARE(cards(history), QStringList({ "B", "B" }));
    history.allDatesBox->setChecked(true);
    history.valueEdit->setText("A");
    // The query run from the second window replaces the shared statement, so the first window now
    // lists card A's rows, 1.5+2.25+8 = 11.75.
    history.queryButton->click();
    QCOMPARE(cards(detail), QStringList({ "A", "A", "A" }));
    QCOMPARE(footer(detail, "增减积分"), "11.75");
}

void TestRecordViews::enterRunsTheJournalQueryOnly()
{
    Fixture fx;
    addRows(fx);
    for (const bool journal : { true, false }) {
        auto w = openWindow(journal);
        w->allDatesBox->setChecked(true);
        w->allMembersBox->setChecked(true);
        // Return in the value field runs the query only in the journal; the consumption grid stays
        // empty.
        QTest::keyClick(w->valueEdit, Qt::Key_Return);
        QCOMPARE(w->recordGrid->totalRowCount(), journal ? 7 : 0);
    }
}

void TestRecordViews::exportMessages_data()
{
    QTest::addColumn<bool>("journal");
    QTest::addColumn<QString>("caption");
    QTest::newRow("journal") << true << "提示";
    QTest::newRow("consumption") << false << "提示！";
}

void TestRecordViews::exportMessages()
{
    QFETCH(bool, journal);
    QFETCH(QString, caption);
    Fixture fx;
    addRows(fx);
    auto w = openWindow(journal);
    w->allDatesBox->setChecked(true);
    w->allMembersBox->setChecked(true);
    w->queryButton->click();
    QTemporaryDir dir;
    // Queued answers for the save dialog: the file name and the filter choice the export will read
    // in turn.
    fx.dialogs.fileNames << dir.filePath("rows.csv");
    fx.dialogs.filterChoices << 2;
    w->excelButton->click();
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages.first().caption, caption);
    QCOMPARE(fx.dialogs.messages.first().text, "导出数据成功！");
    QCOMPARE(fx.dialogs.messages.first().icon, MsgIcon::Information);
    // Success is one Information message whose caption differs by window, and the file must exist
    // afterwards.
    QVERIFY(QFile::exists(dir.filePath("rows.csv")));

    // A file that cannot be written reaches the error dialog; no success message.
    fx.dialogs.clear();
    // The directory does not exist, so the write fails; the message must name the path with ".csv"
    // added.
    fx.dialogs.fileNames << dir.filePath("missing/rows");
    // Shown, so the mouse click reaches the button through real event delivery rather than
    // click().
    w->show();
    QTest::mouseClick(w->excelButton, Qt::LeftButton);
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages.first().icon, MsgIcon::Error);
    QVERIFY(fx.dialogs.messages.first().text.contains("missing/rows.csv"));
}

void TestRecordViews::openedFromTheMenuAndTheDetailButton()
{
    Fixture fx;
    addRows(fx);
    fx.dm.close();
    TMAIN main;
    QCOMPARE(StartAndLogin(main), TMAIN::StartResult::Running);
    QVERIFY(main.issueMenuCommand("会员积分增减历史记录"));
    QMdiSubWindow *history = main.clientArea()->activeSubWindow();
    QVERIFY(qobject_cast<Txiangxijilu *>(history->widget()));
    // Each child window is opened without a maximize button but keeps minimize, and is placed at
    // the area's origin.
    QVERIFY(!(history->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(history->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(history->geometry().topLeft(), QPoint(0, 0));

    // "详细记录" of a business window: the member's rows, under a title of its own.
    TDM1::instance()->ADOQuery8.setStatement("select * from 流水记录 where 会员卡号=?", { "A" });
    // The detail window is a second Txiangxijilu, separate from the history window, opened with
    // its own title.
    main.openChildWindow("会员积分增减详细记录", "Txiangxijilu");
    auto *detail = qobject_cast<Txiangxijilu *>(main.clientArea()->activeSubWindow()->widget());
    QVERIFY(detail && detail != history->widget());
    QCOMPARE(cards(*detail), QStringList({ "A", "A", "A" }));
    // Both journal windows share ADOQuery8, so the history window also shows card A's three rows.
    QCOMPARE(cards(*static_cast<Txiangxijilu *>(history->widget())),
             QStringList({ "A", "A", "A" }));

    QVERIFY(main.issueMenuCommand("会员消费记录"));
    QMdiSubWindow *consumption = main.clientArea()->activeSubWindow();
    QCOMPARE(consumption->windowTitle(), "查询会员消费记录");
    QVERIFY(qobject_cast<Txiaofeijilu *>(consumption->widget()));
    QVERIFY(!(consumption->windowFlags() & Qt::WindowMaximizeButtonHint));
    main.clientArea()->closeAllSubWindows();
    // main lives on the stack, so delete-on-close is turned off to keep Qt from deleting it when
    // it closes.
    main.setAttribute(Qt::WA_DeleteOnClose, false);
}

void TestRecordViews::footerTotalsShowWhole_data()
{
    QTest::addColumn<bool>("journal");
    QTest::newRow("journal") << true;
    QTest::newRow("consumption") << false;
}

void TestRecordViews::footerTotalsShowWhole()
{
    QFETCH(bool, journal);
    Fixture fx;
    // A busy shop's totals under the narrow money columns.
    for (const double amount : {1268000.25, -12345678.91, 3.0})
        for (const char *table : {"流水记录", "消费记录"})
            fx.exec(QString("insert into %1 (会员卡号, 会员姓名, 日期, 时间, %2) values ('A', '张三', '2026-03-14', "
                            "'10:00:00', ?, ?)")
                        .arg(table, QString(table) == "流水记录" ? "增减积分, 返现金" : "消费金额, 数量"),
                    {amount, amount > 0 ? amount : 1});
    // The rows sum to 1268000.25 - 12345678.91 + 3 = -11077675.66, a total wider than the money
    // columns.
    auto w = openWindow(journal);
    // Sized to the window's designed child size, so the column widths start from their designed
    // values.
    w->resize(w->childSize());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTableWidget *footerView = w->recordGrid->footerView();
    // Widths taken before the query, so growth caused by the totals can be measured afterwards.
    const QList<int> starting = [&] {
        QList<int> widths;
        for (int i = 0; i < footerView->columnCount(); ++i)
            widths << footerView->columnWidth(i);
        return widths;
    }();
    w->allDatesBox->setChecked(true);
    w->allMembersBox->setChecked(true);
    w->queryButton->click();
    QCOMPARE(footer(*w, journal ? "增减积分" : "消费金额"), QString("-11077675.66"));

    const QFontMetrics metrics(footerView->font());
    int total = 0;
    for (int i = 0; i < footerView->columnCount(); ++i) {
        const QString text = w->recordGrid->footerText(i);
        // Each footer cell must be at least its text's pixel width plus 6, so no total is cut off.
        QVERIFY2(footerView->columnWidth(i) >= metrics.horizontalAdvance(text) + 6,
                 qPrintable(QString("%1: %2 px").arg(text).arg(footerView->columnWidth(i))));
        // Header sections must follow the footer widths, or the totals would sit under the wrong
        // columns.
        QCOMPARE(w->recordGrid->view()->horizontalHeader()->sectionSize(i), footerView->columnWidth(i));
        total += footerView->columnWidth(i);
        // Only a column whose total needs the room grows.
        if (text.size() < 5)
            QVERIFY(footerView->columnWidth(i) <= starting.at(i));
    }
    // Growing the columns must not push the grid past its viewport.
    QVERIFY(total <= w->recordGrid->view()->viewport()->width());
}

HYJF_TEST_MAIN(TestRecordViews)
#include "tst_recordviews.moc"
