/*
 * Tests the points arithmetic and the points store directly, without opening a window: two-decimal
 * rounding, reading and printing extended-precision numbers with their error messages, the
 * automatic category change, and saving purchases, returns and redemptions. Each test that touches
 * the database builds its own Fixture, seeds it with AddCategory and AddMember, calls the code
 * under test and reads the tables back with plain SQL. Saves are checked for what they write and
 * also for what they leave untouched when they throw DbError. The last test ties every member's
 * balance to the sum of that member's 流水记录 rows.
 */
#include "common/numtext.h"
#include "data/sql.h"
#include "points/autocategory.h"
#include "points/pointsmath.h"
#include "points/pointstore.h"
#include "support/fixture.h"
#include "support/members.h"
#include "support/testmain.h"

#include <QSqlQuery>

// Each slot ending in _data supplies rows for the slot of the same name, and QtTest runs that slot
// once per row.
class TestPoints : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTwoDecimals_data();
    void roundTwoDecimals();
    void readExtended_data();
    void readExtended();
    void notANumberMessage_data();
    void notANumberMessage();
    void extendedArithmetic();
    void autoCategoryChange_data();
    void autoCategoryChange();
    void tiedThresholdsTakeTheLastListed();
    void emptyThresholdNamesTheCategory();
    void purchaseStoresRoundedPoints();
    void everyBasketLineIsStoredInOrder_data();
    void everyBasketLineIsStoredInOrder();
    void savingForAVanishedMemberRollsBack();
    void failingCategoryChangeRollsBackEverything();
    void thousandSmallPurchasesDoNotDrift();
    void ledgerAddsUpToTheBalance_data();
    void ledgerAddsUpToTheBalance();
};

// Each row pairs a double with the shortest text of its two-decimal rounding. Halves round away
// from zero, but the rounding works on the stored double, not on the decimal literal. 3.125 is
// exact in binary and goes up to 3.13, and -3.125 goes to -3.13. 1.005 is stored just below its
// literal and goes down to 1.
void TestPoints::roundTwoDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("3.125 up") << 3.125 << "3.13";
    QTest::newRow("2.995 carries") << 2.995 << "3";
    QTest::newRow("0.055 up") << 0.055 << "0.06";
    QTest::newRow("33.3333333333333 down") << 33.3333333333333 << "33.33";
    QTest::newRow("1.005 is 1.00499999999999989") << 1.005 << "1";
    QTest::newRow("12.345 is 12.345000000000001") << 12.345 << "12.35";
    QTest::newRow("worked example") << 3.16635 << "3.17";
    QTest::newRow("two decimals kept") << 3.1 << "3.1";
    QTest::newRow("whole") << 7.0 << "7";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("0.995 carries into the whole") << 0.995 << "1";
    QTest::newRow("99.999 carries") << 99.999 << "100";
    QTest::newRow("tiny fraction") << 5.0000001 << "5";
    QTest::newRow("fraction below 0.01 rounding up") << 4.006 << "4.01";
    QTest::newRow("fraction near one") << 2.9999999999999996 << "3";
    QTest::newRow("negative rounds its magnitude") << -3.125 << "-3.13";
}

void TestPoints::roundTwoDecimals()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    // The worked-example row is the purchase window's case: 3.16635 points round to 3.17.
    const double rounded = RoundTwoDecimals(value);
    QCOMPARE(NumberText(rounded), shown);
    // The result is the double the decimal text stands for, not a neighbour of it.
    QCOMPARE(rounded, TextNumber(shown));
}

// Accepted texts are printed back through ExtendedText, and refused ones must at least produce a
// message. Values must stay below 10^15: fifteen nines are read, but 1000000000000000 is refused.
// Blanks around the number, a leading point, a trailing point and exponent notation are tolerated.
// Two points, a lone point, letters, empty text and full-width digits are refused.
void TestPoints::readExtended_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "12.5" << true << "12.5";
    QTest::newRow("trailing point") << "1." << true << "1";
    QTest::newRow("leading point") << ".5" << true << "0.5";
    QTest::newRow("blanks around") << " 3 " << true << "3";
    QTest::newRow("written small") << "1E-6" << true << "1E-6";
    QTest::newRow("negative from the database") << "-5" << true << "-5";
    QTest::newRow("two points") << "1..2" << false << "";
    QTest::newRow("two separate points") << "1.2.3" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("only a point") << "." << false << "";
    QTest::newRow("letters") << "12a" << false << "";
    QTest::newRow("forty digits") << QString(40, '9') << false << "";
    QTest::newRow("just below the limit") << "999999999999999" << true << "999999999999999";
    QTest::newRow("the limit") << "1000000000000000" << false << "";
    QTest::newRow("full-width digits") << "１２" << false << "";
}

