/*
 * Tests receipt printing in its three routes: raw GBK bytes written to a port device path, a
 * report laid out in millimetres and shown in a print preview, or nothing, as chosen from the ini
 * settings. Port output is compared byte for byte with stored fixture files, and the centring and
 * wrapping helpers are checked by GBK byte width. Each test builds a Fixture, seeds card 8001 and
 * its journal and consumption rows through addMember and addTransaction, then calls the receipt
 * function. It then inspects the written file, the PreparedReport items, the previews recorded by
 * a CapturedPreviews created before the call, or the messages the fixture's dialogs collected.
 */
#include "common/apptexts.h"
#include "common/gbk.h"
#include "common/reportpreview.h"
#include "receipts/portreceipt.h"
#include "receipts/receipts.h"
#include "receipts/reportlayouts.h"
#include "receipts/reportreceipt.h"
#include "support/capture.h"
#include "support/fixture.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Locates a named test data file with QFINDTESTDATA and returns its bytes. A missing file only
// logs a warning and the empty path is still passed on, so callers check the result themselves, as
// portReceiptMatchesFixture does with isEmpty.
QByteArray fixture(const QString &name)
{
    const QString path = QFINDTESTDATA(name);
    if (path.isEmpty())
        qWarning("missing fixture %s", qPrintable(name));
    return ReadFileBytes(path);
}

// The same sentence the wrapFooter row "Chinese with a blank" splits after its single blank, so
// port receipts built from portSettings get a two-line footer.
const QString Footer = QStringLiteral("谢谢惠顾，欢迎您再次光临！ 本店地址：河东路8号");

// Settings that send receipts to the port route: print on and printer "0", the combination
// receiptChoice maps to ReceiptRoute::Port. The port is a file in the fixture's folder, so tests
// can read the written bytes back.
ReceiptSettings portSettings(const Fixture &fx)
{
    ReceiptSettings s;
    s.print = true;
    s.printer = QStringLiteral("0");
    s.port = fx.file(QStringLiteral("port.prn"));
    s.shopName = QStringLiteral("青禾岭便利店");
    s.footer = Footer;
    return s;
}

// Inserts card 8001 for 张三 with the given points; every receipt in these tests uses that card, and
// the points reappear as the "现有积分" value on the reports.
void addMember(Fixture &fx, double points = 125.5)
{
    fx.exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values ('8001', '张三', ?)"),
            {points});
}

// A saved purchase with its journal row and consumption rows.
void addTransaction(Fixture &fx, const QString &number, double points, const QString &reason,
                    const QList<QVariantList> &lines)
{
    // The redemption reason alone gets the gift 保温杯 and cash 0.0; any other reason stores both as
    // null. Date, time and operator are fixed, which is why the layouts expect "2026-03-14
    // 10:30:15" and "0001".
    fx.exec(QStringLiteral("insert into 流水记录 (编号, 会员卡号, 会员姓名, 增减积分, 增减原因, 兑换礼品, 返现金, "
                           "日期, 时间, 经手人) values (?, '8001', '张三', ?, ?, ?, ?, '2026-03-14', "
                           "'10:30:15', '0001')"),
            {number, points, reason, reason == QStringLiteral("兑换礼品") ? QStringLiteral("保温杯") : QString(),
             reason == QStringLiteral("兑换礼品") ? QVariant(0.0) : QVariant()});
    // Each line is {product, quantity, amount}, with the unit fixed to 个. The rows carry the
    // journal number, which is what keeps another transaction's rows off a report
    // (purchaseReportLayout checks this with 0000000008).
    for (const QVariantList &l : lines)
        fx.exec(QStringLiteral("insert into 消费记录 (编号, 会员卡号, 会员姓名, 商品, 单位, 数量, 消费金额, 增减原因, "
                               "日期, 时间, 经手人) values (?, '8001', '张三', ?, '个', ?, ?, ?, '2026-03-14', "
                               "'10:30:15', '0001')"),
                {number, l.value(0), l.value(1), l.value(2), reason});
}

// The control bytes a printer acts on, in order: ESC and GS with the command byte after them,
// every other byte below the blank on its own. Bytes of double-byte characters are skipped.
QList<QByteArray> printerControls(const QByteArray &bytes)
{
    QList<QByteArray> controls;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        // A GBK lead byte: its trail byte is skipped so it cannot start a pair of its own and
        // shift the pairing of the bytes after it.
        if (b >= 0x81 && b <= 0xFE) {
            ++i;
        } else if ((b == 0x1B || b == 0x1D) && i + 1 < bytes.size()) {
            controls << bytes.mid(i, 2);
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            controls << bytes.mid(i, 1);
        }
    }
    return controls;
}

bool near(double a, double b)
{
    return qAbs(a - b) < 0.01;
}

} // namespace

// Every private slot is a test; each slot with a _data twin runs once per row that twin adds.
class TestReceipts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void portReceiptMatchesFixture_data();
    void portReceiptMatchesFixture();
    void testReceiptMatchesFixture();
    void centredShopName_data();
    void centredShopName();
    void wrapFooter_data();
    void wrapFooter();
    void charactersOutsideGbk();
    void printerCommandsOnlyTheReceiptsOwn_data();
    void printerCommandsOnlyTheReceiptsOwn();
    void longLinesBreakBetweenCharacters_data();
    void longLinesBreakBetweenCharacters();
    void unwritablePortIsSilent_data();
    void unwritablePortIsSilent();
    void portNames_data();
    void portNames();
    void receiptChoice_data();
    void receiptChoice();
    void settingsDefaultsWithoutFile();
    void purchaseReportLayout();
    void returnReportLayout();
    void reportTotalAddsAsShown();
    void redemptionReportLayout();
    void emptyBasketReport();
    void reportBandsGrowAndBreakPages();
    void reportRendersToPdf();
    void reportFailureShowsErrorAndReturns();
    void previewShowsEveryActionAndPrintsOnTheReceiptsPage();
};

