/*
 * Checks shared helpers: number formatting and parsing, exact decimal sums, GBK encoding and
 * line-by-line decoding, and the settings file read and written through AppSettings and IniFile.
 * It also covers the Chinese texts of the file dialogs, the single-instance lock, and a file copy
 * that replaces its target. Most checks are table-driven: each _data slot adds columns and rows,
 * and the slot of the same name fetches one row per run. The settings tests build a Fixture and
 * write the raw bytes of the settings file with writeIni before reading, so the bytes on disk can
 * be compared with what the program reads.
 */
#include "common/gbk.h"
#include "common/inifile.h"
#include "common/numtext.h"
#include "common/safecopy.h"
#include "common/singleinstance.h"
#include "support/fixture.h"
#include "support/testmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <QStringDecoder>
#include <QTemporaryDir>

class TestCommon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numberText_data();
    void numberText();
    void textNumber_data();
    void textNumber();
    void decimalSum_data();
    void decimalSum();
    void gbkEncoding_data();
    void gbkEncoding();
    void gbkDecodesLineByLine_data();
    void gbkDecodesLineByLine();
    void iniDefaultsWithoutFile();
    void iniBooleans_data();
    void iniBooleans();
    void iniGbkRoundTripKeepsOtherLines();
    void iniToleratesGarbageAndUtf8();
    void iniUnwritableReportsFailure();
    void iniUtf8LineReadAndWrittenBackInGbk();
    void singleInstance();
    void singleInstanceWithoutRuntimeFolder();
    void fileDialogsSpeakChinese_data();
    void fileDialogsSpeakChinese();
    void copyReplacing();
};

// Whole values print without a point; fixed notation is used down to 0.00001 and exponent form
// such as 1E-6 below that. At most fifteen significant digits are shown, so 1e15 already needs the
// exponent.
void TestCommon::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("integer") << 100.0 << "100";
    // 0.1 + 0.2 is slightly above 0.3 in binary; cut to fifteen significant digits, it prints as
    // 0.3.
    QTest::newRow("noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("two decimals") << 31.66 << "31.66";
    QTest::newRow("negative") << -4.0 << "-4";
    QTest::newRow("small fixed") << 0.00001 << "0.00001";
    QTest::newRow("below fixed") << 0.000001 << "1E-6";
    QTest::newRow("15 digits") << 123456789012345.0 << "123456789012345";
    QTest::newRow("1e15") << 1e15 << "1E15";
    // 100/3 keeps fifteen significant digits: two before the point and thirteen after it.
    QTest::newRow("thirds") << 100.0 / 3 << "33.3333333333333";
    // 2.675 is stored slightly below itself, and rounding at fifteen digits still gives 2.675.
    QTest::newRow("rounding 15th digit") << 2.675 << "2.675";
    QTest::newRow("negative fraction") << -0.5 << "-0.5";
}

void TestCommon::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberText(value), text);
}

// TextNumber accepts surrounding blanks, a leading point and a minus sign. It rejects empty text,
// letters, a second point, a comma, inf and full-width digits, and returns 0 for each of them.
void TestCommon::textNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "12.5" << true << 12.5;
    QTest::newRow("blanks") << " 7 " << true << 7.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("minus") << "-3" << true << -3.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("point only") << "." << false << 0.0;
    QTest::newRow("comma") << "1,5" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    // Forty nines parse to the double nearest 1e40, which QCOMPARE matches with its fuzzy
    // comparison for doubles.
    QTest::newRow("40 digits") << QString(40, QLatin1Char('9')) << true << 1e40;
    QTest::newRow("full-width digits") << "１２" << false << 0.0;
}

void TestCommon::textNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // good starts as the opposite of the expected result, so the test shows that TextNumber really
    // sets it.
    bool good = !ok;
    QCOMPARE(TextNumber(text, &good), value);
    QCOMPARE(good, ok);
}