void TestPoints::readExtended()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, shown);
    const std::optional<long double> value = ReadExtended(text);
    QCOMPARE(value.has_value(), ok);
    if (ok)
        QCOMPARE(ExtendedText(*value), shown);
    else
        QVERIFY(!NotANumberMessage(text).isEmpty());
}

// There are three kinds of message. Empty text has its own. A value of 10^15 or more gets the
// too-large message, even with a fraction, as 1000000000000000.5 shows. Every other refused text
// is quoted verbatim inside the invalid-number message, surrounding blanks included.
void TestPoints::notANumberMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("only a point") << "." << "“.”不是有效的数值！";
    QTest::newRow("a point between blanks") << " . " << "“ . ”不是有效的数值！";
    QTest::newRow("two points") << "1..2" << "“1..2”不是有效的数值！";
    QTest::newRow("letters") << "12a" << "“12a”不是有效的数值！";
    QTest::newRow("forty digits") << QString(40, '9') << "“" + QString(40, '9') + "”数值太大，不能计算！";
    QTest::newRow("too large with a point") << "1000000000000000.5" << "“1000000000000000.5”数值太大，不能计算！";
    QTest::newRow("empty") << "" << "数值不能为空！";
}

void TestPoints::notANumberMessage()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QVERIFY(!ReadExtended(text));
    QCOMPARE(NotANumberMessage(text), message);
}

void TestPoints::extendedArithmetic()
{
    // 95 % of 33.33 and its points at ratio 10, worked on the texts as the window does.
    const QString discounted = ExtendedText(DiscountedAmount(*ReadExtended("95"), *ReadExtended("33.33")));
    QCOMPARE(discounted, QString("31.6635"));
    const QString points = ExtendedText(*ReadExtended(discounted) / 10.0);
    QCOMPARE(points, QString("3.16635"));
    // Only the final points go through a double: 95 × 33.33 / 100 = 31.6635, then / 10 = 3.16635,
    // which rounds to 3.17.
    QCOMPARE(NumberText(RoundTwoDecimals(TextNumber(points))), QString("3.17"));
    // Float noise never shows.
    QCOMPARE(ExtendedText(*ReadExtended("0.1") + *ReadExtended("0.2")), QString("0.3"));
    QCOMPARE(ExtendedText(*ReadExtended("3") * *ReadExtended("19.9")), QString("59.7"));
}

// The categories are A from 0, B from 100 and C from 500 points. The member moves to the highest
// category whose threshold the balance reaches, and thresholds are inclusive: 99.99 stays A, 100
// gives B, 1000 gives C, and 300 takes a C member down to B. A negative balance reaches no
// threshold, not even A's 0, so the card keeps its category. The card also keeps it when the
// switch is 否 or empty, or when the 卡类别 table is empty.
void TestPoints::autoCategoryChange_data()
{
    QTest::addColumn<QString>("switchText");
    QTest::addColumn<QString>("before");
    QTest::addColumn<double>("balance");
    QTest::addColumn<bool>("categories");
    QTest::addColumn<QString>("after");
    QTest::newRow("99.99 stays below B") << "是" << "A" << 99.99 << true << "A";
    QTest::newRow("exactly 100 reaches B") << "是" << "A" << 100.0 << true << "B";
    QTest::newRow("1000 reaches C") << "是" << "A" << 1000.0 << true << "C";
    QTest::newRow("C falls to 300: down to B") << "是" << "C" << 300.0 << true << "B";
    QTest::newRow("negative: below every threshold") << "是" << "C" << -5.0 << true << "C";
    QTest::newRow("switch off") << "否" << "A" << 1000.0 << true << "A";
    QTest::newRow("switch neither") << "" << "A" << 1000.0 << true << "A";
    QTest::newRow("empty category table") << "是" << "A" << 1000.0 << false << "A";
}

