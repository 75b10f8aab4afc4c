/*
 * Tests the product archive window Tshangpindangan against a fixture database that Catalogue seeds
 * with four products in 商品档案. Each test builds a Catalogue, which inserts the rows, opens and
 * activates the window, and offers helpers that read one grid column or the five panel fields.
 * Tests move the grid's current row, fill the panel, press the window's buttons and compare the
 * window's state, the recorded message boxes and rows read back from the tables. Crossed edits run
 * a save or delete through CrossedAction, which applies another counter's statements either after
 * the window read the rows or while the save waits for its lock.
 */
#include "data/sql.h"
#include "points/pointstore.h"
#include "points/shangpindanganfrm.h"
#include "records/recordgrid.h"
#include "data/pagedquery.h"
#include "support/fixture.h"
#include "support/othercounter.h"
#include "support/testmain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

// fx is declared before window, so the database is ready before the constructor body inserts rows,
// and the window is destroyed before the fixture.
struct Catalogue
{
    Catalogue()
    {
        // Rows go in out of code order: the grid opens sorted by category (日用, 日用, 食品, 饮料), while
        // cancelling a search restores this insertion order SP003, SP001, SP002, A_1. "A_1" and
        // "100%棉袜" carry LIKE wildcard characters that the search rows rely on.
        fx.exec("insert into 商品档案 (所属类别, 商品编号, 商品名称, 单位, 预设单价) values "
                "('食品', 'SP003', '饼干', '包', 4.5), ('日用', 'SP001', '毛巾', '条', 11.11), "
                "('饮料', 'SP002', '果汁', '瓶', 6), ('日用', 'A_1', '100%棉袜', '双', 9.9)");
        window = std::make_unique<Tshangpindangan>();
        window->show();
        window->activateWindow();
        // QVERIFY can only return from the constructor, so a failed wait marks the test failed
        // while the Catalogue is still built.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    RecordGrid *grid() const { return window->productGrid(); }
    // Walks rows 0 to totalRowCount() in grid order and turns each cell of the named field into
    // text with Sql::text.
    QStringList column(const QString &field) const
    {
        QStringList cells;
        for (int row = 0; row < grid()->totalRowCount(); ++row)
            cells << Sql::text(grid()->value(row, field));
        return cells;
    }
    // Category, code, name, unit and price, the order every expected panel list uses.
    QStringList panel() const
    {
        return {window->categoryBox()->currentText(), window->codeEdit()->text(), window->nameEdit()->text(),
                window->unitEdit()->text(), window->priceEdit()->text()};
    }

    Fixture fx;
    std::unique_ptr<Tshangpindangan> window;
};

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensByCategory();
    void addEditAndCancel();
    void typingStartsEditing();
    void refusedSaveStaysInEditing();
    void saveNeedsCategoryAndCode_data();
    void saveNeedsCategoryAndCode();
    void deleteAsksFirst();
    void editsCrossedByAnotherCounter_data();
    void editsCrossedByAnotherCounter();
    void search_data();
    void search();
    void categoryListFollowsTheProducts();
    void enterMovesThroughThePanel();
    void exportWritesEveryProduct();
};

void TestCatalogue::opensByCategory()
{
    Catalogue c;
    QCOMPARE(c.window->childPosition(), QPoint(100, 0));
    QCOMPARE(c.window->childSize(), QSize(829, 601));
    // Opening order is by category; the two 日用 rows come first.
    QCOMPARE(c.column("所属类别"), QStringList({"日用", "日用", "食品", "饮料"}));
    QCOMPARE(c.window->columnBox()->currentText(), QString("商品编号"));
    // Three searchable columns, with 商品编号 preselected and an empty search text.
    QCOMPARE(c.window->columnBox()->count(), 3);
    QVERIFY(c.window->searchEdit()->text().isEmpty());
    QStringList headings;
    QList<int> widths;
    for (const GridColumn &col : c.grid()->columns()) {
        headings << col.heading();
        widths << col.width;
    }
    QCOMPARE(headings, QStringList({"所属类别", "商品编号", "商品名称", "单位", "预设单价"}));
    QCOMPARE(widths, QList<int>({80, 100, 150, 65, 65}));
    // The panel shows the first record, ready for browsing.
    QCOMPARE(c.grid()->currentRow(), 0);
    QCOMPARE(c.panel().at(0), QString("日用"));
    QCOMPARE(c.window->state(), Tshangpindangan::State::Browse);
    QVERIFY(!c.window->saveButton()->isEnabled() && !c.window->cancelButton()->isEnabled());
    QVERIFY(c.window->newButton()->isEnabled() && c.window->editButton()->isEnabled());
    // Moving in the grid moves the panel.
    c.grid()->setCurrentRow(3);
    QCOMPARE(c.panel(), QStringList({"饮料", "SP002", "果汁", "瓶", "6"}));
}

