/*
 * Drives the member-import window (Tdaoruhuiyuan) end to end with Qt Test. Each case writes a file
 * into the fixture's folder and calls openFile. openFile fills a preview table with a state,
 * result and reason for each file line, and importButtonClick then writes accepted rows to 会员卡信息
 * and 流水记录. Importing owns a Fixture and a fresh window, seeds two card categories, and reads back
 * preview rows and stored members. ledgerBreaks checks that each member's points equal the sum of
 * their journal rows. The cases cover row and file verdicts, encodings, separators, exact text,
 * xlsx workbooks, opening points, updates, cancel, concurrent changes, export round trips, the
 * template and a large file.
 */
#include "common/clock.h"
#include "common/gbk.h"
#include "common/session.h"
#include "data/sql.h"
#include "members/daoruhuiyuanfrm.h"
#include "members/memberimport.h"
#include "members/quanbuhuiyuanfrm.h"
#include "members/xiugaifrm.h"
#include "members/memberform.h"
#include "records/exportgrid.h"
#include "records/recordgrid.h"
#include "records/tablefile.h"
#include "support/fixture.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTimer>

#include <xlsxwriter.h>

#include <memory>

namespace {

// Ten titles that the one-line test rows fill by position, so a row with fewer or more fields is
// measured against these ten.
const QString Header = QStringLiteral("会员卡号,会员姓名,性别,身份证号,卡类别,固定电话,手机号码,地址,起用日期,积分");

// Per-case setup: fx is declared before window, so the fixture and its database exist before the
// categories are inserted and the window opens, and the window is destroyed before the fixture.
struct Importing
{
    Importing()
    {
        // Two categories are seeded before the window opens, so its category box lists them;
        // menuOpensTheWindow expects a count of 2 with 普通卡 selected.
        fx.exec("insert into 卡类别 (卡类别, 折扣, 积分比例, 自动变卡下限, 允许兑换礼品, 允许返现金) values "
                "('普通卡', 100, 10, 0, 1, 0), ('金卡', 90, 5, 1000, 1, 1)");
        open();
    }
    // Replaces any earlier window with a new one; reassigning the unique_ptr destroys the old
    // window.
    void open()
    {
        window = std::make_unique<Tdaoruhuiyuan>();
        window->show();
    }
    // Writes the bytes to a named file in the fixture's folder and returns its path; a failed open
    // or a short write stops the whole run with qFatal rather than letting a case read a partial
    // file.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = fx.file(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // A UTF-8 CSV file of the lines, CR LF between them.
    QString csv(const QStringList &lines, const QString &name = QStringLiteral("members.csv")) const
    {
        // A CR LF also follows the last line, so {"h", "r"} becomes "h\r\nr\r\n" and the last row
        // ends like the others.
        return write(name, lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    }
    // Opens the CSV and, if openFile refuses it, prints the window's verdict text so a failing
    // QVERIFY shows why.
    bool load(const QStringList &lines)
    {
        const bool loaded = window->openFile(csv(lines));
        if (!loaded)
            qWarning("%s", qPrintable(window->verdictLabel()->text()));
        return loaded;
    }
    // The preview's row of a line: state, result, reason, card.
    QStringList previewRow(qint64 line) const
    {
        QSqlQuery q = Sql::exec(QStringLiteral("select 状态, 结果, 原因, 会员卡号 from \"%1\" where 文件行号 = ?")
                                    .arg(window->previewTable()),
                                {line});
        // A line with no preview row gives an empty list, so value(n) on it yields empty strings
        // instead of failing.
        if (!q.next())
            return {};
        return {Sql::text(q.value(0)), Sql::text(q.value(1)), Sql::text(q.value(2)), Sql::text(q.value(3))};
    }
    QVariant member(const QString &card, const QString &column) const
    {
        // The column name is pasted into the SQL text, so only column names written in these tests
        // go here; the card is a bound value, and databaseChangedSincePreview relies on a missing
        // member reading as an invalid value.
        return Sql::scalar(QStringLiteral("select %1 from 会员卡信息 where 会员卡号 = ?").arg(column), {card});
    }
    // Row counts of the member table and the points journal, read through the fixture.
    int members() { return fx.count("会员卡信息"); }
    int journal() { return fx.count("流水记录"); }

    Fixture fx;
    std::unique_ptr<Tdaoruhuiyuan> window;
};

// Members whose points differ from the sum of their journal rows.
int ledgerBreaks()
{
    // Compares each member's 积分 with the sum of that card's 增减积分 rows, treating null as 0 on both
    // sides, and counts any gap over 0.001. For example, 41 points with one journal row of 41
    // gives no break, but an imported member with 10 points and no opening row gives one.
    return Sql::scalar("select count(*) from 会员卡信息 m where abs(coalesce(m.积分, 0) - coalesce("
                       "(select sum(j.增减积分) from 流水记录 j where j.会员卡号 = m.会员卡号), 0)) > 0.001")
        .toInt();
}

} // namespace

// Qt Test runs each private slot as a case; a slot ending in _data supplies rows for the slot of
// the same name without the suffix, which then runs once per row.
class TestMemberImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menuOpensTheWindow();
    void rowVerdicts_data();
    void rowVerdicts();
    void fileVerdicts_data();
    void fileVerdicts();
    void encodings_data();
    void encodings();
    void separators_data();
    void separators();
    void textKeptExactly();
    void workbookOfAnotherProgram();
    void openingPointsKeepTheLedger();
    void storedMembersSkippedOrUpdated();
    void birthdays();
    void cancelLeavesNothing();
    void databaseChangedSincePreview();
    void exportsReadBack_data();
    void exportsReadBack();
    void templateHasTheTitles();
    void largeFileKeepsTheWindowAlive();
};