void TestReceipts::portReceiptMatchesFixture_data()
{
    // kind is stored as an int column and cast back to ReceiptKind in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QString>("file");
    // The total 31.6635 and points 3.17 are passed as text and printed verbatim; 31.6635 is 18.9
    // plus 12.7635, the same basket purchaseReportLayout stores.
    QTest::newRow("purchase, two basket lines")
        << int(ReceiptKind::Purchase)
        << PurchaseBodyLines({QStringLiteral("洗发水"), QStringLiteral("毛巾")}, QStringLiteral("31.6635"),
                             QStringLiteral("3.17"))
        << "purchase_two_lines.prn";
    // An empty basket still prints a total and points.
    QTest::newRow("purchase, empty basket")
        << int(ReceiptKind::Purchase) << PurchaseBodyLines({}, QStringLiteral("50"), QStringLiteral("5"))
        << "purchase_empty_basket.prn";
    QTest::newRow("return")
        << int(ReceiptKind::Return)
        << ReturnBodyLines({QStringLiteral("毛巾")}, QStringLiteral("9.5"), QStringLiteral("0.95"))
        << "return.prn";
    QTest::newRow("redemption")
        << int(ReceiptKind::Redemption)
        << RedemptionBodyLines(QStringLiteral("100"), QStringLiteral("保温杯"), QStringLiteral("0"))
        << "redemption.prn";
}

void TestReceipts::portReceiptMatchesFixture()
{
    QFETCH(int, kind);
    QFETCH(QStringList, body);
    QFETCH(QString, file);
    Fixture fx;
    addMember(fx);
    TransactionReceipt r;
    r.kind = ReceiptKind(kind);
    r.journalNumber = QStringLiteral("0000000001");
    r.cardNumber = QStringLiteral("8001");
    r.memberName = QStringLiteral("张三");
    r.bodyLines = body;
    const ReceiptSettings settings = portSettings(fx);
    // A port holding an older receipt is overwritten, not appended to.
    QFile old(settings.port);
    // 500 filler bytes: if the receipt were appended or only partly overwrote the file, the exact
    // comparison below would fail.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(500, 'x'));
    old.close();

    CapturedPreviews previews;
    PrintTransactionReceipt(settings, r);
    const QByteArray expected = fixture(file);
    QVERIFY(!expected.isEmpty());
    // An exact byte match, so any change in spacing, encoding or printer commands needs the .prn
    // fixture changed with it.
    QCOMPARE(ReadFileBytes(settings.port), expected);
    // The port route shows no preview and no message, even on success.
    QVERIFY(previews.titles.isEmpty());
    QVERIFY(fx.dialogs.messages.isEmpty());
}

void TestReceipts::testReceiptMatchesFixture()
{
    // The test receipt reads its own settings from the ini, written GBK-encoded with CRLF line
    // ends as the program's file would be.
    Fixture fx;
    const QString port = fx.file(QStringLiteral("test.prn"));
    // Off and ordinary printer: the test receipt goes to the port all the same.
    fx.writeIni(Gbk::encode(QStringLiteral("[程序参数]\r\n打印端口=%1\r\n店铺名称=青禾岭便利店\r\n"
                                           "小票尾=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\r\n"
                                           "打印小票=0\r\n打印机=1\r\n")
                                .arg(port)));
    // PrintTestReceipt reports success with true.
    QVERIFY(PrintTestReceipt());
    QCOMPARE(ReadFileBytes(port), fixture(QStringLiteral("test_receipt.prn")));
}

void TestReceipts::centredShopName_data()
{
    // The expected prefix is max(0, (32 - GBK byte length) / 2) blanks with integer division: 30
    // bytes give 1, 31 or more give 0, an empty name gives 16.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("blanks");
    QTest::newRow("31 ASCII") << QString(31, QLatin1Char('A')) << 0;
    QTest::newRow("30 ASCII") << QString(30, QLatin1Char('A')) << 1;
    QTest::newRow("empty") << QString() << 16;
    QTest::newRow("32 ASCII") << QString(32, QLatin1Char('A')) << 0;
    QTest::newRow("40 ASCII") << QString(40, QLatin1Char('A')) << 0;
    // U+5E97 is a double-byte character in GBK, so 15 of them count as 30 columns, not 15.
    QTest::newRow("15 Chinese, 30 bytes") << QString(15, QChar(0x5E97)) << 1;
    QTest::newRow("15 Chinese and a letter, 31 bytes") << QString(15, QChar(0x5E97)) + QLatin1Char('A') << 0;
    QTest::newRow("16 Chinese, 32 bytes") << QString(16, QChar(0x5E97)) << 0;
    QTest::newRow("6 Chinese") << QStringLiteral("青禾岭便利店") << 10;
    // "ABC" leaves 29 free columns; 29 / 2 gives 14 blanks, and the odd column stays on the right.
    QTest::newRow("odd free space") << QStringLiteral("ABC") << 14;
}

void TestReceipts::centredShopName()
{
    QFETCH(QString, name);
    QFETCH(int, blanks);
    // Only leading blanks are added; nothing pads the name on the right.
    QCOMPARE(CenteredShopName(name), QString(blanks, QLatin1Char(' ')) + name);
}

