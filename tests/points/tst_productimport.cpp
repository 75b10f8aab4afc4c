/*
 * Tests the product import window against CSV files and against the product catalogue. Importing
 * seeds two products, opens Tdaorushangpin, writes the given lines with CRLF endings into a
 * fixture file and opens it. Each file line then gets a preview row with a state and a reason.
 * products() lists the catalogue, so a test can compare it before and after. Previewing must leave
 * the catalogue unchanged; only importButtonClick writes, and it skips or updates products whose
 * code is already stored. The last test exports the catalogue window's grid in each export format
 * and imports every file back.
 */
#include "data/sql.h"
#include "points/daorushangpinfrm.h"
#include "points/shangpindanganfrm.h"
#include "records/exportgrid.h"
#include "records/recordgrid.h"
#include "support/fixture.h"
#include "support/testmain.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>

#include <memory>

namespace {

struct Importing
{
    Importing()
    {
        fx.exec("insert into 商品档案 (所属类别, 商品编号, 商品名称, 单位, 预设单价) values "
                "('日用', 'SP001', '毛巾', '条', 11.5), ('食品', 'SP002', '饼干', '包', 4.5)");
        window = std::make_unique<Tdaorushangpin>();
        window->show();
    }
    bool load(const QStringList &lines)
    {
        const QString path = fx.file("products.csv");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the file");
        f.write(lines.join("\r\n").toUtf8() + "\r\n");
        f.close();
        return window->openFile(path);
    }
    QStringList previewRow(qint64 line) const
    {
        QSqlQuery q = Sql::exec(QString("select 状态, 原因 from \"%1\" where 文件行号 = ?").arg(window->previewTable()), {line});
        if (!q.next())
            return {};
        return {Sql::text(q.value(0)), Sql::text(q.value(1))};
    }
    QStringList products() const
    {
        // Ordering by code and then 编号 makes two rows with the same code both show.
        QSqlQuery q = Sql::exec("select 所属类别, 商品编号, 商品名称, 单位, 预设单价 from 商品档案 order by 商品编号, 编号");
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells << Sql::text(q.value(c));
            rows << cells.join('|');
        }
        return rows;
    }

    Fixture fx;
    std::unique_ptr<Tdaorushangpin> window;
};

const QString Header = "商品编号,商品名称,所属类别,单位,预设单价";

} // namespace

class TestProductImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void verdicts_data();
    void verdicts();
    void storedProductsSkippedOrUpdated();
    void catalogueExportReadsBack();
};

// The rows show three states: 0 for a new product, 1 for a code already stored, and 2 for a
// refusal, whose reason names the fault. A stored code may leave its category empty, but a new
// product may not. An empty price passes and letters in the price do not. A name of 101 characters
// is over the 100 limit.
void TestProductImport::verdicts_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("reason");
    QTest::newRow("new") << "SP003,果汁,饮料,瓶,6" << 0 << "";
    QTest::newRow("new, no price") << "SP003,果汁,饮料,瓶," << 0 << "";
    QTest::newRow("code stored") << "SP001,毛巾,日用,条,12" << 1 << "";
    QTest::newRow("code stored, category left empty") << "SP001,毛巾,,条,12" << 1 << "";
    QTest::newRow("no code") << ",果汁,饮料,瓶,6" << 2 << "商品编号为空";
    QTest::newRow("new without category") << "SP003,果汁,,瓶,6" << 2 << "所属类别为空";
    QTest::newRow("letters in the price") << "SP003,果汁,饮料,瓶,六元" << 2 << "预设单价“六元”不是数字";
    QTest::newRow("name too long") << "SP003," + QString(101, QChar(0x679C)) + ",饮料,瓶,6" << 2 << "商品名称超过 100 个字";
}

void TestProductImport::verdicts()
{
    QFETCH(QString, line);
    QFETCH(int, state);
    QFETCH(QString, reason);
    Importing im;
    const QStringList before = im.products();
    QVERIFY(im.load({Header, line}));
    QCOMPARE(im.previewRow(2).value(0).toInt(), state);
    QVERIFY2(reason.isEmpty() ? im.previewRow(2).value(1).isEmpty() : im.previewRow(2).value(1).contains(reason),
             qPrintable(im.previewRow(2).value(1)));
    QCOMPARE(im.products(), before);
}

void TestProductImport::storedProductsSkippedOrUpdated()
{
    for (const bool update : {false, true}) {
        Importing im;
        // SP009 appears twice, so both of its lines are left out, which makes the count of lines
        // not imported 2. SP010 is new and is imported in both runs.
        QVERIFY(im.load({Header, "SP001,大毛巾,,张,", "SP009,果汁,饮料,瓶,6", "SP009,果汁,饮料,瓶,7", "SP010,新品,饮料,瓶,3"}));
        QVERIFY(im.previewRow(3).value(1).contains("文件中有重复的商品编号"));
        im.window->updateButton()->setChecked(update);
        QVERIFY(im.window->importButtonClick());
        // With update off, stored SP001 stays as it was. With update on, its name and unit come
        // from the file, while the file's empty category and empty price keep the stored 日用 and
        // 11.5.
        QCOMPARE(im.products(), QStringList({update ? "日用|SP001|大毛巾|张|11.5" : "日用|SP001|毛巾|条|11.5",
                                             "食品|SP002|饼干|包|4.5", "饮料|SP010|新品|瓶|3"}));
        QCOMPARE(im.window->resultCount("未导入"), 2);
    }
}

void TestProductImport::catalogueExportReadsBack()
{
    Importing im;
    // These rows hold the awkward cells: a name starting with =, a code containing a comma, a name
    // wrapped in double quotes, an empty unit and a null price. Every format's round trip must
    // give back exactly the catalogue listed before.
    im.fx.exec("insert into 商品档案 (所属类别, 商品编号, 商品名称, 单位, 预设单价) values "
               "('日用', '007', '=SUM(1)', '双', 9.99), ('日用', 'A,B', '\"引号\"', '', null)");
    const QStringList before = im.products();
    Tshangpindangan catalogue;
    catalogue.show();
    for (const ExportFormat format : {ExportFormat::Text, ExportFormat::Csv, ExportFormat::Excel}) {
        const QString path = im.fx.file("products." + GridExport::extension(format));
        QVERIFY(GridExport::write(catalogue.productGrid()->snapshot(), path, format));
        // The catalogue is emptied before each import, so the comparison shows only what the file
        // itself brought back.
        im.fx.exec("delete from 商品档案");
        QVERIFY(im.window->openFile(path));
        QVERIFY(im.window->importButtonClick());
        QCOMPARE(im.products(), before);
    }
}

HYJF_TEST_MAIN(TestProductImport)
#include "tst_productimport.moc"
