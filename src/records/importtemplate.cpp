/*
 * Writes the two empty import templates for a list of fields. One is a CSV file with the field
 * titles, written through GridExport. The other is an xlsx workbook built with libxlsxwriter,
 * whose columns are formatted by field kind and whose bold title row is frozen. paths() derives
 * both names from one chosen name; write() writes the CSV first and then the workbook, reporting
 * failures as ExportError.
 */
#include "importtemplate.h"

#include "exportgrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace {

void writeWorkbook(const QString &path, const QList<Import::Field> &fields)
{
    // Written beside the target and renamed over it, as every export is.
    QTemporaryFile temp(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".template-XXXXXX.xlsx")));
    if (!temp.open())
        throw ExportError(QStringLiteral("无法写入文件 %1：%2").arg(path, temp.errorString()));
    temp.close();
    lxw_workbook *book = workbook_new(QFile::encodeName(temp.fileName()).constData());
    if (!book)
        throw ExportError(QStringLiteral("无法写入文件 %1").arg(path));
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    // "@" is the text number format, so digits typed under a title stay text.
    format_set_num_format(bold, "@");
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int i = 0; i < fields.size(); ++i) {
        const Import::Field &f = fields.at(i);
        // Number columns get no column format; Date columns get yyyy-mm-dd; Key and Text columns
        // get text.
        lxw_format *column = f.kind == Import::FieldKind::Number ? nullptr
                             : f.kind == Import::FieldKind::Date ? date
                                                                 : text;
        // Text fields longer than 50 characters get a width of 30, all others 14.
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), f.kind == Import::FieldKind::Text && f.maxLength > 50 ? 30 : 14,
                             column);
        worksheet_write_string(sheet, 0, lxw_col_t(i), Import::Title(f).toUtf8().constData(), bold);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw ExportError(QStringLiteral("无法写入文件 %1：%2").arg(path, QString::fromUtf8(lxw_strerror(error))));
    GridExport::replaceWith(temp.fileName(), path);
    // Auto-remove is turned off only once replaceWith has returned. An exception anywhere earlier
    // lets the destructor remove the temporary file.
    temp.setAutoRemove(false);
}

} // namespace

namespace ImportTemplate {

QStringList paths(const QString &chosen)
{
    // Removes a trailing .csv, then a trailing .xlsx, ignoring case. "会员.CSV" gives "会员.csv" and
    // "会员.xlsx", and "a.xlsx.csv" loses both endings to give "a".
    QString base = chosen;
    for (const QString &ext : {QStringLiteral(".csv"), QStringLiteral(".xlsx")})
        if (base.endsWith(ext, Qt::CaseInsensitive))
            base.chop(ext.size());
    return {base + QStringLiteral(".csv"), base + QStringLiteral(".xlsx")};
}

void write(const QString &chosen, const QList<Import::Field> &fields)
{
    const QStringList files = paths(chosen);
    GridSnapshot titles;
    for (const Import::Field &f : fields)
        titles.columns << GridColumn{Import::Title(f)};
    // The snapshot holds only the title columns, so the CSV gets just the title line.
    GridExport::write(titles, files.at(0), ExportFormat::Csv);
    writeWorkbook(files.at(1), fields);
}

} // namespace ImportTemplate