void TestCatalogue::addEditAndCancel()
{
    Catalogue c;
    // New clears the panel and disables the grid, so the current row cannot move while a record is
    // being added.
    c.window->newButton()->click();
    QCOMPARE(c.window->state(), Tshangpindangan::State::Insert);
    QCOMPARE(c.panel(), QStringList({"", "", "", "", ""}));
    QVERIFY(!c.grid()->isEnabled());
    c.window->categoryBox()->setEditText("文具");
    // Code and name hold single and double quotes, which must survive the save, the panel reload
    // and the purchase search.
    c.window->codeEdit()->setText("SP'9");
    c.window->nameEdit()->setText("铅笔\"2B\"");
    c.window->unitEdit()->setText("支");
    c.window->priceEdit()->setText("1.5");
    QVERIFY(c.window->saveButtonClick());
    QCOMPARE(c.window->state(), Tshangpindangan::State::Browse);
    QCOMPARE(c.fx.count("商品档案"), 5);
    QCOMPARE(c.panel(), QStringList({"文具", "SP'9", "铅笔\"2B\"", "支", "1.5"}));
    QCOMPARE(Sql::text(c.grid()->value(c.grid()->currentRow(), "商品编号")), QString("SP'9"));
    // The purchase window finds it at once.
    const SqlStatement search = PointStore::searchProducts("SP'");
    PagedQuery found(search.text, search.values);
    const QList<QVector<QVariant>> rows = found.next(10);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(found.fields().indexOf("商品名称")).toString(), QString("铅笔\"2B\""));

    c.window->editButton()->click();
    QCOMPARE(c.window->state(), Tshangpindangan::State::Edit);
    // An emptied price is saved as NULL, not zero, while the unit change is stored.
    c.window->priceEdit()->setText("");
    c.window->unitEdit()->setText("盒");
    QVERIFY(c.window->saveButtonClick());
    QCOMPARE(c.fx.scalar("select 单位 from 商品档案 where 商品编号 = ?", {"SP'9"}).toString(), QString("盒"));
    QVERIFY(c.fx.scalar("select 预设单价 from 商品档案 where 商品编号 = ?", {"SP'9"}).isNull());
    QCOMPARE(c.fx.count("商品档案"), 5);

    c.window->editButton()->click();
    c.window->nameEdit()->setText("不要的名字");
    // Cancel reloads the stored name and writes nothing.
    c.window->cancelButton()->click();
    QCOMPARE(c.window->nameEdit()->text(), QString("铅笔\"2B\""));
    QCOMPARE(c.fx.count("商品档案", "商品名称 = '不要的名字'"), 0);
}

void TestCatalogue::typingStartsEditing()
{
    Catalogue c;
    c.grid()->setCurrentRow(2);
    // Typing into the name while browsing switches to Edit; row 2 is 饼干, so the name becomes 饼干XL,
    // and the unchanged count shows an update, not an insert.
    QTest::keyClicks(c.window->nameEdit(), "XL");
    QCOMPARE(c.window->state(), Tshangpindangan::State::Edit);
    QVERIFY(c.window->saveButtonClick());
    QCOMPARE(c.fx.count("商品档案", "商品名称 = '饼干XL'"), 1);
    QCOMPARE(c.fx.count("商品档案"), 4);
}

void TestCatalogue::refusedSaveStaysInEditing()
{
    Catalogue c;
    c.window->newButton()->click();
    c.window->categoryBox()->setEditText("文具");
    c.window->codeEdit()->setText("SP010");
    // "12a" fails as a number: one error message, the window stays in Insert with its typed code,
    // and nothing is inserted until the price is "12".
    c.window->priceEdit()->setText("12a");
    QVERIFY(!c.window->saveButtonClick());
    QCOMPARE(c.fx.dialogs.messages.size(), 1);
    QCOMPARE(c.fx.dialogs.messages.last().icon, MsgIcon::Error);
    // Said in Chinese, as the category window says it.
    QCOMPARE(c.fx.dialogs.lastText(), Fixture::notANumberText("预设单价", "12a"));
    QCOMPARE(c.window->state(), Tshangpindangan::State::Insert);
    QCOMPARE(c.window->codeEdit()->text(), QString("SP010"));
    QCOMPARE(c.fx.count("商品档案"), 4);
    c.window->priceEdit()->setText("12");
    QVERIFY(c.window->saveButtonClick());
    QCOMPARE(c.fx.scalar("select 预设单价 from 商品档案 where 商品编号 = 'SP010'").toDouble(), 12.0);
}