// The new window has its title, reports (0, 0) from childPosition, and has import and export off
// until a file is previewed. Skip rather than update is chosen for stored members, and both seeded
// categories are listed with 普通卡 selected.
void TestMemberImport::menuOpensTheWindow()
{
    Importing im;
    QCOMPARE(im.window->windowTitle(), QString("导入会员资料"));
    QCOMPARE(im.window->childPosition(), QPoint(0, 0));
    QVERIFY(!im.window->importButton()->isEnabled());
    QVERIFY(!im.window->exportButton()->isEnabled());
    QVERIFY(im.window->skipButton()->isChecked());
    QCOMPARE(im.window->categoryBox()->count(), 2);
    QCOMPARE(im.window->categoryBox()->currentText(), QString("普通卡"));
}

void TestMemberImport::rowVerdicts_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("reason");
    // One stored member, A001, for the rows about an existing card.
    const QString member = "insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values ('A001', '老会员', 5)";
    // A valid line for A001, reused by most rows so each row differs in one cell only.
    const QString row = "A001,张三,男,,普通卡,,13800138000,,2024-01-05,10";
    QTest::newRow("new") << QStringList() << QStringList{row} << 0 << "";
    QTest::newRow("stored") << QStringList{member} << QStringList{row} << 1 << "";
    // A stored card does not excuse a bad cell: the date check still refuses the row.
    QTest::newRow("stored, but a bad value")
        << QStringList{member} << QStringList{"A001,张三,男,,普通卡,,,,2023/13/45,10"} << 2
        << "起用日期“2023/13/45”不是有效的日期";
    QTest::newRow("empty card") << QStringList() << QStringList{",张三,男,,普通卡,,,,,"} << 2 << "会员卡号为空";
    QTest::newRow("blank around the card")
        << QStringList() << QStringList{" A001,张三,男,,普通卡,,,,,"} << 2 << "会员卡号前后有空格";
    // Both lines carry A001, and rowVerdicts expects "拒绝 2 行", so the first copy is refused along
    // with the later one.
    QTest::newRow("twice in the file") << QStringList() << QStringList{row, "A001,李四,女,,金卡,,,,,"} << 2
                                       << "文件中有重复的会员卡号";
    // A card recorded as an old card in 挂失记录, or listed only in 停用卡号 by the next row, is refused
    // with the same message.
    QTest::newRow("replaced away") << QStringList{"insert into 挂失记录 (旧卡号, 新卡号) values ('A001', 'B001')"}
                                   << QStringList{row} << 2 << "此卡已经挂失，不能使用!";
    QTest::newRow("replaced away, record cleaned up")
        << QStringList{"insert into 停用卡号 (旧卡号) values ('A001')"} << QStringList{row} << 2
        << "此卡已经挂失，不能使用!";
    QTest::newRow("unknown category") << QStringList() << QStringList{"A001,张三,男,,钻石卡,,,,,"} << 2
                                      << "卡类别“钻石卡”不存在";
    QTest::newRow("no such day") << QStringList() << QStringList{"A001,张三,男,,普通卡,,,,2023/13/45,"} << 2
                                 << "起用日期“2023/13/45”不是有效的日期";
    QTest::newRow("letters in points") << QStringList() << QStringList{"A001,张三,男,,普通卡,,,,,12a"} << 2
                                       << "积分“12a”不是数字";
    QTest::newRow("formula in points") << QStringList() << QStringList{"A001,张三,男,,普通卡,,,,,=1+1"} << 2
                                       << "积分“=1+1”不是数字";
    QTest::newRow("negative points") << QStringList() << QStringList{"A001,张三,男,,普通卡,,,,,-5"} << 2
                                     << "积分不能是负数";
    QTest::newRow("three decimals") << QStringList() << QStringList{"A001,张三,男,,普通卡,,,,,1.234"} << 2
                                    << "积分最多两位小数";
    // 51 copies of one character, one over the 50-character limit; the next row uses 51 ASCII
    // digits for the card.
    QTest::newRow("name too long") << QStringList() << QStringList{"A001," + QString(51, QChar(0x5F20)) + ",男,,,,,,,"}
                                   << 2 << "会员姓名超过 50 个字";
    QTest::newRow("card too long") << QStringList() << QStringList{QString(51, '1') + ",张三,男,,,,,,,"} << 2
                                   << "会员卡号超过 50 个字";
    // With 2 fields against 10 titles, or 11 against 10, the row is refused and the reason names
    // both counts.
    QTest::newRow("ragged, short") << QStringList() << QStringList{"A001,张三"} << 2 << "本行只有 2 栏，标题行有 10 栏";
    QTest::newRow("ragged, long") << QStringList() << QStringList{row + ",多余"} << 2
                                  << "本行有 11 栏，比标题行多（标题行 10 栏）";
    // A single empty field after the tenth is accepted as new, unlike the 11-field row above that
    // has text in it.
    QTest::newRow("empty field after the last") << QStringList() << QStringList{row + ","} << 0 << "";
    QTest::newRow("quote left open") << QStringList() << QStringList{"A001,\"张三,男,,普通卡,,,,,"} << 2
                                     << "引号没有配对";
    // The birth date sits in digits 7 to 14 of an 18-digit identity number, here 19901345, which
    // has no month 13, so the row is refused with the date shown as 1990-13-45.
    QTest::newRow("identity number with no such day")
        << QStringList() << QStringList{"A001,张三,男,110101199013450011,普通卡,,,,,"} << 2
        << "身份证号中的出生日期“1990-13-45”不是有效的日期";
}

