/*
 * QtTest cases for exporting a record grid to text, CSV, HTML, RTF and xlsx files. Each case fills
 * the fixture's table, binds a RecordGrid to a query or to held rows, and exports either through
 * ExportGrid, whose dialogs the Fixture answers from queued fileNames, filterChoices and answers,
 * or directly through GridExport::write on a grid snapshot. The file is parsed back with the
 * Readback functions and compared with the title row and the expected cell texts. Some cases also
 * check raw bytes, file modes, progress, cancellation and failure, and how LibreOffice reads the
 * files. The integers 1 to 5 select text, CSV, HTML, RTF and xlsx, as extensionRule_data shows.
 */
#include "data/dm1frm.h"
#include "data/sql.h"
#include "readback.h"
#include "records/exportgrid.h"
#include "records/recordgrid.h"
#include "support/fixture.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

namespace {

// Five columns in the table's order. Only the first gives a title that differs from its field, and
// titles expects an empty title to appear as the field name. The last column uses the Time format.
QList<GridColumn> columns()
{
    return { { "会员卡号", "卡号", 90 },
             { "会员姓名", {}, 80 },
             { "退/换货说明", {}, 120 },
             { "增减积分", {}, 55 },
             { "时间", {}, 70, CellFormat::Time } };
}

// The header row that every readback begins with, in the order of columns().
const QStringList titles { "卡号", "会员姓名", "退/换货说明", "增减积分", "时间" };

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An empty array on failure makes the comparison fail instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows of cell texts as a file of the format holds them, titles first.
Readback::Table readBack(const QString &path, ExportFormat format)
{
    switch (format) {
    case ExportFormat::Text:
        return Readback::delimited(readAll(path), QLatin1Char('\t'));
    case ExportFormat::Csv:
        return Readback::delimited(readAll(path), QLatin1Char(','));
    case ExportFormat::Html:
        return Readback::html(QString::fromUtf8(readAll(path)));
    case ExportFormat::Rtf:
        return Readback::rtf(readAll(path));
    // xlsxSheet lists a row only up to its last cell element, so rows are padded with empty texts
    // to the width of titles and compare equal to the other formats.
    case ExportFormat::Excel: {
        Readback::Table table;
        for (const auto &row : Readback::xlsxSheet(path)) {
            QStringList cells;
            for (const Readback::SheetCell &c : row)
                cells << c.text;
            while (cells.size() < titles.size())
                cells << QString();
            table << cells;
        }
        return table;
    }
    }
    return {};
}

struct GridOnQuery
{
    // query is declared before grid, so it is built first and destroyed after the grid that points
    // to it.
    SharedQuery query;
    RecordGrid grid;
    GridOnQuery()
    {
        grid.setColumns(columns());
        grid.setQuery(&query);
    }
};

} // namespace

class TestExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void extensionRule_data();
    void extensionRule();
    void dialogProposesFile1AndKeepsTheType();
    void cancelAndRefusedReplaceWriteNothing();
    void emptyGridInEveryFormat_data();
    void emptyGridInEveryFormat();
    void awkwardCellsReadBack_data();
    void awkwardCellsReadBack();
    void largeExportHoldsEveryRow_data();
    void largeExportHoldsEveryRow();
    void failuresLeaveTheTargetAlone();
    void permissionsOfEveryFormat_data();
    void permissionsOfEveryFormat();
    void formulaLikeTextGuarded_data();
    void formulaLikeTextGuarded();
    void rtfTableFitsALandscapePage();
    void officeSuiteReadsTheExports();
    void heldRowsExportInTheGridsOrder_data();
    void heldRowsExportInTheGridsOrder();
};