// DecimalSum adds decimal strings exactly rather than as doubles: 160.96 - 152.45 gives 8.51, a
// thousand times 0.1 gives exactly 100, and text that is not a number is skipped.
void TestCommon::decimalSum_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("total");
    QTest::newRow("a purchase and a return") << QStringList{"160.96", "-152.45"} << "8.51";
    QTest::newRow("three to the same") << QStringList{"1168.83", "292.4", "-1560.17"} << "-98.94";
    QTest::newRow("a thousand tenths") << QStringList(1000, "0.1") << "100";
    QTest::newRow("unrounded discounted amounts") << QStringList{"31.6635", "-0.1", "0.2"} << "31.7635";
    QTest::newRow("written small") << QStringList{"1E-6", "0.000002", "0.00001"} << "0.000013";
    QTest::newRow("cancelling out") << QStringList{"0.1", "0.2", "-0.3"} << "0";
    QTest::newRow("nothing") << QStringList{} << "0";
    QTest::newRow("not numbers skipped") << QStringList{"1.5", "", "1..2", "abc", "2"} << "3.5";
    QTest::newRow("fifteen digits kept") << QStringList{"99999999999999", "0.5"} << "99999999999999.5";
    // 99999999999999 + 0.45 = 99999999999999.45, which has sixteen significant digits; rounding
    // half up to fifteen gives .5.
    QTest::newRow("sixteenth digit rounds half up") << QStringList{"99999999999999", "0.45"} << "99999999999999.5";
    // 999999999999999.5 rounds up to 1000000000000000, sixteen digits long, which prints as 1E15,
    // as NumberText does.
    QTest::newRow("carrying into an exponent") << QStringList{"999999999999999", "0.5"} << "1E15";
    QTest::newRow("beyond the units") << QStringList{"1E30", "1E30"} << "2E30";
    QTest::newRow("leading zeros after the point") << QStringList{"0.05", "0.005"} << "0.055";
}

void TestCommon::decimalSum()
{
    QFETCH(QStringList, values);
    QFETCH(QString, total);
    DecimalSum sum;
    for (const QString &v : values)
        sum.add(v);
    QCOMPARE(sum.text(), total);
}

// Characters that GBK cannot encode become one '?' each; the emoji, a single character made of two
// UTF-16 units, also becomes one '?'.
void TestCommon::gbkEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << "abc 12" << QByteArray("abc 12");
    QTest::newRow("chinese") << "中文" << QByteArray("\xD6\xD0\xCE\xC4");
    QTest::newRow("full-width mark") << "！" << QByteArray("\xA3\xA1");
    QTest::newRow("emoji") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << QByteArray("a?b");
    QTest::newRow("korean") << QString::fromUtf8("\xED\x95\x9C") << QByteArray("?");
    // Code page 936's single byte 0x80 would swallow the next character in GB18030 readers.
    QTest::newRow("euro") << "价格€5元" << QByteArray("\xBC\xDB\xB8\xF1?5\xD4\xAA");
    QTest::newRow("euro at the end") << "€" << QByteArray("?");
}

void TestCommon::gbkEncoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Gbk::encode(text), bytes);
    // byteLength must agree with the encoded size, so each '?' counts as one byte.
    QCOMPARE(Gbk::byteLength(text), int(bytes.size()));
    // Decoding is checked only where nothing was replaced, since a '?' cannot give back the
    // original character.
    if (!bytes.contains('?'))
        QCOMPARE(Gbk::decode(bytes), text);
}