void TestMemberImport::rowVerdicts()
{
    QFETCH(QStringList, setup);
    QFETCH(QStringList, lines);
    QFETCH(int, state);
    QFETCH(QString, reason);
    Importing im;
    for (const QString &s : setup)
        im.fx.exec(s);
    // Counted after setup, so a stored A001 is included in the figure the preview must leave
    // unchanged.
    const int members = im.members();
    QVERIFY(im.load(QStringList{Header} + lines));
    const QStringList row = im.previewRow(2);
    QCOMPARE(row.value(0).toInt(), state);
    // States 0, 1 and 2 index the labels 新增, 已有，跳过 and 拒绝 in that order.
    QCOMPARE(row.value(1), QStringList({"新增", "已有，跳过", "拒绝"}).at(state));
    if (reason.isEmpty())
        QCOMPARE(row.value(2), QString());
    else
        QVERIFY2(row.value(2).contains(reason), qPrintable(row.value(2)));
    // Nothing is written before the import; a refused row is never written.
    QCOMPARE(im.members(), members);
    // Stored rows are skipped unless the operator chooses to update them.
    QCOMPARE(im.window->importButton()->isEnabled(), state == 0);
    im.window->updateButton()->setChecked(true);
    QCOMPARE(im.window->importButton()->isEnabled(), state != 2);
    if (state == 2) {
        // The summary counts every refused data line: 1 in most rows, 2 for the duplicated card.
        QVERIFY(im.window->verdictLabel()->text().contains(QString("拒绝 %1 行").arg(lines.size())));
        return;
    }
    QVERIFY(im.window->importButtonClick());
    QCOMPARE(im.member("A001", "会员姓名").toString(), QString("张三"));
    // The result label changes after the import: 已导入 for a new member, 已更新 for an updated stored
    // one.
    QCOMPARE(im.previewRow(2).value(1), state == 0 ? QString("已导入") : QString("已更新"));
}

// Files refused as a whole, each with a fragment the verdict must contain.
void TestMemberImport::fileVerdicts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("empty") << QByteArray() << "文件是空的";
    // Only blank lines: there is no title row with 会员卡号, so the file fails the title check rather
    // than being called empty.
    QTest::newRow("blank lines only") << QByteArray("\r\n\r\n  \r\n") << "第一行没有“会员卡号”";
    // The explicit sizes are needed because these literals hold zero bytes, where the char-pointer
    // constructor alone would stop.
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 24) << "不是文本文件";
    QTest::newRow("old Excel") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12) << "旧版 Excel（.xls）";
    QTest::newRow("a zip file") << QByteArray("PK\x03\x04garbage", 11) << "压缩文件";
    QTest::newRow("a web page") << QByteArray("<!DOCTYPE html>\n<html><table><tr><th>会员卡号</th></tr></table></html>")
                                << "网页（HTML）";
    QTest::newRow("an RTF document") << QByteArray("{\\rtf1\\ansi 会员卡号}") << "RTF 文档";
    QTest::newRow("another program's table") << QString("日期,金额,摘要\r\n2024-01-01,100,工资\r\n").toUtf8()
                                             << "第一行没有“会员卡号”这一列的标题";
    // A repeated title is refused with both column numbers, counted from 1.
    QTest::newRow("the card twice in the titles")
        << QString("会员卡号,会员姓名,会员卡号\r\nA001,张三,A002\r\n").toUtf8() << "“会员卡号”出现了两次（第 1 列和第 3 列）";
    // 手机 and 手机号码 are both taken as the mobile column, so the second is reported as a repeat of
    // 手机号码.
    QTest::newRow("mobile under two titles")
        << QString("会员卡号,手机,手机号码\r\nA001,139,138\r\n").toUtf8() << "“手机号码”出现了两次（第 2 列和第 3 列）";
    QTest::newRow("titles only") << QString("会员卡号,会员姓名\r\n").toUtf8() << "只有标题行";
    // 30000 UTF-8 lines followed by one GBK line at the very end; the refusal shows the encoding
    // is checked through the whole file, not only its start.
    QByteArray mixed = QString("会员卡号,会员姓名\r\n").toUtf8();
    for (int i = 0; i < 30000; ++i)
        mixed += QString("A%1,张三\r\n").arg(i).toUtf8();
    mixed += Gbk::encode(QStringLiteral("B1,李四\r\n"));
    QTest::newRow("UTF-8 then GBK") << mixed << "编码前后不一致";
}

// Every refused file must leave the same state. openFile returns false and the verdict appears on
// the label and in the last dialog. No preview table is named, import stays off and no member is
// written.
void TestMemberImport::fileVerdicts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, verdict);
    Importing im;
    QVERIFY(!im.window->openFile(im.write("bad.csv", bytes)));
    QVERIFY2(im.window->verdictLabel()->text().contains(verdict), qPrintable(im.window->verdictLabel()->text()));
    QVERIFY(im.fx.dialogs.lastText().contains(verdict));
    QVERIFY(im.window->previewTable().isEmpty());
    QVERIFY(!im.window->importButton()->isEnabled());
    QCOMPARE(im.members(), 0);
}