void TestPoints::autoCategoryChange()
{
    QFETCH(QString, switchText);
    QFETCH(QString, before);
    QFETCH(double, balance);
    QFETCH(bool, categories);
    QFETCH(QString, after);
    Fixture fx;
    fx.exec("update 自动变卡 set 自动变卡 = ?", {switchText});
    if (categories) {
        // Inserted out of order: the walk goes by threshold.
        AddCategory(fx, {"C", 100, 10, 500});
        AddCategory(fx, {"A", 100, 10, 0});
        AddCategory(fx, {"B", 100, 10, 100});
    }
    // Two members start in the same category, but only card 001 is passed, so the check on 002
    // shows the update touches the named card alone.
    AddMember(fx, "001", "甲", before);
    AddMember(fx, "002", "乙", before);
    ApplyAutoCategoryChange("001", balance);
    QCOMPARE(fx.scalar("select 卡类别 from 会员卡信息 where 会员卡号 = '001'").toString(), after);
    QCOMPARE(fx.scalar("select 卡类别 from 会员卡信息 where 会员卡号 = '002'").toString(), before);
}

// The two categories at threshold 100 tie, and SQL leaves the order of ties to the database. So
// the expected winner is read from the same ordered query rather than named. A balance of 150
// reaches both, and the one listed last must win.
void TestPoints::tiedThresholdsTakeTheLastListed()
{
    Fixture fx;
    fx.exec("update 自动变卡 set 自动变卡 = '是'");
    AddCategory(fx, {"普通", 100, 10, 0});
    AddCategory(fx, {"银甲", 95, 10, 100});
    AddCategory(fx, {"银乙", 90, 10, 100});
    AddMember(fx, "001", "甲", "普通");
    QStringList listed;
    QSqlQuery q = Sql::exec("select 卡类别 from 卡类别 order by 自动变卡下限 asc");
    while (q.next())
        listed << q.value(0).toString();
    ApplyAutoCategoryChange("001", 150);
    QCOMPARE(fx.scalar("select 卡类别 from 会员卡信息 where 会员卡号 = '001'").toString(), listed.last());
}

// A null threshold makes the change throw DbError whose text names the category, the column
// 卡类别自动改变积分底限 and 为空. This happens even though a balance of 50 would not reach that category
// anyway.
void TestPoints::emptyThresholdNamesTheCategory()
{
    Fixture fx;
    fx.exec("update 自动变卡 set 自动变卡 = '是'");
    AddCategory(fx, {"普通", 100, 10, 0});
    AddCategory(fx, {"金卡", 90, 10, QVariant()});
    AddMember(fx, "001", "甲", "普通");
    try {
        ApplyAutoCategoryChange("001", 50);
        QFAIL("an empty threshold must fail");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains("金卡") && e.text().contains("卡类别自动改变积分底限") && e.text().contains("为空"),
                 qPrintable(e.text()));
    }
    // With the switch off the thresholds are not read at all.
    fx.exec("update 自动变卡 set 自动变卡 = '否'");
    ApplyAutoCategoryChange("001", 50);
}

void TestPoints::purchaseStoresRoundedPoints()
{
    Fixture fx;
    AddCategory(fx, {"普通", 95, 10, 0});
    AddMember(fx, "001", "甲", "普通", 1.1);
    fx.exec("insert into 流水记录 (编号, 会员卡号, 增减积分, 增减原因) values ('0000000041', 'x', -1, '兑换积分')");
    // The points text carries blanks, which are tolerated, and the balance becomes 1.1 + 3.17 =
    // 4.27. The new number is the largest stored 编号 plus one, padded to ten digits. Row 0000000041
    // belongs to card x, which is no member, yet it still makes this save 0000000042.
    const QString number = PointStore::savePurchase(
        {"001", "甲", " 3.17 ", {{"毛巾", "条", "2", "19"}, {"", "", "", "1.5"}}});
    QCOMPARE(number, QString("0000000042"));
    QCOMPARE(fx.scalar("select 积分 from 会员卡信息 where 会员卡号 = '001'").toDouble(), 4.27);
    QSqlQuery j = Sql::exec("select * from 流水记录 where 编号 = '0000000042'");
    QVERIFY(j.next());
    QCOMPARE(j.value("会员卡号").toString(), QString("001"));
    QCOMPARE(j.value("会员姓名").toString(), QString("甲"));
    QCOMPARE(j.value("增减积分").toDouble(), 3.17);
    QCOMPARE(j.value("增减原因").toString(), QString("购物消费"));
    // Date and time are compared with constant values, so the save must take them from the
    // fixture's fixed clock rather than real time.
    QCOMPARE(j.value("日期").toString(), QString("2026-03-14"));
    QCOMPARE(j.value("时间").toString(), QString("10:30:15"));
    QCOMPARE(j.value("经手人").toString(), QString("0001"));
    // Lines are read in insertion order, so the basket order must be kept. The fifth column tells
    // a stored null apart from a zero.
    QSqlQuery c = Sql::exec("select 商品, 单位, 数量, 消费金额, 数量 is null from 消费记录 where 编号 = '0000000042' "
                            "order by " + Sql::insertionOrder("消费记录"));
    QVERIFY(c.next());
    QCOMPARE(c.value(0).toString() + "|" + c.value(1).toString() + "|" + Sql::text(c.value(2)) + "|"
                 + Sql::text(c.value(3)),
             QString("毛巾|条|2|19"));
    QVERIFY(c.next());
    QVERIFY(Sql::isTrue(c.value(4))); // an empty quantity is no number
    QVERIFY(!c.next());
}