void TestReceipts::wrapFooter_data()
{
    // width counts GBK bytes. A line breaks after the last blank that fits, else at the width, and
    // never inside a double-byte character; an empty footer gives no lines at all.
    QTest::addColumn<QString>("footer");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");
    const QString forty = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd");
    QTest::newRow("40 ASCII, no blank") << forty << 31 << QStringList{forty.left(31), forty.mid(31)};
    QTest::newRow("40 ASCII at the test width") << forty << 27 << QStringList{forty.left(27), forty.mid(27)};
    QTest::newRow("empty") << QString() << 31 << QStringList();
    QTest::newRow("short") << QStringLiteral("欢迎您再次光临！") << 31 << QStringList{QStringLiteral("欢迎您再次光临！")};
    QTest::newRow("exactly 31") << QString(31, QLatin1Char('x')) << 31 << QStringList{QString(31, QLatin1Char('x'))};
    // "aaaa " repeated six times fills 30 columns with the blank kept at the end of the first
    // line; adding "gggg" would reach 34.
    QTest::newRow("after the last blank that fits")
        << QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg hhhh") << 31
        << QStringList{QStringLiteral("aaaa bbbb cccc dddd eeee ffff "), QStringLiteral("gggg hhhh")};
    // The blank sits in column 32, past the limit, so the break is hard at 31 and the second line
    // starts with the blank.
    QTest::newRow("blank just past the limit")
        << QString(31, QLatin1Char('a')) + QStringLiteral(" b") << 31
        << QStringList{QString(31, QLatin1Char('a')), QStringLiteral(" b")};
    // 15 Chinese characters fill 30 columns; the 16th would straddle the limit.
    QTest::newRow("double-byte at the boundary") << QString(15, QChar(0x4E2D)) + QStringLiteral("文字") << 31
                                                 << QStringList{QString(15, QChar(0x4E2D)), QStringLiteral("文字")};
    // "a" plus 15 characters is exactly 31 columns, so the 16th character starts the next line.
    QTest::newRow("double-byte after an odd column") << QStringLiteral("a") + QString(16, QChar(0x4E2D)) << 31
                                                     << QStringList{QStringLiteral("a") + QString(15, QChar(0x4E2D)),
                                                                    QString(1, QChar(0x4E2D))};
    // At width 5 the only blank that fits is the first, giving " "; then "bcde" takes 4 columns
    // and 中 would need 6, so it moves on.
    QTest::newRow("blank first, then a double-byte overflow")
        << QStringLiteral(" bcde中") << 5 << QStringList{QStringLiteral(" "), QStringLiteral("bcde"), QStringLiteral("中")};
    QTest::newRow("Chinese with a blank")
        << QStringLiteral("谢谢惠顾，欢迎您再次光临！ 本店地址：河东路8号") << 31
        << QStringList{QStringLiteral("谢谢惠顾，欢迎您再次光临！ "), QStringLiteral("本店地址：河东路8号")};
    // 70 columns break as 31 + 31 + 8.
    QTest::newRow("three lines") << QString(70, QLatin1Char('z')) << 31
                                 << QStringList{QString(31, QLatin1Char('z')), QString(31, QLatin1Char('z')),
                                                QString(8, QLatin1Char('z'))};
}

void TestReceipts::wrapFooter()
{
    QFETCH(QString, footer);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    const QStringList wrapped = WrapFooter(footer, width);
    QCOMPARE(wrapped, lines);
    // Beyond matching the rows, no wrapped line may exceed the width in GBK bytes.
    for (const QString &line : wrapped)
        QVERIFY(Gbk::byteLength(line) <= width);
}

// Characters GBK cannot encode must come out as a single "?" in every field: shop name, member
// name, gift and footer.
void TestReceipts::charactersOutsideGbk()
{
    Fixture fx;
    // The database name also holds the emoji, so the name is replaced whichever source the receipt
    // reads it from.
    fx.exec(QStringLiteral("insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values ('8001', '李😀', 7)"));
    ReceiptSettings s = portSettings(fx);
    s.shopName = QStringLiteral("😀店");
    s.footer = QString(30, QLatin1Char('f')) + QStringLiteral("😀g");
    TransactionReceipt r;
    r.cardNumber = QStringLiteral("8001");
    r.memberName = QStringLiteral("李😀");
    // The gift name is a character outside GBK.
    r.bodyLines = RedemptionBodyLines(QStringLiteral("1"), QStringLiteral("ﷺ"), QStringLiteral("0"));
    r.kind = ReceiptKind::Redemption;
    PrintTransactionReceipt(s, r);
    // Lines are split on LF only, so each keeps its trailing CR, as the expected values show.
    const QList<QByteArray> lines = ReadFileBytes(s.port).split('\n');
    const QByteArray shop = Gbk::encode(QStringLiteral("?店"));
    // "?店" is three bytes: (32 - 3) / 2 = 14 blanks.
    QCOMPARE(lines.at(1), QByteArray(14, ' ') + shop + '\r');
    QCOMPARE(lines.at(4), Gbk::encode(QStringLiteral("会员姓名： 李?")) + '\r');
    QCOMPARE(lines.at(6), Gbk::encode(QStringLiteral("兑换礼品： ?")) + '\r');
    // The replacement takes one column, so 30 + "?" fits and "g" moves on.
    QCOMPARE(lines.at(13), QByteArray(30, 'f') + "?\r");
    QCOMPARE(lines.at(14), QByteArray("g\r"));
}

void TestReceipts::printerCommandsOnlyTheReceiptsOwn_data()
{
    // One row per receipt field that takes outside text.
    QTest::addColumn<QString>("field");
    for (const char *field : {"shop", "card", "name", "body", "operator", "footer"})
        QTest::newRow(field) << QString::fromLatin1(field);
}

void TestReceipts::printerCommandsOnlyTheReceiptsOwn()
{
    QFETCH(QString, field);
    // Builds a purchase receipt with the given text in the field named by the row and ordinary
    // values everywhere else.
    const auto receipt = [&field](const QString &text) {
        PortReceipt r;
        r.shopName = field == QLatin1String("shop") ? text : QStringLiteral("小店");
        r.titleLine = PortTitleLine(ReceiptKind::Purchase);
        r.cardNumber = field == QLatin1String("card") ? text : QStringLiteral("8001");
        r.memberName = field == QLatin1String("name") ? text : QStringLiteral("张三");
        r.bodyLines = PurchaseBodyLines({field == QLatin1String("body") ? text : QStringLiteral("毛巾")},
                                        QStringLiteral("10"), QStringLiteral("1"));
        r.points = QStringLiteral("5");
        r.dateTime = QStringLiteral("2026-03-14   10:30:15");
        r.operatorCode = field == QLatin1String("operator") ? text : QStringLiteral("0001");
        r.footer = field == QLatin1String("footer") ? text : QStringLiteral("欢迎");
        return r;
    };
    // ESC @ resets the printer, GS V cuts the paper, ESC p opens the cash drawer.
    const QString hostile = QStringLiteral("张\x1B@三\x1DV1\x1Bp\x01\x19\r\n\t\x7F\u0085");
    // The same text with letters of the same width: the receipt a clean name gives.
    QString clean = hostile;
    // Each C0 or C1 character is replaced by 'x', which printerControls does not record.
    for (QChar &c : clean)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = QLatin1Char('x');
    const QByteArray printed = PortReceiptBytes(receipt(hostile));
    // Both receipts must yield the same command and control sequence, so nothing in the field
    // adds, removes or reorders a byte the printer acts on.
    QCOMPARE(printerControls(printed), printerControls(PortReceiptBytes(receipt(clean))));
    // The receipt's own commands stay: the paper feed ESC J 140 and the closing LF.
    QVERIFY(printed.endsWith(QByteArray("\x0B\x1B\x4A\x8C\r\n\n\r\n", 9)));
    // Exactly one paper feed command in the whole receipt.
    QCOMPARE(printerControls(printed).count(QByteArray("\x1B\x4A")), 1);
    // ESC and GS come out as blanks, so the visible letters between them stay in place.
    QVERIFY(printed.contains(Gbk::encode(QStringLiteral("张 @三 V1 p"))));

    // Only the shop name and footer reach the test receipt, so only those rows check
    // TestReceiptBytes as well; the other argument stays empty.
    if (field == QLatin1String("shop") || field == QLatin1String("footer")) {
        const QByteArray test = TestReceiptBytes(field == QLatin1String("shop") ? hostile : QString(),
                                                 field == QLatin1String("footer") ? hostile : QString());
        const QByteArray plain = TestReceiptBytes(field == QLatin1String("shop") ? clean : QString(),
                                                  field == QLatin1String("footer") ? clean : QString());
        QCOMPARE(printerControls(test), printerControls(plain));
    }
}