// The same two members in four encodings, each with the encoding name the file label must show.
void TestMemberImport::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    const QString text = Header + "\r\nA001,张三丰,男,,金卡,,,北京市海淀区,2024-01-05,10\r\nA002,李四,女,,普通卡,,,,,\r\n";
    QTest::newRow("UTF-8") << text.toUtf8() << "UTF-8";
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << "UTF-8（带BOM）";
    QTest::newRow("GBK") << Gbk::encode(text) << "GBK";
    // UTF-16 little-endian with a byte order mark written first.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16") << QByteArray(utf16.encode(text)) << "UTF-16";
}

// Exact names, address and the 金卡 category must come back, showing the text was decoded correctly
// and not only split into fields.
void TestMemberImport::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    Importing im;
    QVERIFY2(im.window->openFile(im.write("members.csv", bytes)), qPrintable(im.window->verdictLabel()->text()));
    QVERIFY2(im.window->fileLabel()->text().contains(encoding), qPrintable(im.window->fileLabel()->text()));
    QCOMPARE(im.window->count(Import::Verdict::New), 2);
    QVERIFY(im.window->importButtonClick());
    QCOMPARE(im.member("A001", "会员姓名").toString(), QString("张三丰"));
    QCOMPARE(im.member("A001", "地址").toString(), QString("北京市海淀区"));
    QCOMPARE(im.member("A001", "卡类别").toString(), QString("金卡"));
    QCOMPARE(im.member("A002", "会员姓名").toString(), QString("李四"));
}

// Separators other than the comma, each with the name the file label shows for it.
void TestMemberImport::separators_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("name");
    QTest::newRow("semicolon") << ";" << "分号";
    QTest::newRow("tab") << "\t" << "制表符";
    QTest::newRow("bar") << "|" << "竖线";
}

// Every comma is replaced, including the one inside the quoted address, so the quoted field must
// keep the separator as text; with tab the address reads 海淀区, a tab, a space and 三号楼.
void TestMemberImport::separators()
{
    QFETCH(QString, separator);
    QFETCH(QString, name);
    Importing im;
    const QStringList lines{QString(Header).replace(',', separator),
                            QString("A001,张三,男,,普通卡,,,\"海淀区, 三号楼\",2024-01-05,10").replace(',', separator)};
    QVERIFY(im.load(lines));
    QVERIFY(im.window->fileLabel()->text().contains(name));
    QVERIFY(im.window->importButtonClick());
    QCOMPARE(im.member("A001", "积分").toDouble(), 10.0);
    QCOMPARE(im.member("A001", "地址").toString(), QString("海淀区").append(separator).append(" 三号楼"));
}

// Cells that look like numbers or formulas, or that use quoting, are stored as written. Cards keep
// leading zeros, doubled quotes become one, a CR LF inside quotes stays, and the characters % _
// and backslash pass through unchanged.
void TestMemberImport::textKeptExactly()
{
    Importing im;
    const QStringList lines{Header,
                            "000123,\"=HYPERLINK(\"\"http://x\"\")\",男,,普通卡,+86 10,-1,\"一行\r\n二行, \"\"引号\"\"\",,",
                            "6222020200112233445,'=1+2,女,,普通卡,@SUM(A1),,'不是公式,,",
                            "0000,张'三,女,,普通卡,,,%_\\,,"};
    QVERIFY(im.load(lines));
    QCOMPARE(im.window->count(Import::Verdict::New), 3);
    QVERIFY(im.window->importButtonClick());
    QCOMPARE(im.member("000123", "会员姓名").toString(), QString("=HYPERLINK(\"http://x\")"));
    QCOMPARE(im.member("000123", "固定电话").toString(), QString("+86 10"));
    // The file's 手机号码 column is stored in 手机, and -1 stays text.
    QCOMPARE(im.member("000123", "手机").toString(), QString("-1"));
    QCOMPARE(im.member("000123", "地址").toString(), QString("一行\r\n二行, \"引号\""));
    // The program's own export marks formula-like text with "'"; it reads back without it.
    QCOMPARE(im.member("6222020200112233445", "会员姓名").toString(), QString("=1+2"));
    QCOMPARE(im.member("6222020200112233445", "固定电话").toString(), QString("@SUM(A1)"));
    QCOMPARE(im.member("6222020200112233445", "地址").toString(), QString("'不是公式"));
    QCOMPARE(im.member("0000", "会员姓名").toString(), QString("张'三"));
    QCOMPARE(im.member("0000", "地址").toString(), QString("%_\\"));
    // The line of the member with the two-line address is counted once.
    QCOMPARE(im.previewRow(4).value(3), QString("6222020200112233445"));
}