void TestExport::extensionRule_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("written");
    // The chosen name keeps its extension only when it matches the format, ignoring case;
    // otherwise the format's extension is appended, as in report.csv to report.csv.xlsx.
    QTest::newRow("default name, Excel") << "file1" << 5 << "file1.xlsx";
    QTest::newRow("own extension in capitals") << "report.XLSX" << 5 << "report.XLSX";
    QTest::newRow("other extension") << "report.csv" << 5 << "report.csv.xlsx";
    QTest::newRow("old Excel name") << "report.xls" << 5 << "report.xls.xlsx";
    QTest::newRow("text") << "report" << 1 << "report.txt";
    QTest::newRow("csv kept") << "a.Csv" << 2 << "a.Csv";
    QTest::newRow("html") << "b.html" << 3 << "b.html.htm";
    QTest::newRow("rtf") << "c.rtf.doc" << 4 << "c.rtf.doc.rtf";
}

void TestExport::extensionRule()
{
    QFETCH(QString, chosen);
    QFETCH(int, format);
    QFETCH(QString, written);
    QCOMPARE(GridExport::fileName(chosen, ExportFormat(format)), written);
}

void TestExport::dialogProposesFile1AndKeepsTheType()
{
    Fixture fx;
    fx.exec("insert into 流水记录 (会员卡号, 增减积分) values ('A', 1)");
    GridOnQuery g;
    g.query.setStatement("select * from 流水记录");
    QTemporaryDir dir;
    const QString oldCurrent = QDir::currentPath();
    // The bare name "file1" is resolved against the current directory, so that directory is moved
    // into the temporary one and restored at the end.
    QDir::setCurrent(dir.path());

    fx.dialogs.fileNames << "file1";
    QVERIFY(ExportGrid(&g.grid));
    QVERIFY(QFile::exists(dir.filePath("file1.xlsx")));
    // The first dialog proposed "file1" and showed filter 5, the xlsx type.
    QCOMPARE(fx.dialogs.initialNames, QStringList({ "file1" }));
    QCOMPARE(fx.dialogs.fileCaptions, QStringList({ "导出数据" }));
    QCOMPARE(fx.dialogs.fileFilters,
             QStringList({ "文本|*.TXT|CSV|*.CSV|HTLM|*.HTM|RTF|*.RTF|XLS|*.XLSX" }));
    QCOMPARE(fx.dialogs.shownFilters, QList<int>({ 5 }));

    fx.dialogs.fileNames << dir.filePath("report");
    fx.dialogs.filterChoices << 1;
    QVERIFY(ExportGrid(&g.grid));
    QVERIFY(QFile::exists(dir.filePath("report.txt")));
    // The type chosen last is shown next time.
    fx.dialogs.fileNames << dir.filePath("again");
    QVERIFY(ExportGrid(&g.grid));
    // The first two dialogs showed 5; the third shows 1, the text type chosen in the second.
    QCOMPARE(fx.dialogs.shownFilters, QList<int>({ 5, 5, 1 }));
    QVERIFY(QFile::exists(dir.filePath("again.txt")));
    QVERIFY(fx.dialogs.messages.isEmpty());
    QDir::setCurrent(oldCurrent);
}

void TestExport::cancelAndRefusedReplaceWriteNothing()
{
    Fixture fx;
    GridOnQuery g;
    g.query.setStatement("select * from 流水记录");
    // With no file name queued the dialog is cancelled, so ExportGrid returns false and shows no
    // message.
    QVERIFY(!ExportGrid(&g.grid));
    QVERIFY(fx.dialogs.messages.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath("old.csv");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    fx.dialogs.fileNames << path;
    fx.dialogs.filterChoices << 2;
    // Cancel answers the replace prompt, so the old bytes must remain.
    fx.dialogs.answers << MsgResult::Cancel;
    QVERIFY(!ExportGrid(&g.grid));
    QCOMPARE(fx.dialogs.lastText(), "old.csv 已存在。\n要替换它吗？");
    QCOMPARE(readAll(path), QByteArray("keep me"));

    // This time no answer is queued and the export is expected to replace the file; the table is
    // empty, so only the title row is written.
    fx.dialogs.fileNames << path;
    QVERIFY(ExportGrid(&g.grid));
    QCOMPARE(readBack(path, ExportFormat::Csv), Readback::Table({ titles }));
}

void TestExport::emptyGridInEveryFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("closed");
    // Each of the five formats runs twice, with and without a statement, giving ten rows.
    for (int f = 1; f <= 5; ++f) {
        QTest::addRow("format %d, closed query", f) << f << true;
        QTest::addRow("format %d, no rows", f) << f << false;
    }
}