// Each line is decoded on its own as UTF-8 or GBK, so a GBK file with one UTF-8 line reads
// correctly; line endings are kept and a leading UTF-8 BOM is dropped.
void TestCommon::gbkDecodesLineByLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The same kind of text is prepared in both encodings, then joined into mixed files in the
    // rows below.
    const QByteArray gbkLine = Gbk::encode("店铺名称=青禾岭便利店");
    const QByteArray utf8Line = QString("广告语=会员日全场九五折").toUtf8();
    QTest::newRow("GBK") << gbkLine << "店铺名称=青禾岭便利店";
    QTest::newRow("UTF-8") << utf8Line << "广告语=会员日全场九五折";
    QTest::newRow("GBK file, one UTF-8 line")
        << "[程序参数]\r\n" + gbkLine + "\r\n" + utf8Line + "\r\n"
        << "[程序参数]\r\n店铺名称=青禾岭便利店\r\n广告语=会员日全场九五折\r\n";
    QTest::newRow("UTF-8 first, GBK after") << utf8Line + "\n" + gbkLine
                                            << "广告语=会员日全场九五折\n店铺名称=青禾岭便利店";
    // "茅" is C3 A9 in GBK, which is also UTF-8 for "é": plain GBK text wins.
    QTest::newRow("GBK that is also UTF-8") << Gbk::encode("店名=茅") << "店名=茅";
    QTest::newRow("rare GBK character") << Gbk::encode("会员=王喆镕") << "会员=王喆镕";
    QTest::newRow("UTF-8 one character") << QString("店").toUtf8() << "店";
    QTest::newRow("UTF-8 with a BOM") << "\xEF\xBB\xBF[程序参数]" + QString("\n名=店").toUtf8()
                                       << "[程序参数]\n名=店";
    QTest::newRow("ASCII and empty lines") << QByteArray("a\n\nb\n") << "a\n\nb\n";
    QTest::newRow("nothing") << QByteArray() << "";
}

void TestCommon::gbkDecodesLineByLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Gbk::decode(bytes), text);
}

// No settings file exists, so every read returns its default.
void TestCommon::iniDefaultsWithoutFile()
{
    Fixture fx(false);
    QVERIFY(!QFile::exists(AppSettings::file().path()));
    QCOMPARE(AppSettings::readString("店铺名称", "青禾岭软件工作室"), QString("青禾岭软件工作室"));
    QCOMPARE(AppSettings::readBool("提醒", true), true);
    QCOMPARE(AppSettings::readBool("打印小票", false), false);
}

// Any whole number other than 0 reads as true, and 0 reads as false; anything that is not a whole
// number, empty text included, leaves the default.
void TestCommon::iniBooleans_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("read");
    QTest::newRow("1") << QByteArray("1") << false << true;
    QTest::newRow("0") << QByteArray("0") << true << false;
    QTest::newRow("7") << QByteArray("7") << false << true;
    QTest::newRow("-1") << QByteArray("-1") << false << true;
    QTest::newRow("x keeps default yes") << QByteArray("x") << true << true;
    QTest::newRow("x keeps default no") << QByteArray("x") << false << false;
    QTest::newRow("empty keeps default") << QByteArray("") << true << true;
    QTest::newRow("1.5 is no whole number") << QByteArray("1.5") << false << false;
}

void TestCommon::iniBooleans()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, def);
    QFETCH(bool, read);
    Fixture fx(false);
    // The file is written raw, GBK-encoded, with CRLF line ends.
    fx.writeIni(Gbk::encode("[程序参数]\r\n提醒=") + stored + "\r\n");
    QCOMPARE(AppSettings::readBool("提醒", def), read);
}