void TestReceipts::longLinesBreakBetweenCharacters_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<int>("lines");
    // "所购商品： " takes 11 columns; a double-byte character never starts at column 32.
    QTest::newRow("20 Chinese") << QString(20, QChar(0x6BDB)) << 2;
    // "A" brings the label to 12 columns, leaving exactly 20 for 10 characters; the other 10 fill
    // line two.
    QTest::newRow("a letter first") << QStringLiteral("A") + QString(20, QChar(0x5DFE)) << 2;
    QTest::newRow("mixed, three lines") << QStringLiteral("特大号加厚纯棉毛巾ABC-1234567890洗发水护发素套装礼盒特惠装") << 3;
    // 11 + 21 = 32 columns fills the line exactly; 22 letters push one onto a second line.
    QTest::newRow("fits exactly") << QString(21, QLatin1Char('a')) << 1;
    QTest::newRow("one column over") << QString(22, QLatin1Char('a')) << 2;
}

void TestReceipts::longLinesBreakBetweenCharacters()
{
    QFETCH(QString, product);
    QFETCH(int, lines);
    PortReceipt r;
    r.titleLine = PortTitleLine(ReceiptKind::Purchase);
    r.bodyLines = PurchaseBodyLines({product}, QStringLiteral("10"), QStringLiteral("1"));
    QStringList decoded;
    // Taken by value so the CR can be chopped in place.
    for (QByteArray line : PortReceiptBytes(r).split('\n')) {
        // The VT at the start of a line begins the closing paper feed, where the text lines end.
        if (line.startsWith('\x0B'))
            break; // the paper feed
        line.chop(1); // CR
        QVERIFY2(line.size() <= ReceiptPaperColumns, line.constData());
        // Every printed line decodes on its own: no character is split across two lines.
        QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
        decoded << gbk.decode(line);
        QVERIFY(!gbk.hasError());
        QVERIFY(!decoded.last().contains(QChar::ReplacementCharacter));
    }
    const QString label = QStringLiteral("所购商品： ");
    const qsizetype from = decoded.indexOf(QRegularExpression(QStringLiteral("所购商品.*")));
    const qsizetype to = decoded.indexOf(QRegularExpression(QStringLiteral("消费金额.*")));
    // from must be past the first line, since the shop name and title lines come before the
    // basket.
    QVERIFY(from > 0 && to > from);
    QCOMPARE(to - from, lines);
    // Joining the lines between the labels must give back label and product unchanged, so breaking
    // a line adds or drops no characters.
    QCOMPARE(decoded.mid(from, to - from).join(QString()), label + product);
}

void TestReceipts::unwritablePortIsSilent_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << QStringLiteral("   ");
    // A relative name resolves under the fixture's base (see portNames), where a folder named
    // backup exists.
    QTest::newRow("folder") << QStringLiteral("backup");
    QTest::newRow("missing folder") << QStringLiteral("/nonexistent/printer/lp0");
    // lpt4 maps to /dev/lp3, as portNames shows.
    QTest::newRow("no parallel port") << QStringLiteral("lpt4");
}

void TestReceipts::unwritablePortIsSilent()
{
    QFETCH(QString, port);
    // On a machine where /dev/lp3 exists, the port would be writable and the row would not test
    // anything.
    if (port == QLatin1String("lpt4") && QFileInfo::exists(QStringLiteral("/dev/lp3")))
        QSKIP("this machine has a fourth parallel port");
    Fixture fx;
    addMember(fx);
    ReceiptSettings s = portSettings(fx);
    s.port = port;
    TransactionReceipt r;
    r.cardNumber = QStringLiteral("8001");
    // A port that cannot be written must neither throw out of PrintTransactionReceipt nor show a
    // message.
    try {
        PrintTransactionReceipt(s, r);
    } catch (...) {
        QFAIL("a receipt failure escaped");
    }
    // The direct port call reports the failure by returning false.
    QVERIFY(!PrintPortReceipt(port, s.shopName, PortTitleLine(ReceiptKind::Purchase), {}, r.cardNumber,
                              QString(), QStringLiteral("0001"), s.footer));
    QVERIFY(fx.dialogs.messages.isEmpty());
    // The folder used as a port must still be a folder afterwards.
    QVERIFY(QFileInfo(fx.file(QStringLiteral("backup"))).isDir());
    if (port == QLatin1String("lpt4"))
        QVERIFY(!QFileInfo::exists(QStringLiteral("/dev/lp3")));
}

void TestReceipts::portNames_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path");
    // lpt1 to lpt4 map to /dev/lp0 to /dev/lp3, case-insensitively; absolute paths pass unchanged.
    QTest::newRow("lpt1") << "lpt1" << "/dev/lp0";
    QTest::newRow("lpt2") << "lpt2" << "/dev/lp1";
    QTest::newRow("lpt3") << "lpt3" << "/dev/lp2";
    QTest::newRow("lpt4") << "lpt4" << "/dev/lp3";
    QTest::newRow("upper case") << "LPT2" << "/dev/lp1";
    QTest::newRow("usb") << "/dev/usb/lp0" << "/dev/usb/lp0";
    // lpt5 and relative names become files under the fixture's base folder; an empty name stays
    // empty.
    QTest::newRow("lpt5 is a file name") << "lpt5" << "BASE/lpt5";
    QTest::newRow("relative file") << "out/receipt.txt" << "BASE/out/receipt.txt";
    QTest::newRow("empty") << "" << "";
}