void TestPoints::everyBasketLineIsStoredInOrder_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("returned");
    // The lines go in statements of a hundred: at the edges and across two of them.
    QTest::newRow("5") << 5 << false;
    QTest::newRow("100") << 100 << false;
    QTest::newRow("101") << 101 << false;
    QTest::newRow("250, a return") << 250 << true;
}

void TestPoints::everyBasketLineIsStoredInOrder()
{
    QFETCH(int, lines);
    QFETCH(bool, returned);
    Fixture fx;
    AddCategory(fx, {"普通", 100, 10, 0});
    AddMember(fx, "001", "甲", "普通", 1000);
    PointStore::Purchase purchase{"001", "甲", "7", {}};
    purchase.returned = returned;
    for (int i = 0; i < lines; ++i)
        purchase.lines << PointStore::ConsumptionLine{QString("商品%1").arg(i), "件", QString::number(i % 3 + 1),
                                                      QString::number(i) + ".01"};
    const QString number = PointStore::savePurchase(purchase);
    QSqlQuery c = Sql::exec("select 商品, 数量, 消费金额, 编号, 会员卡号 from 消费记录 order by " + Sql::insertionOrder("消费记录"));
    const int sign = returned ? -1 : 1;
    for (int i = 0; i < lines; ++i) {
        QVERIFY2(c.next(), qPrintable(QString::number(i)));
        QCOMPARE(c.value(0).toString(), QString("商品%1").arg(i));
        QCOMPARE(c.value(1).toDouble(), double(sign * (i % 3 + 1)));
        QCOMPARE(Sql::text(c.value(2)), (returned ? "-" : "") + QString::number(i) + ".01");
        QCOMPARE(c.value(3).toString(), number);
        QCOMPARE(c.value(4).toString(), QString("001"));
    }
    QVERIFY(!c.next());
    QCOMPARE(fx.count("流水记录"), 1);
    QCOMPARE(fx.scalar("select 积分 from 会员卡信息 where 会员卡号 = '001'").toDouble(), 1000.0 + sign * 7);
}

void TestPoints::savingForAVanishedMemberRollsBack()
{
    Fixture fx;
    try {
        // A card with no member throws DbError carrying the no-card message, and afterwards
        // neither the journal nor 消费记录 may hold a row.
        PointStore::savePurchase({"不存在", "甲", "5", {{"毛巾", "条", "1", "10"}}});
        QFAIL("a purchase for no member must fail");
    } catch (const DbError &e) {
        QCOMPARE(e.text(), QString("此卡号不存在！"));
    }
    QCOMPARE(fx.count("流水记录"), 0);
    QCOMPARE(fx.count("消费记录"), 0);
}