// Writes into the program section must replace an existing value and add missing keys, while
// leaving a comment line and a same-named key in another section alone.
void TestCommon::iniGbkRoundTripKeepsOtherLines()
{
    Fixture fx(false);
    fx.writeIni(Gbk::encode("; 注释\r\n[其他]\r\n店铺名称=别处\r\n[程序参数]\r\n广告语=旧的\r\n"));
    QVERIFY(AppSettings::writeString("店铺名称", "青禾岭超市"));
    QVERIFY(AppSettings::writeString("广告语", "欢迎光临！每周三会员日"));
    QVERIFY(AppSettings::writeBool("打印小票", true));
    QCOMPARE(AppSettings::readString("店铺名称", {}), QString("青禾岭超市"));
    QCOMPARE(AppSettings::readString("广告语", {}), QString("欢迎光临！每周三会员日"));
    QCOMPARE(AppSettings::readBool("打印小票", false), true);

    QFile f(AppSettings::file().path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Stored in GBK, not UTF-8, with the other section untouched.
    QVERIFY(bytes.contains(Gbk::encode("店铺名称=青禾岭超市")));
    QVERIFY(!bytes.contains(QString("青禾岭超市").toUtf8()));
    QVERIFY(bytes.contains(Gbk::encode("[其他]\r\n店铺名称=别处")));
    QVERIFY(bytes.startsWith(Gbk::encode("; 注释")));
    // Reading the other section through IniFile directly confirms that the writes went into the
    // right section.
    QCOMPARE(IniFile(f.fileName()).readString("其他", "店铺名称", {}), QString("别处"));
}

void TestCommon::iniToleratesGarbageAndUtf8()
{
    Fixture fx(false);
    // Garbage lines around a GBK section.
    fx.writeIni("\x01\x02 garbage\r\n=no key\r\n[unclosed\r\n" + Gbk::encode("[程序参数]\n 店铺名称 = 小店 \n提醒\n\xFF"));
    QCOMPARE(AppSettings::readString("店铺名称", "默认"), QString("小店"));
    // A file saved as UTF-8 by another editor.
    fx.writeIni(QString("[程序参数]\n店铺名称=小店\n").toUtf8());
    QCOMPARE(AppSettings::readString("店铺名称", "默认"), QString("小店"));
    // 提醒 is absent from this file, so the default comes back.
    QCOMPARE(AppSettings::readBool("提醒", true), true);
    QCOMPARE(AppSettings::readString("广告语", "无"), QString("无"));
    // A value with a line break stays one line.
    QVERIFY(AppSettings::writeString("小票尾", "第一行\r\n第二行"));
    QCOMPARE(AppSettings::readString("小票尾", {}), QString("第一行第二行"));
    QCOMPARE(AppSettings::readString("店铺名称", "默认"), QString("小店"));
}

// The folder does not exist, so the write fails and reports it, and the read falls back to its
// default.
void TestCommon::iniUnwritableReportsFailure()
{
    Fixture fx(false);
    IniFile ini(fx.file("no such folder/myini.ini"));
    QVERIFY(!ini.writeString("程序参数", "店铺名称", "x"));
    QCOMPARE(ini.readString("程序参数", "店铺名称", "d"), QString("d"));
}

void TestCommon::iniUtf8LineReadAndWrittenBackInGbk()
{
    Fixture fx(false);
    // Saved by the program in GBK, then a line added with a UTF-8 editor.
    fx.writeIni(Gbk::encode("[程序参数]\r\n店铺名称=青禾岭便利店\r\n") + QString("广告语=会员日九五折\r\n").toUtf8());
    QCOMPARE(AppSettings::readString("店铺名称", {}), QString("青禾岭便利店"));
    QCOMPARE(AppSettings::readString("广告语", {}), QString("会员日九五折"));
    // The write rewrites the whole file in GBK: the UTF-8 line is converted, and the euro sign
    // becomes '?', as in gbkEncoding.
    QVERIFY(AppSettings::writeString("小票尾", "欢迎€再来"));
    QFile f(AppSettings::file().path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), Gbk::encode("[程序参数]\r\n店铺名称=青禾岭便利店\r\n广告语=会员日九五折\r\n小票尾=欢迎?再来\r\n"));
    QCOMPARE(AppSettings::readString("广告语", {}), QString("会员日九五折"));
}

void TestCommon::fileDialogsSpeakChinese_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