void TestReceipts::portNames()
{
    QFETCH(QString, port);
    QFETCH(QString, path);
    Fixture fx(false);
    // BASE in the expected path stands for fx.base() and is replaced here.
    path.replace(QStringLiteral("BASE"), fx.base());
    // Both sides go through cleanPath, so redundant separators or "." segments do not affect the
    // comparison.
    QCOMPARE(QDir::cleanPath(PortDevicePath(port)), QDir::cleanPath(path));
}

void TestReceipts::receiptChoice_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("route");
    // Without the file nothing prints. With printing on, only printer 1 gives the report route; 0
    // and 2 give the port. A missing printer key falls back to "1", and -1 counts as on.
    QTest::newRow("no file") << QString() << int(ReceiptRoute::None);
    QTest::newRow("off, POS") << QStringLiteral("[程序参数]\r\n打印小票=0\r\n打印机=0\r\n") << int(ReceiptRoute::None);
    QTest::newRow("off, ordinary") << QStringLiteral("[程序参数]\r\n打印小票=0\r\n打印机=1\r\n") << int(ReceiptRoute::None);
    QTest::newRow("on, POS") << QStringLiteral("[程序参数]\r\n打印小票=1\r\n打印机=0\r\n") << int(ReceiptRoute::Port);
    QTest::newRow("on, ordinary") << QStringLiteral("[程序参数]\r\n打印小票=1\r\n打印机=1\r\n") << int(ReceiptRoute::Report);
    QTest::newRow("on, printer missing") << QStringLiteral("[程序参数]\r\n打印小票=1\r\n") << int(ReceiptRoute::Report);
    QTest::newRow("on, other printer") << QStringLiteral("[程序参数]\r\n打印小票=-1\r\n打印机=2\r\n") << int(ReceiptRoute::Port);
}

void TestReceipts::receiptChoice()
{
    QFETCH(QString, ini);
    QFETCH(int, route);
    Fixture fx;
    addMember(fx);
    addTransaction(fx, QStringLiteral("0000000001"), 5, QStringLiteral("购物消费"), {});
    const QString port = fx.file(QStringLiteral("port.prn"));
    // The port key is appended to the same section; the "no file" row writes no ini at all.
    if (!ini.isEmpty())
        fx.writeIni(Gbk::encode(ini + QStringLiteral("打印端口=") + port + QStringLiteral("\r\n")));
    const ReceiptSettings settings = ReceiptSettings::read();
    QCOMPARE(int(ChooseReceipt(settings)), route);

    CapturedPreviews previews;
    TransactionReceipt r;
    r.journalNumber = QStringLiteral("0000000001");
    r.cardNumber = QStringLiteral("8001");
    PrintTransactionReceipt(settings, r);
    // The route is checked by its effect too: a port file appears only on the port route, and a
    // preview opens only on the report route.
    QCOMPARE(QFileInfo::exists(port), route == int(ReceiptRoute::Port));
    QCOMPARE(previews.titles.size(), route == int(ReceiptRoute::Report) ? 1 : 0);
}

void TestReceipts::settingsDefaultsWithoutFile()
{
    Fixture fx;
    const ReceiptSettings s = ReceiptSettings::read();
    // Defaults with no ini: printing off, printer "1", every text empty.
    QCOMPARE(s.print, false);
    QCOMPARE(s.printer, QStringLiteral("1"));
    QCOMPARE(s.port, QString());
    QCOMPARE(s.shopName, QString());
    QCOMPARE(s.footer, QString());
}