void TestCatalogue::saveNeedsCategoryAndCode_data()
{
    QTest::addColumn<bool>("newRecord");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("new, no category") << true << "" << "SP010" << "所属类别不能为空！";
    QTest::newRow("new, no code") << true << "文具" << "" << "商品编号不能为空！";
    // With both empty, the category is checked first and named in the only message.
    QTest::newRow("new, neither") << true << "" << "" << "所属类别不能为空！";
    QTest::newRow("stored, category emptied") << false << "" << "SP001" << "所属类别不能为空！";
    QTest::newRow("stored, code emptied") << false << "日用" << "" << "商品编号不能为空！";
}

// The basket sells a product only with its category and code: a product without either is
// refused on saving and stays in editing to be completed.
void TestCatalogue::saveNeedsCategoryAndCode()
{
    QFETCH(bool, newRecord);
    QFETCH(QString, category);
    QFETCH(QString, code);
    QFETCH(QString, message);
    Catalogue c;
    if (newRecord) {
        c.window->newButton()->click();
    } else {
        // After the category sort, row 0 is SP001, checked before editing.
        c.grid()->setCurrentRow(0);
        QCOMPARE(c.window->codeEdit()->text(), QString("SP001"));
        c.window->editButton()->click();
    }
    c.window->categoryBox()->setEditText(category);
    c.window->codeEdit()->setText(code);
    c.window->nameEdit()->setText("铅笔");
    QVERIFY(!c.window->saveButtonClick());
    QCOMPARE(c.fx.dialogs.texts(), QStringList({message}));
    QCOMPARE(c.fx.dialogs.messages[0].caption, QString("提示"));
    QCOMPARE(c.fx.dialogs.messages[0].icon, MsgIcon::Error);
    using State = Tshangpindangan::State;
    QCOMPARE(c.window->state(), newRecord ? State::Insert : State::Edit);
    // Focus is put on the field the message names, the category box or the code edit.
    QWidget *refused = c.window->codeEdit();
    if (message.startsWith("所属类别"))
        refused = c.window->categoryBox();
    QCOMPARE(QApplication::focusWidget(), refused);
    QCOMPARE(c.fx.count("商品档案"), 4);
    QCOMPARE(c.fx.count("商品档案", "商品名称 = '铅笔'"), 0);
    // Completed, it saves.
    c.window->categoryBox()->setEditText("文具");
    c.window->codeEdit()->setText("SP010");
    QVERIFY(c.window->saveButtonClick());
    QCOMPARE(c.fx.count("商品档案", "所属类别 = '文具' and 商品编号 = 'SP010' and 商品名称 = '铅笔'"), 1);
}

void TestCatalogue::deleteAsksFirst()
{
    Catalogue c;
    c.grid()->setCurrentRow(1);
    const QString code = c.window->codeEdit()->text();
    // The first delete is answered Cancel and deletes nothing; the second click, with no answer
    // queued, deletes the row.
    c.fx.dialogs.answers << MsgResult::Cancel;
    c.window->deleteButton()->click();
    QCOMPARE(c.fx.dialogs.lastText(), QString("Delete record?"));
    QCOMPARE(c.fx.dialogs.messages.last().buttons, MsgButtons::OkCancel);
    QCOMPARE(c.fx.count("商品档案"), 4);
    c.window->deleteButton()->click();
    QCOMPARE(c.fx.count("商品档案"), 3);
    QCOMPARE(c.fx.count("商品档案", "商品编号 = ?", {code}), 0);
    // The current row stays at index 1 and the panel shows whatever record now sits there.
    QCOMPARE(c.grid()->currentRow(), 1);
    QCOMPARE(c.window->codeEdit()->text(), Sql::text(c.grid()->value(1, "商品编号")));
    // Deleting a record being added only abandons it.
    c.fx.dialogs.clear();
    c.window->newButton()->click();
    // Delete on an unsaved new record asks nothing and returns to Browse without touching the
    // table.
    c.window->deleteButton()->click();
    QVERIFY(c.fx.dialogs.messages.isEmpty());
    QCOMPARE(c.window->state(), Tshangpindangan::State::Browse);
    QCOMPARE(c.fx.count("商品档案"), 3);
}