void TestExport::emptyGridInEveryFormat()
{
    QFETCH(int, format);
    QFETCH(bool, closed);
    Fixture fx;
    GridOnQuery g;
    // Without a statement the query never runs; either way only titles are expected.
    if (!closed)
        g.query.setStatement("select * from 流水记录");
    QTemporaryDir dir;
    fx.dialogs.fileNames << dir.filePath("empty");
    fx.dialogs.filterChoices << format;
    QVERIFY(ExportGrid(&g.grid));
    // The expected path is built with fileName, since the export adds the chosen format's
    // extension to "empty".
    const QString path = GridExport::fileName(dir.filePath("empty"), ExportFormat(format));
    QVERIFY(QFile::exists(path));
    QCOMPARE(readBack(path, ExportFormat(format)), Readback::Table({ titles }));
}

void TestExport::awkwardCellsReadBack_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("text") << 1;
    QTest::newRow("csv") << 2;
    QTest::newRow("html") << 3;
    QTest::newRow("rtf") << 4;
    QTest::newRow("xlsx") << 5;
}

void TestExport::awkwardCellsReadBack()
{
    QFETCH(int, format);
    Fixture fx;
    // The rows hold separators, quotes, a tab, HTML markup, RTF braces and a backslash, a line
    // break, a character outside the BMP, an empty text and a null. None begins with = + - @ or a
    // tab, so the formula guard leaves them unchanged in every format.
    const QList<QVariantList> rows {
        { "A,1", "他说\"好\"", "a\tb", 12.5, "9:05:03" },
        { "<b>&amp;</b>", "{王} \\par 五", "第一行\n第二行", -3.75, "23:59:59" },
        { "'; drop table 流水记录; --", "𠀀张", "", 0, QVariant() },
        { "\"", ",", "\"\"", 100000, "00:00:00" },
    };
    for (const QVariantList &r : rows)
        fx.exec("insert into 流水记录 (会员卡号, 会员姓名, \"退/换货说明\", 增减积分, 时间) values "
                "(?,?,?,?,?)",
                r);
    GridOnQuery g;
    g.query.setStatement("select * from 流水记录");
    QTemporaryDir dir;
    const QString path = GridExport::fileName(dir.filePath("cells"), ExportFormat(format));
    QVERIFY(GridExport::write(g.grid.snapshot(), path, ExportFormat(format)));

    Readback::Table expected { titles };
    // The texts of the number and time columns come from Sql::text and CellText rather than
    // literals.
    for (const QVariantList &r : rows)
        expected << QStringList { r[0].toString(), r[1].toString(), r[2].toString(),
                                  Sql::text(r[3]), CellText(r[4], CellFormat::Time) };
    QCOMPARE(readBack(path, ExportFormat(format)), expected);

    const QByteArray bytes = readAll(path);
    switch (ExportFormat(format)) {
    case ExportFormat::Csv:
        // CSV must start with a UTF-8 byte order mark; the default branch, reached here only by
        // the text format, must not.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Quote doubling inside a quoted field, as delimited() expects.
        QVERIFY(bytes.contains("\"他说\"\"好\"\"\""));
        break;
    case ExportFormat::Html:
        QVERIFY(bytes.contains("<meta charset=\"utf-8\">"));
        QVERIFY(bytes.contains("&lt;b&gt;&amp;amp;&lt;/b&gt;"));
        // Office suites ignore white-space: pre-wrap; a line break is a <br>.
        QVERIFY(bytes.contains(QString("第一行<br>第二行").toUtf8()));
        // Text cells are text to both suites; numbers stay numbers.
        QVERIFY(bytes.contains("<td class=\"t\" sdnum=\"2052;0;@\">A,1</td>"));
        QVERIFY(bytes.contains("<td>12.5</td>"));
        break;
    case ExportFormat::Rtf:
        // Plain ASCII: every Chinese character is a \u escape.
        for (const char c : bytes)
            QVERIFY(uchar(c) < 0x80);
        QVERIFY(bytes.contains("\\{\\u29579?\\} \\\\par"));
        break;
    case ExportFormat::Excel: {
        const Readback::Sheet sheet = Readback::xlsxSheet(path);
        // Sheet row 1 is the first data row; column 3 holds the points as a number, while columns
        // 0 and 4 are text.
        QVERIFY(sheet.at(1).at(3).number);
        QCOMPARE(sheet.at(1).at(3).text.toDouble(), 12.5);
        QVERIFY(!sheet.at(1).at(0).number);
        QVERIFY(!sheet.at(1).at(4).number);
        break;
    }
    default:
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    }
}