void TestReceipts::purchaseReportLayout()
{
    Fixture fx;
    addMember(fx, 128.67);
    // The shop and footer come from the 小票 table; the footer holds a newline, which makes its item
    // 19.6 mm high.
    fx.exec(QStringLiteral("update 小票 set 店铺 = ?, 票尾 = ?"),
            {QStringLiteral("青禾岭便利店"), QStringLiteral("谢谢惠顾\n欢迎再来")});
    addTransaction(fx, QStringLiteral("0000000007"), 3.17, QStringLiteral("购物消费"),
                   {{QStringLiteral("洗发水"), 1.0, 18.9}, {QStringLiteral("毛巾"), 2.0, 12.7635}});
    // Another transaction's rows stay off this receipt.
    addTransaction(fx, QStringLiteral("0000000008"), 1, QStringLiteral("购物消费"), {{QStringLiteral("牙刷"), 1.0, 5.0}});

    CapturedPreviews previews;
    TransactionReceipt r;
    r.kind = ReceiptKind::Purchase;
    r.journalNumber = QStringLiteral("0000000007");
    r.cardNumber = QStringLiteral("8001");
    ReceiptSettings s;
    s.print = true;
    // With printing on and the other settings left default, the receipt goes to the report route
    // and opens exactly one preview.
    PrintTransactionReceipt(s, r);
    QCOMPARE(previews.titles, QStringList{ReportPreviewTitle});

    // The layout is prepared again directly so its items can be inspected.
    const PreparedReport report = PrepareReportReceipt(PurchaseReportLayout(), r.cardNumber, r.journalNumber);
    // A 120 × 1000 mm page with a 5 mm margin; item positions are inside the margins, so the
    // usable area is 110 × 990 mm.
    QCOMPARE(report.pageSize, QSizeF(120, 1000));
    QCOMPARE(report.margin, 5.0);
    QCOMPARE(report.pageCount, 1);
    struct Expect
    {
        QString text;
        double left, width, top;
        QString family;
        int pixels;
    };
    const QList<Expect> expected{
        {QStringLiteral("欢迎光临"), 22.2, 21.2, 1.1, QStringLiteral("华文新魏"), 19},
        {QStringLiteral("青禾岭便利店"), 43.4, 45.5, 1.1, QStringLiteral("华文新魏"), 19},
        {QStringLiteral("增加积分"), 26.5, 18.0, 15.3, QStringLiteral("宋体"), 16},
        {QStringLiteral("经手人："), 65.6, 12.7, 15.3, QStringLiteral("宋体"), 13},
        {QStringLiteral("0001"), 79.4, 22.2, 15.3, QStringLiteral("宋体"), 13},
        {QStringLiteral("卡号："), 6.4, 10.6, 21.3, QStringLiteral("宋体"), 13},
        {QStringLiteral("8001"), 16.9, 39.2, 21.3, QStringLiteral("宋体"), 13},
        {QStringLiteral("姓名："), 56.1, 9.5, 21.3, QStringLiteral("宋体"), 13},
        {QStringLiteral("张三"), 65.6, 36.0, 21.3, QStringLiteral("宋体"), 13},
        {QStringLiteral("序号"), 6.4, 9.5, 26.8, QStringLiteral("宋体"), 13},
        {QStringLiteral("商品名"), 15.9, 31.8, 26.8, QStringLiteral("宋体"), 13},
        {QStringLiteral("数量"), 47.6, 25.4, 26.8, QStringLiteral("宋体"), 13},
        {QStringLiteral("消费金额"), 73.0, 28.6, 26.8, QStringLiteral("宋体"), 13},
        {QStringLiteral("洗发水"), 15.9, 31.8, 32.3, QStringLiteral("宋体"), 13},
        {QStringLiteral("18.9"), 73.0, 28.6, 32.3, QStringLiteral("宋体"), 13},
        {QStringLiteral("毛巾"), 15.9, 31.8, 37.1, QStringLiteral("宋体"), 13},
        {QStringLiteral("12.7635"), 73.0, 28.6, 37.1, QStringLiteral("宋体"), 13},
        {QStringLiteral("合计金额："), 7.4, 16.9, 71.9, QStringLiteral("宋体"), 13},
        {QStringLiteral("31.6635"), 25.4, 25.4, 71.9, QStringLiteral("宋体"), 13},
        {QStringLiteral("增加积分："), 55.0, 15.9, 71.9, QStringLiteral("宋体"), 13},
        {QStringLiteral("3.17"), 72.0, 28.6, 71.9, QStringLiteral("宋体"), 13},
        {QStringLiteral("现有积分："), 7.4, 15.9, 77.9, QStringLiteral("宋体"), 13},
        {QStringLiteral("128.67"), 24.3, 21.2, 77.9, QStringLiteral("宋体"), 13},
        {QStringLiteral("日期："), 47.6, 9.5, 77.9, QStringLiteral("宋体"), 13},
        {QStringLiteral("2026-03-14 10:30:15"), 58.2, 43.4, 77.9, QStringLiteral("宋体"), 13},
        {QStringLiteral("谢谢惠顾\n欢迎再来"), 7.4, 95.3, 83.9, QStringLiteral("宋体"), 13},
    };
    for (const Expect &e : expected) {
        const PreparedItem *item = report.find(e.text);
        QVERIFY2(item, qPrintable(e.text));
        QVERIFY2(near(item->rect.left(), e.left) && near(item->rect.width(), e.width)
                     && near(item->rect.top(), e.top),
                 qPrintable(e.text));
        QCOMPARE(item->font.family, e.family);
        QCOMPARE(item->font.pixelSize, e.pixels);
    }
    // Line numbers of the two rows, nothing of the other transaction.
    QCOMPARE(report.find(QStringLiteral("1"))->rect.left(), 6.4);
    // Rows advance by 4.8 mm: 32.3 for the first, 37.1 for the second.
    QVERIFY(near(report.find(QStringLiteral("1"))->rect.top(), 32.3));
    QCOMPARE(report.find(QStringLiteral("1"), 1)->rect.left(), 47.6);
    QCOMPARE(report.find(QStringLiteral("2"))->rect.left(), 6.4);
    QVERIFY(near(report.find(QStringLiteral("2"))->rect.top(), 37.1));
    QCOMPARE(report.find(QStringLiteral("2"), 1)->rect.left(), 47.6);
    QVERIFY(!report.find(QStringLiteral("牙刷")));
    QCOMPARE(report.find(QStringLiteral("谢谢惠顾\n欢迎再来"))->rect.height(), 19.6);
    for (const PreparedItem &item : report.items)
        QVERIFY2(item.rect.right() <= 110.0 + 1e-9, qPrintable(item.text));
}

void TestReceipts::returnReportLayout()
{
    Fixture fx;
    addMember(fx, 10);
    // A return stores negative quantity, amount and points.
    addTransaction(fx, QStringLiteral("0000000003"), -0.95, QStringLiteral("退货"),
                   {{QStringLiteral("毛巾"), -1.0, -9.5}});
    const PreparedReport report =
        PrepareReportReceipt(ReturnReportLayout(), QStringLiteral("8001"), QStringLiteral("0000000003"));
    // The return layout swaps the heading and points label for 减少积分 at the same positions as 增加积分
    // on a purchase.
    const PreparedItem *heading = report.find(QStringLiteral("减少积分"));
    QVERIFY(heading);
    QCOMPARE(heading->rect.left(), 26.5);
    QCOMPARE(heading->font.pixelSize, 16);
    QCOMPARE(report.find(QStringLiteral("减少积分："))->rect.left(), 55.0);
    QVERIFY(!report.find(QStringLiteral("增加积分")));
    QVERIFY(!report.find(QStringLiteral("增加积分：")));
    QCOMPARE(report.find(QStringLiteral("-1"))->rect.left(), 47.6);
    QCOMPARE(report.find(QStringLiteral("-9.5"))->rect.left(), 73.0);
    // The total and the points, both negative as stored.
    QCOMPARE(report.find(QStringLiteral("-9.5"), 1)->rect.left(), 25.4);
    QCOMPARE(report.find(QStringLiteral("-0.95"))->rect.left(), 72.0);
    QCOMPARE(report.find(QStringLiteral("10"))->rect.left(), 24.3);
}