void TestPoints::failingCategoryChangeRollsBackEverything()
{
    Fixture fx;
    fx.exec("update 自动变卡 set 自动变卡 = '是'");
    AddCategory(fx, {"普通", 100, 10, 0});
    AddCategory(fx, {"金卡", 90, 10, QVariant()});
    AddMember(fx, "001", "甲", "普通", 10);
    // The member has 10 points and the purchase adds 5, so the category walk reaches 金卡's null
    // threshold and throws. The balance must still be 10 and no journal or line row may survive,
    // so the points update, the journal row and the lines are undone together.
    QVERIFY_THROWS_EXCEPTION(DbError, PointStore::savePurchase({"001", "甲", "5", {{"毛巾", "条", "1", "50"}}}));
    QCOMPARE(fx.scalar("select 积分 from 会员卡信息 where 会员卡号 = '001'").toDouble(), 10.0);
    QCOMPARE(fx.count("流水记录"), 0);
    QCOMPARE(fx.count("消费记录"), 0);
    // A bad quantity fails the same way, before anything is kept.
    fx.exec("update 卡类别 set 自动变卡下限 = 500 where 卡类别 = '金卡'");
    QVERIFY_THROWS_EXCEPTION(DbError, PointStore::savePurchase({"001", "甲", "5", {{"毛巾", "条", "1..2", "50"}}}));
    QCOMPARE(fx.count("流水记录"), 0);
}

// A thousand purchases of 0.1 points must leave exactly 100, both as stored text and as a double.
// Adding 0.1 in binary a thousand times would not land exactly on 100. The journal numbers run up
// to 0000001000.
void TestPoints::thousandSmallPurchasesDoNotDrift()
{
    Fixture fx;
    AddCategory(fx, {"普通", 100, 10, 0});
    AddMember(fx, "001", "甲", "普通");
    for (int i = 0; i < 1000; ++i)
        PointStore::savePurchase({"001", "甲", "0.1", {}});
    QCOMPARE(Sql::text(fx.scalar("select 积分 from 会员卡信息 where 会员卡号 = '001'")), QString("100"));
    QCOMPARE(fx.scalar("select 积分 from 会员卡信息 where 会员卡号 = '001'").toDouble(), 100.0);
    QCOMPARE(fx.scalar("select max(编号) from 流水记录").toString(), QString("0000001000"));
}

// The rows cover purchases, returns and redemptions for six points texts. The change applied is
// the two-decimal rounding of the text: 0.005 gives 0.01, 0.004 gives 0, 99.995 gives 100, and the
// long 33.33… gives 33.33. Purchases add the change to 100 and the other two kinds subtract it, so
// a 99.995 return leaves 0.
void TestPoints::ledgerAddsUpToTheBalance_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("points");
    QTest::addColumn<double>("balance"); // from 100
    const QList<std::tuple<const char *, const char *, double>> values{
        {"0.005", "0.005", 0.01}, {"12.345", "12.345", 12.35},          {"1.005", "1.005", 1},
        {"0.004", "0.004", 0},    {"noise", "33.3333333333333", 33.33}, {"99.995", "99.995", 100},
    };
    for (const char *kind : {"购物消费", "退货", "兑换积分"}) {
        const double sign = QByteArray(kind) == "购物消费" ? 1 : -1;
        for (const auto &[name, points, change] : values)
            QTest::addRow("%s %s", kind, name) << QString(kind) << QString(points) << 100 + sign * change;
    }
}

void TestPoints::ledgerAddsUpToTheBalance()
{
    QFETCH(QString, kind);
    QFETCH(QString, points);
    QFETCH(double, balance);
    Fixture fx;
    AddCategory(fx, {"普通", 100, 10, 0});
    AddMember(fx, "001", "甲", "普通", 100);
    // This seeded journal row of 100 matches the starting balance. The sum check below therefore
    // holds only if the new journal row stores the same rounded change that was applied to the
    // balance.
    fx.exec("insert into 流水记录 (编号, 会员卡号, 增减积分, 增减原因) values ('0000000001', '001', 100, '购物消费')");
    if (kind == "兑换积分") {
        QVERIFY(PointStore::saveRedemption({"001", "甲", points, "", "0"}));
    } else {
        PointStore::Purchase p{"001", "甲", points, {{"毛巾", "条", "1", "9.99"}}};
        p.returned = kind != "购物消费";
        p.reason = kind;
        PointStore::savePurchase(p);
    }
    QCOMPARE(fx.scalar("select 积分 from 会员卡信息 where 会员卡号 = '001'").toDouble(), balance);
    // Every member's points are the sum of his journal rows.
    QCOMPARE(fx.count("会员卡信息", "abs(积分 - (select coalesce(sum(增减积分), 0) from 流水记录 j "
                                   "where j.会员卡号 = 会员卡信息.会员卡号)) > 0.000001"),
             0);
}

HYJF_TEST_MAIN(TestPoints)
#include "tst_points.moc"