void TestExport::largeExportHoldsEveryRow_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("csv") << 2;
    QTest::newRow("xlsx") << 5;
}

void TestExport::largeExportHoldsEveryRow()
{
    QFETCH(int, format);
    Fixture fx;
    {
        // One transaction holds all 200000 inserts; the recursive CTE counts i from 1 to 200000
        // and the points are i * 0.5.
        TransactionGuard tx;
        fx.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000) "
                "insert into 流水记录 (会员卡号, 会员姓名, 增减积分, 时间) select 'C' || i, "
                "'会员', i * 0.5, '10:00:00' from n");
        tx.commit();
    }
    GridOnQuery g;
    g.query.setStatement("select * from 流水记录");
    // The grid has fetched only its first 256 rows.
    QCOMPARE(g.grid.fetchedRowCount(), 256);
    QTemporaryDir dir;
    const QString path = GridExport::fileName(dir.filePath("big"), ExportFormat(format));
    fx.dialogs.fileNames << path;
    fx.dialogs.filterChoices << format;
    bool progressShown = false;
    QTimer poll;
    // A zero-interval timer fires whenever the event loop turns during the export, so it sees the
    // progress dialog while it exists; progressShown is set only if its maximum equals the row
    // count.
    QObject::connect(&poll, &QTimer::timeout, &g.grid, [&] {
        if (auto *d = g.grid.findChild<QProgressDialog *>("exportProgress"))
            progressShown |= d->maximum() == 200000;
    });
    poll.start(0);
    QVERIFY(ExportGrid(&g.grid));
    poll.stop();
    QVERIFY(progressShown);
    // The progress dialog must be gone once ExportGrid returns.
    QVERIFY(!g.grid.findChild<QProgressDialog *>("exportProgress"));
    // Only the grid's first rows were ever held; the file has them all.
    QCOMPARE(g.grid.fetchedRowCount(), 256);
    if (ExportFormat(format) == ExportFormat::Csv) {
        const QByteArray bytes = readAll(path);
        // 200001 lines are the title plus every row. The last has i = 200000: card C200000, an
        // empty third column, points 200000 * 0.5 = 100000 and time 10:00:00.
        QCOMPARE(bytes.count("\r\n"), 200001);
        QVERIFY(bytes.endsWith("C200000,会员,,100000,10:00:00\r\n"));
    } else {
        const Readback::Sheet sheet = Readback::xlsxSheet(path);
        QCOMPARE(sheet.size(), 200001);
        QCOMPARE(sheet.last().at(0).text, "C200000");
        QCOMPARE(sheet.last().at(3).text.toDouble(), 100000.0);
    }
}