// A mixed exchange: the total must show 160.96 − 152.45 as 8.51, the sum of the amounts as
// displayed, with no stray binary digits.
void TestReceipts::reportTotalAddsAsShown()
{
    Fixture fx;
    addMember(fx, 10);
    addTransaction(fx, QStringLiteral("0000000005"), 0.85, QStringLiteral("换货"),
                   {{QStringLiteral("外套"), 1.0, 160.96}, {QStringLiteral("毛衣"), -1.0, -152.45}});
    const PreparedReport report =
        PrepareReportReceipt(ReturnReportLayout(), QStringLiteral("8001"), QStringLiteral("0000000005"));
    const PreparedItem *total = report.find(QStringLiteral("8.51"));
    QVERIFY(total);
    QCOMPARE(total->rect.left(), 25.4);
}

// The redemption layout shows the journal's gift and cash in one row and ignores consumption rows,
// even one stored under the same number.
void TestReceipts::redemptionReportLayout()
{
    Fixture fx;
    addMember(fx, 25.5);
    fx.exec(QStringLiteral("update 小票 set 店铺 = '青禾岭便利店', 票尾 = '欢迎再来'"));
    addTransaction(fx, QStringLiteral("0000000004"), -100, QStringLiteral("兑换礼品"),
                   {{QStringLiteral("不该出现"), 1.0, 1.0}});
    const PreparedReport report =
        PrepareReportReceipt(RedemptionReportLayout(), QStringLiteral("8001"), QStringLiteral("0000000004"));
    struct Expect
    {
        QString text;
        double left, width, top;
    };
    const QList<Expect> expected{
        {QStringLiteral("欢迎光临"), 22.2, 21.2, 1.1},
        {QStringLiteral("青禾岭便利店"), 43.4, 45.5, 1.1},
        {QStringLiteral("积分兑换"), 30.7, 18.0, 15.3},
        {QStringLiteral("经手人："), 69.9, 12.7, 15.3},
        {QStringLiteral("0001"), 83.6, 22.2, 15.3},
        {QStringLiteral("卡号"), 1.1, 26.5, 21.8},
        {QStringLiteral("姓名"), 27.5, 22.2, 21.8},
        {QStringLiteral("兑换积分"), 49.7, 14.8, 21.8},
        {QStringLiteral("礼品"), 64.6, 25.4, 21.8},
        {QStringLiteral("现金"), 90.0, 15.9, 21.8},
        {QStringLiteral("8001"), 1.1, 26.5, 33.9},
        {QStringLiteral("张三"), 27.5, 22.2, 33.9},
        {QStringLiteral("-100"), 49.7, 14.8, 33.9},
        {QStringLiteral("保温杯"), 64.6, 25.4, 33.9},
        {QStringLiteral("0"), 90.0, 15.9, 33.9},
        {QStringLiteral("现有积分："), 2.1, 15.9, 47.6},
        {QStringLiteral("25.5"), 19.1, 21.2, 47.6},
        {QStringLiteral("日期时间："), 42.3, 15.9, 47.6},
        {QStringLiteral("   2026-03-14 10:30:15"), 59.3, 46.6, 47.6},
        {QStringLiteral("欢迎再来"), 2.1, 103.7, 53.6},
    };
    for (const Expect &e : expected) {
        const PreparedItem *item = report.find(e.text);
        QVERIFY2(item, qPrintable(e.text));
        QVERIFY2(near(item->rect.left(), e.left) && near(item->rect.width(), e.width)
                     && near(item->rect.top(), e.top),
                 qPrintable(e.text));
    }
    QVERIFY(!report.find(QStringLiteral("不该出现")));
    QVERIFY(!report.find(QStringLiteral("序号")));
}

// With no basket rows the total shows an empty string, not zero.
void TestReceipts::emptyBasketReport()
{
    Fixture fx;
    addMember(fx);
    addTransaction(fx, QStringLiteral("0000000002"), 5, QStringLiteral("购物消费"), {});
    const PreparedReport report =
        PrepareReportReceipt(PurchaseReportLayout(), QStringLiteral("8001"), QStringLiteral("0000000002"));
    const PreparedItem *label = report.find(QStringLiteral("合计金额："));
    QVERIFY(label);
    // The total right of its label is empty, and no row lies between heading and summary.
    for (const PreparedItem &item : report.items) {
        if (near(item.rect.top(), label->rect.top()) && near(item.rect.left(), 25.4))
            QCOMPARE(item.text, QString());
        // Nothing lies between the first row position (32.3) and the summary band, which starts
        // about 71.9 with a 1 mm allowance.
        QVERIFY2(item.rect.top() < 32.3 || item.rect.top() >= 70.9, qPrintable(item.text));
    }
}

void TestReceipts::reportBandsGrowAndBreakPages()
{
    // Builds report data directly, without the database: a 消费记录 set of count rows and a 小票 set
    // holding only a footer.
    const auto dataWithRows = [](int count) {
        ReportData data;
        QList<ReportRow> rows;
        for (int i = 0; i < count; ++i)
            rows << ReportRow{{QStringLiteral("商品"), QStringLiteral("商品%1").arg(i + 1)}};
        data.sets.insert(QStringLiteral("消费记录"), rows);
        data.sets.insert(QStringLiteral("小票"), {ReportRow{{QStringLiteral("票尾"), QStringLiteral("票尾")}}});
        return data;
    };
    // Twelve rows run past the summary's own place: it follows the last row.
    PreparedReport report = PrepareReport(PurchaseReportLayout(), dataWithRows(12));
    // The last of 12 rows sits at 32.3 + 11 × 4.8 = 85.1.
    QVERIFY(near(report.find(QStringLiteral("商品12"))->rect.top(), 32.3 + 11 * 4.8));
    // The summary moves below the last row plus 1 mm, to 32.3 + 12 × 4.8 + 1.0 = 90.9, instead of
    // its usual 71.9.
    QVERIFY(near(report.find(QStringLiteral("合计金额："))->rect.top(), 32.3 + 12 * 4.8 + 1.0));
    QCOMPARE(report.pageCount, 1);

    // More rows than a metre of paper holds: a second page below a repeated page header.
    report = PrepareReport(PurchaseReportLayout(), dataWithRows(250));
    QCOMPARE(report.pageCount, 2);
    const PreparedItem *first = report.find(QStringLiteral("序号"));
    const PreparedItem *repeated = report.find(QStringLiteral("序号"), 1);
    QVERIFY(first && repeated);
    QCOMPARE(first->page, 0);
    QCOMPARE(repeated->page, 1);
    // The 欢迎光临 title appears only once, on the first page.
    QCOMPARE(report.find(QStringLiteral("欢迎光临"), 1), nullptr);
    for (const PreparedItem &item : report.items)
        QVERIFY2(item.rect.bottom() <= 990.0 + 1e-9, qPrintable(item.text));
    const PreparedItem *last = report.find(QStringLiteral("商品250"));
    QCOMPARE(last->page, 1);
    QCOMPARE(report.find(QStringLiteral("票尾"))->page, 1);
    // The footer follows the last row on the second page.
    QVERIFY(report.find(QStringLiteral("票尾"))->rect.top() > last->rect.top());
}