// Builds an .xlsx with libxlsxwriter holding text, number, date, formula and rich-text cells plus
// a second sheet, then checks how each kind of cell reads back.
void TestMemberImport::workbookOfAnotherProgram()
{
    Importing im;
    const QString path = im.fx.file("members.xlsx");
    lxw_workbook *book = workbook_new(path.toUtf8().constData());
    // Only the first sheet, 会员, is read, so the 会员卡号 title on 备注 never yields a member, as the
    // last check confirms.
    lxw_worksheet *sheet = workbook_add_worksheet(book, "会员");
    lxw_worksheet *other = workbook_add_worksheet(book, "备注");
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy/m/d");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    // 备注 is not an import column, so the file label lists it as unused.
    const char *titles[] = {"会员卡号", "会员姓名", "手机号码", "起用日期", "积分", "地址", "会员生日", "备注"};
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], bold);
    // Text cells keep every digit; a number cell holds what Excel kept.
    worksheet_write_string(sheet, 1, 0, "00123", nullptr);
    worksheet_write_string(sheet, 1, 1, "张三", nullptr);
    // A mobile in a number cell must still read back as its full digits.
    worksheet_write_number(sheet, 1, 2, 13800138000.0, nullptr);
    lxw_datetime start = {2023, 3, 15, 0, 0, 0};
    // A real date cell with a slash format; it is stored in the dash form the assertions expect.
    worksheet_write_datetime(sheet, 1, 3, &start, dateFormat);
    worksheet_write_number(sheet, 1, 4, 12.5, nullptr);
    // The address is expected to be stored as the formula text itself, not a computed value.
    worksheet_write_formula(sheet, 1, 5, "=A2&B2", nullptr);
    // A birthday given as text also fills 生日 with month-day, 5-1.
    worksheet_write_string(sheet, 1, 6, "1990-05-01", nullptr);
    worksheet_write_string(sheet, 1, 7, "不导入的列", nullptr);
    // A ten-digit card in a number cell reads back as the same digits.
    worksheet_write_number(sheet, 2, 0, 8800000001.0, nullptr);
    lxw_rich_string_tuple red = {nullptr, "李"};
    lxw_rich_string_tuple plain = {nullptr, "四"};
    lxw_rich_string_tuple *parts[] = {&red, &plain, nullptr};
    // Two unformatted rich-text runs must join into one name, 李四.
    worksheet_write_rich_string(sheet, 2, 1, parts, nullptr);
    // A start date written as Chinese text is parsed to the same dash form.
    worksheet_write_string(sheet, 2, 3, "2024年1月5日", nullptr);
    // Nineteen digits typed into a number cell: Excel has already rounded them.
    worksheet_write_number(sheet, 3, 0, 6222020200112233445.0, nullptr);
    worksheet_write_string(sheet, 3, 1, "王五", nullptr);
    worksheet_write_string(sheet, 5, 0, "A9", nullptr);
    worksheet_write_string(sheet, 5, 4, "abc", nullptr);
    worksheet_write_string(other, 0, 0, "会员卡号", nullptr);
    worksheet_write_string(other, 1, 0, "OTHER", nullptr);
    // libxlsxwriter writes the file at workbook_close, so the workbook is on disk only after this
    // returns.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    QVERIFY(im.window->openFile(path));
    QVERIFY2(im.window->fileLabel()->text().contains("Excel 工作簿，工作表“会员”"), qPrintable(im.window->fileLabel()->text()));
    QVERIFY(im.window->fileLabel()->text().contains("没有用到的列：备注"));
    QCOMPARE(im.window->count(Import::Verdict::New), 2);
    QVERIFY(im.previewRow(4).value(2).contains("在 Excel 中存成了数字"));
    QVERIFY(im.previewRow(6).value(2).contains("积分“abc”不是数字"));
    QVERIFY(im.previewRow(2).value(2).isEmpty());
    QVERIFY(im.window->importButtonClick());
    QCOMPARE(im.members(), 2);
    QCOMPARE(im.member("00123", "会员姓名").toString(), QString("张三"));
    QCOMPARE(im.member("00123", "手机").toString(), QString("13800138000"));
    QCOMPARE(im.member("00123", "起用日期").toString(), QString("2023-03-15"));
    QCOMPARE(im.member("00123", "积分").toDouble(), 12.5);
    QCOMPARE(im.member("00123", "地址").toString(), QString("=A2&B2"));
    QCOMPARE(im.member("00123", "会员生日").toString(), QString("1990-05-01"));
    // 生日 holds month-day without leading zeros.
    QCOMPARE(im.member("00123", "生日").toString(), QString("5-1"));
    QCOMPARE(im.member("8800000001", "会员姓名").toString(), QString("李四"));
    QCOMPARE(im.member("8800000001", "起用日期").toString(), QString("2024-01-05"));
    QCOMPARE(im.fx.count("会员卡信息", "会员卡号 = 'OTHER'"), 0);
}

// Imports four members beside a stored member with one journal row. Each member with points must
// get exactly one 期初积分 journal row, so ledgerBreaks stays 0.
void TestMemberImport::openingPointsKeepTheLedger()
{
    Importing im;
    im.fx.exec("insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values ('R001', '老会员', 41)");
    im.fx.exec("insert into 流水记录 (编号, 会员卡号, 会员姓名, 增减积分, 增减原因, 日期, 时间, 经手人) values "
               "('0000000041', 'R001', '老会员', 41, '购物消费', '2026-01-01', '09:00:00', '0001')");
    // A referral bonus is set, so crediting a referrer on import would lift R001 above 41.
    im.fx.exec("update 引荐积分 set 引荐积分 = 100");
    // Journal rows record the current operator, 0002 here; it is set back to 0001 at the end of
    // the case.
    SetCurrentOperator("0002", QString());
    // Two extra titles carry the referrer's card and name. N002 has 0 points and N004 none, so
    // neither gets an opening row.
    QVERIFY(im.load({Header + ",引荐人卡号,引荐人姓名", "N001,甲,男,,普通卡,,,,,10,R001,老会员", "N002,乙,女,,,,,,,0,,",
                     "N003,丙,女,,金卡,,,,,2.5,,", "N004,丁,男,,,,,,,,,"}));
    QVERIFY(im.window->importButtonClick());
    QCOMPARE(im.members(), 5);
    QCOMPARE(ledgerBreaks(), 0);
    // One opening row for each member with points, each its own number after the last one.
    QSqlQuery q = Sql::exec("select 编号, 会员卡号, 会员姓名, 增减积分, 日期, 时间, 经手人 from 流水记录 "
                            "where 增减原因 = '期初积分' order by 编号");
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < 7; ++c)
            cells << Sql::text(q.value(c));
        rows << cells.join('|');
    }
    // Numbers continue from the largest stored one, ten digits with leading zeros: 0000000041
    // exists, so N001 and N003 get 42 and 43 in file order.
    QCOMPARE(rows, QStringList({"0000000042|N001|甲|10|2026-03-14|10:30:15|0002",
                                "0000000043|N003|丙|2.5|2026-03-14|10:30:15|0002"}));
    // The referrer named in the file earns nothing from an import.
    QCOMPARE(im.member("R001", "积分").toDouble(), 41.0);
    QCOMPARE(im.fx.count("流水记录", "增减原因 = '引荐会员'"), 0);
    QCOMPARE(im.member("N001", "引荐人卡号").toString(), QString("R001"));
    // Defaults of a new member: the chosen category and today as the start.
    QCOMPARE(im.member("N002", "卡类别").toString(), QString("普通卡"));
    QCOMPARE(im.member("N002", "起用日期").toString(), QString("2026-03-14"));
    QCOMPARE(im.member("N002", "积分").toDouble(), 0.0);
    QCOMPARE(im.member("N004", "积分").toDouble(), 0.0);
    SetCurrentOperator("0001", QString());
}