void TestExport::failuresLeaveTheTargetAlone()
{
    Fixture fx;
    fx.exec("insert into 流水记录 (会员卡号) values ('A')");
    GridOnQuery g;
    g.query.setStatement("select * from 流水记录");
    QTemporaryDir dir;
    // A target inside a missing directory makes write throw ExportError, for CSV and for xlsx
    // alike.
    QVERIFY_THROWS_EXCEPTION(
        ExportError,
        GridExport::write(g.grid.snapshot(), dir.filePath("no/such/x.csv"), ExportFormat::Csv));
    QVERIFY_THROWS_EXCEPTION(
        ExportError,
        GridExport::write(g.grid.snapshot(), dir.filePath("no/such/x.xlsx"), ExportFormat::Excel));

    // A stopped export keeps the file that was there, in every format.
    for (int f = 1; f <= 5; ++f) {
        const QString path = dir.filePath(QString("kept%1").arg(f));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        // A progress callback returning false stops the export, and write returns false.
        QVERIFY(!GridExport::write(g.grid.snapshot(), path, ExportFormat(f),
                                   [](qint64) { return false; }));
        QCOMPARE(readAll(path), QByteArray("old"));
    }
    // Only the five kept files remain, hidden ones included, so a stopped export leaves no other
    // file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

void TestExport::permissionsOfEveryFormat_data()
{
    QTest::addColumn<int>("format");
    // Each row is named after the format's extension.
    for (int f = 1; f <= 5; ++f)
        QTest::addRow("%s", qPrintable(GridExport::extension(ExportFormat(f)))) << f;
}

// Every format gets what a new file gets, and a file exported again keeps its own mode.
void TestExport::permissionsOfEveryFormat()
{
    QFETCH(int, format);
    Fixture fx;
    fx.exec("insert into 流水记录 (会员卡号) values ('A')");
    GridOnQuery g;
    g.query.setStatement("select * from 流水记录");
    QTemporaryDir dir;
    // With umask 022 a new file gets 0666 & ~022 = 0644. The umask is restored before any check,
    // so a failing check cannot leave it changed.
    const mode_t oldMask = ::umask(022);
    const auto modeOf = [](const QString &path) {
        struct stat st;
        // Masking with 07777 drops the file-type bits; a failed stat gives 0.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    const QString path = GridExport::fileName(dir.filePath("shared"), ExportFormat(format));
    const bool written = GridExport::write(g.grid.snapshot(), path, ExportFormat(format));
    const mode_t created = modeOf(path);
    ::chmod(QFile::encodeName(path).constData(), 0664);
    const bool rewritten = GridExport::write(g.grid.snapshot(), path, ExportFormat(format));
    const mode_t kept = modeOf(path);
    ::umask(oldMask);
    QVERIFY(written && rewritten);
    QCOMPARE(created, mode_t(0644));
    QCOMPARE(kept, mode_t(0664));
    // value() gives an empty string instead of failing when the table is shorter than expected.
    QCOMPARE(readBack(path, ExportFormat(format)).value(1).value(0), QString("A"));
}

void TestExport::formulaLikeTextGuarded_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("written");
    // Text starting with =, +, -, @ or a tab gets an apostrophe. A negative number, an = later in
    // the text, text already starting with an apostrophe, and leading zeros are written as they
    // are.
    QTest::newRow("formula") << QVariant("=HYPERLINK(\"http://x\",\"y\")")
                             << "'=HYPERLINK(\"http://x\",\"y\")";
    QTest::newRow("plus") << QVariant("+86 138") << "'+86 138";
    QTest::newRow("minus as text") << QVariant("-1+2") << "'-1+2";
    QTest::newRow("at") << QVariant("@SUM(A1)") << "'@SUM(A1)";
    QTest::newRow("tab first") << QVariant("\t=1") << "'\t=1";
    QTest::newRow("negative number") << QVariant(-3.75) << "-3.75";
    QTest::newRow("equals inside") << QVariant("a=b") << "a=b";
    QTest::newRow("apostrophe already") << QVariant("'=x") << "'=x";
    QTest::newRow("leading zeros") << QVariant("000123") << "000123";
}

// A spreadsheet runs a text cell beginning with = + - @ as a formula; CSV and text files
// write it behind an apostrophe. Numbers, negative ones too, stay as they are.
void TestExport::formulaLikeTextGuarded()
{
    QFETCH(QVariant, value);
    QFETCH(QString, written);
    Fixture fx;
    // A double goes into the points column with card "C1"; any other value goes into the card
    // column with points 1.
    fx.exec("insert into 流水记录 (会员卡号, 增减积分) values (?, ?)",
            { value.typeId() == QMetaType::Double ? QVariant("C1") : value,
              value.typeId() == QMetaType::Double ? value : QVariant(1) });
    GridOnQuery g;
    g.query.setStatement("select * from 流水记录");
    QTemporaryDir dir;
    // Column 3 is the points column and 0 the card column, matching the insert above.
    const int column = value.typeId() == QMetaType::Double ? 3 : 0;
    for (const ExportFormat format : { ExportFormat::Text, ExportFormat::Csv }) {
        const QString path = GridExport::fileName(dir.filePath("cells"), format);
        QVERIFY(GridExport::write(g.grid.snapshot(), path, format));
        QCOMPARE(readBack(path, format).value(1).value(column), written);
    }
    // The workbook keeps the text exactly: its cells are typed.
    const QString xlsx = GridExport::fileName(dir.filePath("cells"), ExportFormat::Excel);
    QVERIFY(GridExport::write(g.grid.snapshot(), xlsx, ExportFormat::Excel));
    // The workbook must hold the plain text, without the apostrophe.
    QCOMPARE(readBack(xlsx, ExportFormat::Excel).value(1).value(column), Sql::text(value));
}

void TestExport::rtfTableFitsALandscapePage()
{
    Fixture fx;
    // The journal's columns: 950 pixels, 14,250 twips at 15 twips a pixel.
    QList<GridColumn> wide;
    // Eleven columns alternate widths 120 and 55, so column 0 is more than twice as wide as column
    // 1, which the last check relies on.
    for (int i = 0; i < 11; ++i)
        wide << GridColumn { "会员卡号", QString("列%1").arg(i), i % 2 ? 55 : 120 };
    SharedQuery query;
    RecordGrid grid;
    grid.setColumns(wide);
    grid.setQuery(&query);
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.rtf");
    // The query has no statement, so only the title row is written and its 11 \cellx edges are the
    // only ones in the file.
    QVERIFY(GridExport::write(grid.snapshot(), path, ExportFormat::Rtf));
    const QByteArray bytes = readAll(path);
    // Returns the number after the first occurrence of the control word, or -1 when it is absent.
    const auto number = [&bytes](const char *word) {
        const QRegularExpressionMatch m
            = QRegularExpression(QString("\\\\%1(\\d+)").arg(word)).match(QString::fromLatin1(bytes));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    QVERIFY(bytes.contains("\\landscape"));
    const int paperWidth = number("paperw");
    QVERIFY(paperWidth > number("paperh"));
    QVERIFY(number("paperh") > 0);
    const int textWidth = paperWidth - number("margl") - number("margr");
    QList<int> rights;
    // \cellx values are cumulative right edges, so the last one is the table's full width.
    for (auto m = QRegularExpression("\\\\cellx(\\d+)").globalMatch(QString::fromLatin1(bytes)); m.hasNext();)
        rights << m.next().captured(1).toInt();
    QCOMPARE(rights.size(), 11);
    QVERIFY(rights.last() <= textWidth);
    // The last edge must fall within 10 twips of the text width, so the columns are scaled to fill
    // it.
    QVERIFY(rights.last() > textWidth - 11);
    // Each column keeps its share: a wide column twice and more the narrow one.
    QVERIFY(rights.at(0) > 2 * (rights.at(1) - rights.at(0)));
}

// The files as LibreOffice reads them: each export converted headless to CSV (spreadsheet
// formats, formulas evaluated) or to the word processor's own format (RTF).
void TestExport::officeSuiteReadsTheExports()
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed");
    Fixture fx;
    const QList<QVariantList> rows {
        { "000123", "=1+1", "第一行\n第二行", -3.75, "9:05:03" },
        { "6222021234567890123", "=HYPERLINK(\"http://x\";\"y\")", "@SUM(1)", 12.5, "23:59:59" },
        { "+86 138", "-1+2", "", 0, QVariant() },
    };
    for (const QVariantList &r : rows)
        fx.exec("insert into 流水记录 (会员卡号, 会员姓名, \"退/换货说明\", 增减积分, 时间) values "
                "(?,?,?,?,?)",
                r);
    GridOnQuery g;
    g.query.setStatement("select * from 流水记录");
    QTemporaryDir dir;
    // A profile inside the temporary directory keeps the run apart from the user's own. The
    // process gets 120 seconds and must exit with 0; results go to "out".
    const auto convert = [&](const QString &file, const QString &filter, const QString &to) {
        QProcess office;
        office.setProcessChannelMode(QProcess::MergedChannels);
        office.start(soffice, { "-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                                "--headless", "--infilter=" + filter, "--convert-to", to, "--outdir",
                                dir.filePath("out"), file });
        QVERIFY(office.waitForFinished(120000));
        QCOMPARE(office.exitCode(), 0);
    };
    // The first token after the filter name is the separator's character code: 44 for the comma
    // here, and 9 for the tab in the loop below.
    const QString toCsv = "csv:Text - txt - csv (StarCalc):44,34,76,1";
    const auto exported = [&](ExportFormat format) {
        const QString path
            = GridExport::fileName(dir.filePath("journal-" + GridExport::extension(format)), format);
        if (!GridExport::write(g.grid.snapshot(), path, format))
            return QString();
        return path;
    };
    // Calc ends its lines with LF alone.
    const auto calcCells = [&](const QString &format) {
        QByteArray bytes = readAll(dir.filePath("out/journal-" + format + ".csv"));
        // delimited() ends rows only at CRLF, so every LF becomes CRLF first, and those inside
        // quoted fields are then turned back into LF.
        Readback::Table table = Readback::delimited(bytes.replace("\n", "\r\n"), QLatin1Char(','));
        for (QStringList &row : table)
            row.replaceInStrings("\r\n", "\n");
        return table;
    };

    // HTML: every text as typed, formulas not run, the line break kept; numbers as numbers.
    convert(exported(ExportFormat::Html), "HTML (StarCalc)", toCsv);
    // Built the same way as in awkwardCellsReadBack.
    Readback::Table expected { titles };
    for (const QVariantList &r : rows)
        expected << QStringList { r[0].toString(), r[1].toString(), r[2].toString(),
                                  Sql::text(r[3]), CellText(r[4], CellFormat::Time) };
    QCOMPARE(calcCells("htm"), expected);

    // CSV and text: no formula runs; a spreadsheet drops the zeros of 000123 there, as the
    // manual says (the workbook keeps them).
    for (const auto &[format, separator] :
         { std::pair { ExportFormat::Csv, 44 }, std::pair { ExportFormat::Text, 9 } }) {
        const QString path = exported(format);
        convert(path, QString("Text - txt - csv (StarCalc):%1,34,76,1").arg(separator), toCsv);
        const Readback::Table cells = calcCells(GridExport::extension(format));
        // Four rows: the title plus the three inserted ones. The apostrophe stays visible as text,
        // and -3.75 still reads as a number.
        QCOMPARE(cells.size(), 4);
        QCOMPARE(cells.at(1).at(1), QString("'=1+1"));
        QCOMPARE(cells.at(2).at(1), QString("'=HYPERLINK(\"http://x\";\"y\")"));
        QCOMPARE(cells.at(2).at(2), QString("'@SUM(1)"));
        QCOMPARE(cells.at(3).at(0), QString("'+86 138"));
        QCOMPARE(cells.at(3).at(1), QString("'-1+2"));
        QCOMPARE(cells.at(1).at(3), QString("-3.75"));
    }

    // RTF: Writer lays the table on a landscape page, within the margins.
    convert(exported(ExportFormat::Rtf), "Rich Text Format", "odt");
    // An ODT file is a zip archive, so its XML parts are read with zipMember.
    const QString odt = dir.filePath("out/journal-rtf.odt");
    const QString styles = QString::fromUtf8(Readback::zipMember(odt, "styles.xml"));
    const QString content = QString::fromUtf8(Readback::zipMember(odt, "content.xml"));
    QVERIFY2(!content.isEmpty(), "Writer did not read the RTF file");
    // Lengths in millimetres, whatever unit Writer chose.
    const auto length = [](const QString &xml, const QString &attribute) {
        const QRegularExpressionMatch m
            = QRegularExpression(attribute + "=\"(-?[0-9.]+)(in|cm|mm)\"").match(xml);
        if (!m.hasMatch())
            return -1.0;
        // The first match is converted to millimetres: "1.2cm" gives 12 and "1in" gives 25.4; a
        // missing attribute gives -1.
        const double perUnit = m.captured(2) == "in" ? 25.4 : m.captured(2) == "cm" ? 10.0 : 1.0;
        return m.captured(1).toDouble() * perUnit;
    };
    const double pageWidth = length(styles, "fo:page-width");
    const double pageHeight = length(styles, "fo:page-height");
    QVERIFY2(pageWidth > pageHeight && pageHeight > 0, qPrintable(QString("page %1 x %2 mm").arg(pageWidth).arg(pageHeight)));
    const double textWidth = pageWidth - length(styles, "fo:margin-left") - length(styles, "fo:margin-right");
    // The first style:width in content.xml is taken as the table width, with 0.5 mm allowed over
    // the text width.
    const double tableWidth = length(content, "style:width");
    QVERIFY2(tableWidth > 0 && tableWidth <= textWidth + 0.5,
             qPrintable(QString("table %1 mm, text %2 mm").arg(tableWidth).arg(textWidth)));
    for (const QString &title : titles)
        QVERIFY2(content.contains(title.toHtmlEscaped()), qPrintable(title));
}

void TestExport::heldRowsExportInTheGridsOrder_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("csv") << 2;
    QTest::newRow("xlsx") << 5;
}