void TestReceipts::reportRendersToPdf()
{
    Fixture fx;
    addMember(fx);
    fx.exec(QStringLiteral("update 小票 set 店铺 = '青禾岭便利店', 票尾 = '欢迎再来'"));
    addTransaction(fx, QStringLiteral("0000000001"), 3.17, QStringLiteral("购物消费"),
                   {{QStringLiteral("洗发水"), 1.0, 18.9}});
    CapturedPreviews previews;
    // A null parent is accepted; the preview is captured rather than shown, and its painter can be
    // replayed on any printer.
    PrintReportReceipt(nullptr, PurchaseReportLayout(), QStringLiteral("8001"), QStringLiteral("0000000001"));
    QCOMPARE(previews.painters.size(), 1);

    const QString pdf = fx.file(QStringLiteral("receipt.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Replaying the painter on a fresh PDF printer must set the 120 × 1000 mm page and 5 mm margin
    // on it, as checked below.
    previews.painters.first()(&printer);
    QVERIFY(QFileInfo(pdf).size() > 1000);
    QVERIFY(ReadFileBytes(pdf).startsWith("%PDF"));
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    QVERIFY(near(paper.width(), 120) && near(paper.height(), 1000));
    QVERIFY(near(printer.pageLayout().margins(QPageLayout::Millimeter).left(), 5));
}

void TestReceipts::reportFailureShowsErrorAndReturns()
{
    Fixture fx;
    // After fx.dm.close() the receipt cannot be prepared, and the failure must turn into exactly
    // one error message box captioned with the application title.
    fx.dm.close();
    CapturedPreviews previews;
    TransactionReceipt r;
    r.cardNumber = QStringLiteral("8001");
    ReceiptSettings s;
    s.print = true;
    try {
        PrintTransactionReceipt(s, r);
    } catch (...) {
        QFAIL("the error escaped to the window");
    }
    QCOMPARE(fx.dialogs.messages.size(), 1);
    QCOMPARE(fx.dialogs.messages.first().caption, AppTexts::ApplicationTitle);
    QCOMPARE(fx.dialogs.messages.first().icon, MsgIcon::Error);
    QVERIFY(previews.titles.isEmpty());
}

// The real preview, as the operator gets it after a purchase: every tool of its tool bar in
// sight on a 1024 by 768 screen, the job named after the receipt, and the print dialog (which
// proposes the printer's own paper when accepted) leaving the 120 mm page in place.
void TestReceipts::previewShowsEveryActionAndPrintsOnTheReceiptsPage()
{
    Fixture fx;
    addMember(fx);
    addTransaction(fx, QStringLiteral("0000000007"), 3.17, QStringLiteral("购物消费"),
                   {{QStringLiteral("洗发水"), 1.0, 18.9}});
    QSize dialogSize;
    QStringList hiddenActions;
    bool extensionShown = true;
    QString jobName, printTitle;
    QSizeF previewPage, printedPage;
    // A zero timer fires once PrintReportReceipt has entered the preview's modal loop, so the real
    // dialog can be inspected while it is open.
    QTimer::singleShot(0, [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        // If another widget is modal, nothing is recorded and dialogSize stays invalid, which
        // fails the check below.
        if (!preview)
            return;
        dialogSize = preview->size();
        auto *bar = preview->findChild<QToolBar *>();
        // An action counts as hidden when it has no widget, its widget is invisible, or the widget
        // is not wholly inside the tool bar.
        for (QAction *action : bar->actions()) {
            QWidget *tool = bar->widgetForAction(action);
            if (!action->isSeparator()
                && (!tool || !tool->isVisible() || !bar->rect().contains(tool->geometry())))
                hiddenActions << action->text();
        }
        // extensionShown starts true, so a tool bar without its overflow button also fails the
        // check below.
        if (auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
            extensionShown = extension->isVisible();
        QPrinter *printer = preview->printer();
        jobName = printer->docName();
        previewPage = printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
        // What the preview's print button opens on a printer of the system.
        auto *printDialog = new QPrintDialog(printer, preview);
        // Accepting on the next turn of the loop lets exec return without user input.
        QTimer::singleShot(0, printDialog, &QDialog::accept);
        printDialog->exec();
        printTitle = printDialog->windowTitle();
        printedPage = printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
        // Rejecting the preview ends the modal loop so PrintReportReceipt returns.
        preview->reject();
    });
    PrintReportReceipt(nullptr, PurchaseReportLayout(), QStringLiteral("8001"), QStringLiteral("0000000007"));

    QVERIFY(dialogSize.isValid());
    QVERIFY(dialogSize.width() <= 1024 && dialogSize.height() <= 768);
    QCOMPARE(hiddenActions, QStringList());
    QVERIFY(!extensionShown);
    // The job name is the receipt heading followed by the journal number.
    QCOMPARE(jobName, QStringLiteral("增加积分小票 0000000007"));
    QCOMPARE(printTitle, QStringLiteral("打印"));
    QVERIFY(near(previewPage.width(), 120) && near(previewPage.height(), 1000));
    // Accepting the print dialog must leave the 120 × 1000 mm page in place; on failure the
    // message gives the size it changed to.
    QVERIFY2(near(printedPage.width(), 120) && near(printedPage.height(), 1000),
             qPrintable(QStringLiteral("%1 x %2 mm").arg(printedPage.width()).arg(printedPage.height())));
}

// The moc include after it is needed because TestReceipts declares Q_OBJECT in this .cpp file.
HYJF_TEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