// Runs twice with a fresh window each time, once skipping the stored A001 and once updating it,
// and checks which fields change in each case.
void TestMemberImport::storedMembersSkippedOrUpdated()
{
    for (const bool update : {false, true}) {
        Importing im;
        im.fx.exec("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 地址, 手机, 积分, 会员生日, 生日) values "
                   "('A001', '普通卡', '张三', '老地址', '139', 50, '1980-02-03', '2-3')");
        im.fx.exec("insert into 流水记录 (编号, 会员卡号, 增减积分, 增减原因) values ('0000000001', 'A001', 50, '购物消费')");
        // A team row naming A001, so an update must carry the new name into 团队成员姓名 too.
        im.fx.exec("insert into 团队 (团队成员卡号, 团队成员姓名, 卡号, 姓名) values ('A001', '张三', '', '')");
        // The file gives the stored A001 999 points, yet even with update its points stay 50 and
        // no journal row is added.
        QVERIFY(im.load({Header, "A001,张三丰,,,金卡,,,,,999", "A002,李四,,,,,,,,"}));
        im.window->updateButton()->setChecked(update);
        // The preview's label follows the radio choice without reloading the file.
        QCOMPARE(im.previewRow(2).value(1), update ? QString("已有，更新") : QString("已有，跳过"));
        QVERIFY(im.window->importButtonClick());
        QCOMPARE(im.previewRow(2).value(1), update ? QString("已更新") : QString("已跳过"));
        QCOMPARE(im.previewRow(3).value(1), QString("已导入"));
        QCOMPARE(im.window->resultCount(update ? "已更新" : "已跳过"), 1);
        QCOMPARE(im.member("A001", "会员姓名").toString(), update ? QString("张三丰") : QString("张三"));
        QCOMPARE(im.member("A001", "卡类别").toString(), update ? QString("金卡") : QString("普通卡"));
        QCOMPARE(Sql::text(Sql::scalar("select 团队成员姓名 from 团队")), update ? QString("张三丰") : QString("张三"));
        // Cells the file leaves empty keep the stored values; points move only by journal rows.
        QCOMPARE(im.member("A001", "地址").toString(), QString("老地址"));
        QCOMPARE(im.member("A001", "手机").toString(), QString("139"));
        QCOMPARE(im.member("A001", "会员生日").toString(), QString("1980-02-03"));
        QCOMPARE(im.member("A001", "积分").toDouble(), 50.0);
        QCOMPARE(im.journal(), 1);
        QCOMPARE(ledgerBreaks(), 0);
        // After a finished import the button is off, so the same preview cannot be written twice.
        QVERIFY(!im.window->importButton()->isEnabled());
    }
}

// Birthdays come from an 18-digit or 15-digit identity number or from the 会员生日 column; a number of
// another shape yields none.
void TestMemberImport::birthdays()
{
    Importing im;
    // Both identity numbers carry 850412, read as 1985-04-12; the 15-digit form holds a two-digit
    // year.
    QVERIFY(im.load({Header + ",会员生日", "B18,甲,,11010119850412003X,,,,,,,", "B15,乙,,110101850412003,,,,,,,",
                     "BF,丙,,,,,,,,,1979-11-30", "BN,丁,,,,,,,,,", "BP,戊,,A1234567,,,,,,,"}));
    QVERIFY(im.window->importButtonClick());
    // Joins the full birthday and the month-day column with a space, so a member with neither
    // reads as a single space.
    const auto birthday = [&](const char *card) {
        return im.member(card, "会员生日").toString() + ' ' + im.member(card, "生日").toString();
    };
    QCOMPARE(birthday("B18"), QString("1985-04-12 4-12"));
    QCOMPARE(birthday("B15"), QString("1985-04-12 4-12"));
    QCOMPARE(birthday("BF"), QString("1979-11-30 11-30"));
    // No birthday known: none is made up, and the edit dialog still opens the member.
    QCOMPARE(birthday("BN"), QString(" "));
    QCOMPARE(birthday("BP"), QString(" "));
    // Opening BN in the edit dialog shows 未填, and saving a new name must leave both birthday
    // columns empty.
    Txiugai edit;
    edit.show();
    edit.form()->cardEdit()->setText("BN");
    edit.cardEditEnter();
    QVERIFY(edit.isLoaded());
    QCOMPARE(edit.form()->birthdayEdit()->text(), QString("未填"));
    edit.form()->nameEdit()->setText("丁丁");
    edit.saveButtonClick();
    QCOMPARE(im.member("BN", "会员姓名").toString(), QString("丁丁"));
    QCOMPARE(birthday("BN"), QString(" "));
}