// The real dialogs: the caller's title, and Qt's own texts in Chinese.
void TestCommon::fileDialogsSpeakChinese()
{
    QFETCH(bool, save);
    QTemporaryDir dir;
    QString title, lookIn;
    QStringList buttons;
    // Runs once the modal dialog's own event loop has started. It reads the title, the look-in
    // label and the button texts, then rejects the dialog so the call below returns an empty name.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        if (auto *label = dialog->findChild<QLabel *>("lookInLabel"))
            lookIn = label->text();
        for (QAbstractButton *b : dialog->findChild<QDialogButtonBox *>()->buttons())
            buttons << b->text();
        dialog->reject();
    });
    // Filters are given as description and pattern pairs, all joined by '|'.
    const QString chosen = save ? Dialogs::saveFileName("数据备份", "BAK文件|*.BAK|所有文件|*.*", dir.filePath("x"))
                                : Dialogs::openFileName("数据恢复", "BAK文件|*.BAK|所有文件|*.*", dir.path());
    QVERIFY(chosen.isEmpty());
    QCOMPARE(title, QString(save ? "数据备份" : "数据恢复"));
    QCOMPARE(lookIn, QString("查找范围："));
    QVERIFY2(buttons.contains("取消"), qPrintable(buttons.join('|')));
    // Either form of the button text is accepted, with or without the mnemonic.
    QVERIFY2(buttons.contains(save ? "保存(&S)" : "打开(&O)") || buttons.contains(save ? "保存" : "打开"),
             qPrintable(buttons.join('|')));
}

// A second holder of the same name is refused while the first holds the lock; the inner scope
// releases that holder, and a different name is independent of both.
void TestCommon::singleInstance()
{
    QTemporaryDir dir;
    SingleInstance first(MutexName, dir.path());
    QVERIFY(first.acquire());
    {
        SingleInstance second(MutexName, dir.path());
        QVERIFY(!second.acquire());
    }
    SingleInstance other(QStringLiteral("another"), dir.path());
    QVERIFY(other.acquire());
}

// Without a runtime folder the lock goes to the temporary folder, which every user shares.
// Another user's lock file there, which this user cannot open (a folder stands in for it
// here, as the tests run as root), must not let two copies of this user's program run.
void TestCommon::singleInstanceWithoutRuntimeFolder()
{
    QTemporaryDir tmp;
    QVERIFY(QDir(tmp.path()).mkdir(MutexName + ".lock"));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray previousTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", tmp.path().toUtf8());
    // Results are kept in variables and checked only after the environment is restored, because a
    // failing QVERIFY returns from the test and would otherwise leave the environment changed.
    bool firstRuns = false, secondRuns = true;
    {
        SingleInstance first(MutexName);
        SingleInstance second(MutexName);
        firstRuns = first.acquire();
        secondRuns = second.acquire();
    }
    if (!runtime.isNull())
        qputenv("XDG_RUNTIME_DIR", runtime);
    // Puts TMPDIR back as it was, or unsets it if it was not set before.
    previousTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", previousTmp);
    QVERIFY(firstRuns);
    QVERIFY(!secondRuns);
}

void TestCommon::copyReplacing()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.bin");
    const QString target = dir.filePath("target.bin");
    QFile s(source);
    QVERIFY(s.open(QIODevice::WriteOnly));
    // 3 << 20 is 3145728 bytes, the size checked after each copy.
    s.write(QByteArray(3 << 20, 'x'));
    s.close();
    QFile t(target);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("old");
    t.close();

    QVERIFY(CopyFileReplacing(source, target));
    QCOMPARE(QFileInfo(target).size(), qint64(3 << 20));

    // A failed copy leaves the target as it was and no temporary files behind.
    QVERIFY(!CopyFileReplacing(dir.filePath("missing.bin"), target));
    QCOMPARE(QFileInfo(target).size(), qint64(3 << 20));
    QVERIFY(!CopyFileReplacing(source, dir.filePath("missing folder/target.bin")));
    // Only the source and the target remain, so neither failed copy left a temporary file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

HYJF_TEST_MAIN(TestCommon)
#include "tst_common.moc"