// Figures computed elsewhere (a chart's) go out as the grid shows them: its order, its texts,
// numbers as numbers and card numbers with leading zeros as text.
void TestExport::heldRowsExportInTheGridsOrder()
{
    QFETCH(int, format);
    Fixture fx;
    // This grid has no query; its rows are held in memory.
    RecordGrid grid;
    grid.setColumns(columns());
    // The fields come in an order different from the columns, and the third column's field is
    // absent, so it exports as empty text.
    grid.setRows({ "增减积分", "会员卡号", "时间", "会员姓名" },
                 { { 2.5, "007", "9:05:03", "甲" },
                   { 10, "=1+1", QVariant(), "乙" },
                   { -0.1, "12", "23:59:59", QVariant() } });
    // Sorting points in descending order gives 10, 2.5 and -0.1, the order of the expected rows.
    grid.setSortKeys({ { "增减积分", Qt::DescendingOrder } });
    QTemporaryDir dir;
    const QString path = GridExport::fileName(dir.filePath("held"), ExportFormat(format));
    QVERIFY(GridExport::write(grid.snapshot(), path, ExportFormat(format)));
    // Only CSV guards the formula text; the xlsx cell is typed as text and keeps "=1+1".
    const QString guarded = format == 2 ? "'=1+1" : "=1+1";
    // Null values read back as empty, and "9:05:03" is written as "09:05:03".
    QCOMPARE(readBack(path, ExportFormat(format)),
             Readback::Table({ titles,
                               { guarded, "乙", "", "10", "" },
                               { "007", "甲", "", "2.5", "09:05:03" },
                               { "12", "", "", "-0.1", "23:59:59" } }));
    if (ExportFormat(format) == ExportFormat::Excel) {
        const Readback::Sheet sheet = Readback::xlsxSheet(path);
        // Sheet row 2 is the row of card "007", below the titles and the "=1+1" row.
        QVERIFY(!sheet.at(2).at(0).number); // "007" stays text
        QVERIFY(sheet.at(2).at(3).number);
    }
}

HYJF_TEST_MAIN(TestExport)
#include "tst_export.moc"