// Cancels part-way through a 3001-row import and checks that everything written, including the
// update of A000, is rolled back. The same preview must then import in full.
void TestMemberImport::cancelLeavesNothing()
{
    Importing im;
    im.fx.exec("insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values ('A000', '老会员', 0)");
    // The update is written first, so the cancel has to take it back too.
    QStringList lines{Header, "A000,老会员改名,,,,,,,,"};
    for (int i = 1; i <= 3000; ++i)
        lines << QString("C%1,会员%1,男,,普通卡,,,,,%2").arg(i).arg(i % 7);
    QVERIFY(im.load(lines));
    im.window->updateButton()->setChecked(true);
    const int journal = im.journal();
    // Cancel from the progress bar once a third of the rows are written; by then they are in
    // the database, inside the import's transaction.
    bool cancelled = false;
    int membersAtCancel = 0;
    QString nameAtCancel;
    // The callback receives the count of rows written so far; the empty callback set later removes
    // it.
    im.window->setRowWritten([&](qint64 written) {
        if (written != 1000)
            return;
        // The progress dialog is found by its object name, and cancelling it is what the import
        // must notice.
        auto *progress = im.window->findChild<QProgressDialog *>("importProgress");
        QVERIFY(progress);
        membersAtCancel = im.members();
        nameAtCancel = im.member("A000", "会员姓名").toString();
        progress->cancel();
        cancelled = true;
    });
    // A cancelled import reports false.
    QVERIFY(!im.window->importButtonClick());
    QVERIFY(cancelled);
    // Members go in by the batch: some hundreds are in by then.
    QVERIFY2(membersAtCancel > 100, qPrintable(QString::number(membersAtCancel)));
    QCOMPARE(nameAtCancel, QString("老会员改名"));
    QCOMPARE(im.fx.dialogs.lastText(), QString("已取消导入，没有写入任何资料。"));
    // Only the stored A000 is left, and the journal count is back to its value before the import.
    QCOMPARE(im.members(), 1);
    QCOMPARE(im.journal(), journal);
    QCOMPARE(im.member("A000", "会员姓名").toString(), QString("老会员"));
    QCOMPARE(im.previewRow(3).value(1), QString("新增"));
    // The same preview imports whole afterwards.
    im.window->setRowWritten({});
    QVERIFY(im.window->importButton()->isEnabled());
    QVERIFY(im.window->importButtonClick());
    // 3000 new members plus the stored one.
    QCOMPARE(im.members(), 3001);
    QCOMPARE(im.member("A000", "会员姓名").toString(), QString("老会员改名"));
    QCOMPARE(ledgerBreaks(), 0);
}

// Changes the database between preview and import, and checks that each row is judged again at
// import time rather than by its preview verdict.
void TestMemberImport::databaseChangedSincePreview()
{
    Importing im;
    im.fx.exec("insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values ('S001', '将被删除', 0)");
    QVERIFY(im.load({Header, "N001,甲,男,,普通卡,,,,,5", "N002,乙,女,,普通卡,,,,,6", "N003,丙,女,,普通卡,,,,,7",
                     "S001,丁,男,,普通卡,,,,,"}));
    im.window->updateButton()->setChecked(true);
    // Another counter meanwhile: registers N001, replaces N002 away, deletes S001.
    im.fx.exec("insert into 会员卡信息 (会员卡号, 会员姓名, 积分) values ('N001', '别处登记', 0)");
    im.fx.exec("insert into 挂失记录 (旧卡号, 新卡号) values ('N002', 'X002')");
    im.fx.exec("delete from 会员卡信息 where 会员卡号 = 'S001'");
    QVERIFY(im.window->importButtonClick());
    // N001 was new in the preview but now exists. With update chosen it is updated, and the reason
    // says it appeared after the preview. Its file points of 5 are not added, so 积分 stays 0.
    QCOMPARE(im.previewRow(2).mid(1, 2), QStringList({"已更新", "预览之后已有此会员卡号"}));
    // N002 became a lost card after the preview, so it is not imported and carries the lost-card
    // reason.
    QCOMPARE(im.previewRow(3).mid(1, 2), QStringList({"未导入", "此卡已经挂失，不能使用!"}));
    QCOMPARE(im.previewRow(4).value(1), QString("已导入"));
    // S001 was stored at preview time but deleted since, so it is imported as a new member.
    QCOMPARE(im.previewRow(5).value(1), QString("已导入"));
    QCOMPARE(im.member("N001", "会员姓名").toString(), QString("甲"));
    QCOMPARE(im.member("N001", "积分").toDouble(), 0.0);
    QVERIFY(!im.member("N002", "会员姓名").isValid());
    QCOMPARE(im.member("S001", "会员姓名").toString(), QString("丁"));
    QCOMPARE(ledgerBreaks(), 0);
}

// Each export format of the all-members grid, passed as an int and cast back to ExportFormat.
void TestMemberImport::exportsReadBack_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("TXT") << int(ExportFormat::Text);
    QTest::newRow("CSV") << int(ExportFormat::Csv);
    QTest::newRow("XLS") << int(ExportFormat::Excel);
}