void TestCatalogue::editsCrossedByAnotherCounter_data()
{
    QTest::addColumn<QString>("action");       // edit (毛巾's name) or delete (毛巾)
    QTest::addColumn<QStringList>("other");    // what another counter does after the window read the rows
    QTest::addColumn<bool>("whileWaiting");    // ... or while the save waits for the save lock
    QTest::addColumn<QString>("text");         // what the window says (the delete question aside)
    QTest::addColumn<QString>("stored");       // SP001 as stored afterwards
    QTest::addColumn<QString>("shown");        // code, name and price the panel shows afterwards

    // Another counter's price change to SP001, and its deletion of SP001.
    const QStringList price12{"update 商品档案 set 预设单价 = 12 where 商品编号 = 'SP001'"};
    const QStringList deleted{"delete from 商品档案 where 商品编号 = 'SP001'"};
    QTest::newRow("edit alone") << "edit" << QStringList() << false << "" << "毛巾（大）|11.11" << "SP001|毛巾（大）|11.11";
    QTest::newRow("edit, another product changed")
        << "edit" << QStringList{"update 商品档案 set 预设单价 = 5 where 商品编号 = 'SP003'"} << true << ""
        << "毛巾（大）|11.11" << "SP001|毛巾（大）|11.11";
    QTest::newRow("edit, product changed")
        << "edit" << price12 << false
        << "此商品已被其他收银台或窗口修改，本次没有保存！\n窗口已显示现在的内容，请核对后重新修改。" << "毛巾|12"
        << "SP001|毛巾|12";
    QTest::newRow("edit, product changed while the save waited")
        << "edit" << price12 << true
        << "此商品已被其他收银台或窗口修改，本次没有保存！\n窗口已显示现在的内容，请核对后重新修改。" << "毛巾|12"
        << "SP001|毛巾|12";
    QTest::newRow("edit, product deleted")
        << "edit" << deleted << true << "此商品已被其他收银台或窗口删除，本次没有保存！\n窗口已显示现在的内容。"
        << "missing" << "A_1|100%棉袜|9.9";
    QTest::newRow("delete alone") << "delete" << QStringList() << false << "" << "missing" << "A_1|100%棉袜|9.9";
    QTest::newRow("delete, product changed while the delete waited")
        << "delete" << price12 << true
        << "此商品已被其他收银台或窗口修改，本次没有删除！\n窗口已显示现在的内容，请核对后再删除。" << "毛巾|12"
        << "SP001|毛巾|12";
    QTest::newRow("delete, product deleted")
        << "delete" << deleted << false << "此商品已被其他收银台或窗口删除！\n窗口已显示现在的内容。" << "missing"
        << "A_1|100%棉袜|9.9";
}

// Two counters edit the catalogue at once: a save or delete of a product another counter
// changed or deleted after this window read it is refused, writes nothing, and the grid and
// the panel show the products as they are.
void TestCatalogue::editsCrossedByAnotherCounter()
{
    QFETCH(QString, action);
    QFETCH(QStringList, other);
    QFETCH(bool, whileWaiting);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    Catalogue c;
    // SP001 must be grid row 0, since every row edits or deletes the current record.
    QCOMPARE(c.column("商品编号").indexOf("SP001"), 0);
    c.grid()->setCurrentRow(0);
    if (action == "edit") {
        c.window->editButton()->click();
        c.window->nameEdit()->setText("毛巾（大）");
    }

    bool saved = false;
    // CrossedAction is expected to return an empty string for every row.
    QCOMPARE(CrossedAction(c.fx, other, whileWaiting,
                           [&] {
                               if (action == "edit")
                                   saved = c.window->saveButtonClick();
                               else
                                   c.window->deleteButton()->click();
                           }),
             QString());
    if (action == "edit")
        QCOMPARE(saved, text.isEmpty());

    QStringList said = c.fx.dialogs.texts();
    // The delete confirmation is dropped, so only a conflict message is compared.
    said.removeAll("Delete record?");
    QCOMPARE(said, text.isEmpty() ? QStringList() : QStringList{text});
    if (!text.isEmpty())
        QCOMPARE(c.fx.dialogs.messages.last().icon, MsgIcon::Error);
    QSqlQuery q = Sql::exec("select 商品名称, 预设单价 from 商品档案 where 商品编号 = 'SP001'");
    // "missing" stands for no SP001 row left.
    QCOMPARE(q.next() ? Sql::text(q.value(0)) + '|' + Sql::text(q.value(1)) : QString("missing"), stored);
    QCOMPARE(c.window->state(), Tshangpindangan::State::Browse);
    // Whatever happened, the window is back in Browse; when SP001 is gone, the panel shows A_1,
    // the remaining 日用 row at the top.
    QCOMPARE(c.window->codeEdit()->text() + '|' + c.window->nameEdit()->text() + '|' + c.window->priceEdit()->text(),
             shown);
    // The grid is the table as it is now.
    QCOMPARE(c.grid()->totalRowCount(), c.fx.count("商品档案"));
    // 保存记录 gains one row on a successful save or delete and none on a refused one.
    QCOMPARE(c.fx.count("保存记录"), text.isEmpty() ? 1 : 0);
}

void TestCatalogue::search_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    // Empty search text lists every product.
    QTest::newRow("empty text lists all") << "商品编号" << "" << QStringList({"A_1", "SP001", "SP002", "SP003"});
    QTest::newRow("code anywhere") << "商品编号" << "00" << QStringList({"SP001", "SP002", "SP003"});
    // "_" and "%" are matched literally: "_" finds only A_1 and "%" only 100%棉袜, not every row. A
    // lone quote matches no product.
    QTest::newRow("underscore literal") << "商品编号" << "_" << QStringList({"A_1"});
    QTest::newRow("category") << "所属类别" << "日" << QStringList({"A_1", "SP001"});
    QTest::newRow("percent literal") << "商品名称" << "%" << QStringList({"A_1"});
    QTest::newRow("quote finds nothing") << "商品名称" << "'" << QStringList();
}

void TestCatalogue::search()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    Catalogue c;
    c.window->columnBox()->setCurrentText(column);
    c.window->searchEdit()->setText(text);
    QTest::keyClick(c.window->searchEdit(), Qt::Key_Return);
    QStringList found = c.column("商品编号");
    // Sorted, so only the set of found codes is checked, not their order.
    found.sort();
    QCOMPARE(found, codes);
    // "取消查找" brings every product back, by record number.
    c.window->cancelSearchButton()->click();
    // Cancelling the search reloads every product in record-number order, not the category order
    // the window opened with.
    QCOMPARE(c.column("商品编号"), QStringList({"SP003", "SP001", "SP002", "A_1"}));
}

void TestCatalogue::categoryListFollowsTheProducts()
{
    Catalogue c;
    RefreshingComboBox *box = c.window->categoryBox();
    // Opening the popup fills the list with the distinct categories in the table; 日用 appears once
    // despite two products.
    box->showPopup();
    QStringList listed;
    for (int i = 0; i < box->count(); ++i)
        listed << box->itemText(i);
    listed.sort();
    QCOMPARE(listed, QStringList({"日用", "食品", "饮料"}));
    box->hidePopup();

    c.window->newButton()->click();
    box->setEditText("文具");
    c.window->codeEdit()->setText("SP020");
    box->showPopup(); // not saved yet: not offered, and the typed text stays
    QCOMPARE(box->findText("文具"), -1);
    QCOMPARE(box->currentText(), QString("文具"));
    box->hidePopup();
    QVERIFY(c.window->saveButtonClick());
    box->showPopup();
    QVERIFY(box->findText("文具") >= 0);
    // Once saved, 文具 joins the three existing categories.
    QCOMPARE(box->count(), 4);
    box->hidePopup();
}

void TestCatalogue::enterMovesThroughThePanel()
{
    Catalogue c;
    c.window->categoryBox()->setFocus();
    // Each Return moves focus one step: category, code, name, unit, price.
    const QList<QWidget *> chain{c.window->codeEdit(), c.window->nameEdit(), c.window->unitEdit(),
                                 c.window->priceEdit()};
    for (QWidget *next : chain) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestCatalogue::exportWritesEveryProduct()
{
    Catalogue c;
    // An empty file name counts as cancelled: nothing is written and no message is shown.
    c.fx.dialogs.fileNames << QString(); // cancelled: nothing written, no message
    c.window->exportButton()->click();
    QVERIFY(c.fx.dialogs.messages.isEmpty());
    const QString file = c.fx.file("products");
    c.fx.dialogs.fileNames << file;
    // Filter choice 2 makes the export add ".csv" to the chosen name, the file opened below.
    c.fx.dialogs.filterChoices << 2;
    c.window->exportButton()->click();
    QCOMPARE(c.fx.dialogs.lastText(), QString("导出数据成功！"));
    QCOMPARE(c.fx.dialogs.messages.last().caption, QString("提示"));
    QCOMPARE(c.fx.dialogs.messages.last().icon, MsgIcon::Information);
    QFile f(file + ".csv");
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(f.readAll());
    QVERIFY(csv.contains("所属类别"));
    // "SP00" occurs exactly three times, once per SP product, so no row is written twice; the
    // heading and the 100%棉袜 row are there as well.
    QCOMPARE(csv.count("SP00"), 3);
    QVERIFY(csv.contains("100%棉袜"));
}

HYJF_TEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