// Exports two awkward members from the members list: a formula-like name, quotes and a comma in an
// address, a leading-zero card, a 19-digit card and a leading + or -. It deletes them, imports the
// export, and requires all twelve columns to read back exactly.
void TestMemberImport::exportsReadBack()
{
    QFETCH(int, format);
    Importing im;
    im.fx.exec("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, 性别, 身份证号, 会员生日, 生日, 地址, 固定电话, 手机, "
               "起用日期, 积分) values "
               "('000123', '普通卡', '=1+2', '男', '11010119850412003X', '1985-04-12', '4-12', '北京,\"海淀\"', "
               "'010-1234', '13800138000', '2020-01-02', 12.5), "
               "('6222020200112233445', '金卡', '李四', '女', '', '1990-01-31', '1-31', '-5号', '+86', '', "
               "'2021-12-31', 0)");
    const QString columns = "会员卡号, 卡类别, 会员姓名, 性别, 身份证号, 会员生日, 生日, 地址, 固定电话, 手机, 起用日期, 积分";
    const auto rows = [&] {
        QSqlQuery q = Sql::exec("select " + columns + " from 会员卡信息 order by 会员卡号");
        QStringList all;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 12; ++c)
                cells << Sql::text(q.value(c));
            all << cells.join('|');
        }
        return all;
    };
    const QStringList before = rows();
    Tquanbuhuiyuan list;
    list.show();
    list.showAllButtonClick();
    const QString path = im.fx.file("members." + GridExport::extension(ExportFormat(format)));
    QVERIFY(GridExport::write(list.memberGrid()->snapshot(), path, ExportFormat(format)));
    im.fx.exec("delete from 会员卡信息");

    QVERIFY(im.window->openFile(path));
    // The export has a 挂失标志 column that the import does not take, so it is reported as unused.
    QVERIFY(im.window->fileLabel()->text().contains("没有用到的列：挂失标志"));
    QCOMPARE(im.window->count(Import::Verdict::New), 2);
    QVERIFY(im.window->importButtonClick());
    // The same twelve columns of the same two members, in card order, must match the values read
    // before the export.
    QCOMPARE(rows(), before);
    QCOMPARE(ledgerBreaks(), 0);
}

// One chosen name yields both 模板.csv and 模板.xlsx, each holding the thirteen titles and no data
// row, so opening either is refused as titles only.
void TestMemberImport::templateHasTheTitles()
{
    Importing im;
    // The fixture's dialogs hand out queued file names and answers in place of user input.
    im.fx.dialogs.fileNames.enqueue(im.fx.file("模板"));
    im.window->templateButtonClick();
    QVERIFY(im.fx.dialogs.lastText().startsWith("导入模板已保存"));
    const QStringList expected{"会员卡号", "会员姓名", "性别", "身份证号", "卡类别", "固定电话", "手机号码", "地址",
                               "起用日期", "积分", "会员生日", "引荐人卡号", "引荐人姓名"};
    for (const QString name : {"模板.csv", "模板.xlsx"}) {
        std::unique_ptr<TableReader> reader = TableReader::open(im.fx.file(name), {});
        TableRow row;
        qint64 line = 0;
        QVERIFY(reader->next(row, line));
        QStringList titles;
        for (const TableCell &c : row)
            titles << c.text;
        QCOMPARE(titles, expected);
        // A second row may exist only if it is blank.
        QVERIFY(!reader->next(row, line) || Import::IsBlank(row));
        QVERIFY(!im.window->openFile(im.fx.file(name)));
        QVERIFY(im.window->verdictLabel()->text().contains("只有标题行"));
    }
    // Asked again, it asks before replacing the two files.
    im.fx.dialogs.fileNames.enqueue(im.fx.file("模板.csv"));
    // Answering Cancel to the overwrite question; the message must name both files.
    im.fx.dialogs.answers.enqueue(MsgResult::Cancel);
    im.window->templateButtonClick();
    QVERIFY(im.fx.dialogs.lastText().contains("模板.csv、模板.xlsx 已存在"));
}

// Builds a 50 MB CSV whose last record opens a quote that never closes. The window must keep
// handling events while reading, accept the 1000 members and refuse the last record.
void TestMemberImport::largeFileKeepsTheWindowAlive()
{
    Importing im;
    // 50 MB: members, then a quote left open that runs to the end of the file.
    QByteArray bytes = Header.toUtf8() + "\r\n";
    for (int i = 0; i < 1000; ++i)
        bytes += QString("L%1,会员%1,男,,普通卡,,,,,1\r\n").arg(i).toUtf8();
    bytes += "X1,\"";
    const QByteArray filler = QString("长长的地址，").toUtf8();
    while (bytes.size() < 50 * 1024 * 1024)
        bytes += filler;
    const QString path = im.write("large.csv", bytes);
    // Frees the buffer once the file is written, before the window reads it.
    bytes.clear();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A zero-interval timer fires only when the event loop runs, so ticks counts how often events
    // got through during openFile.
    timer.start(0);
    QVERIFY(im.window->openFile(path));
    timer.stop();
    // The events went on while the file was read.
    QVERIFY(ticks > 0);
    QCOMPARE(im.window->count(Import::Verdict::New), 1000);
    QCOMPARE(im.window->count(Import::Verdict::Refused), 1);
    QVERIFY(im.previewRow(1002).value(2).contains("引号没有配对"));
}

HYJF_TEST_MAIN(TestMemberImport)
#include "tst_memberimport.moc"
