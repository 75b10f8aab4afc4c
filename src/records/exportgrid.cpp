/*
 * Exports a record grid to a file the operator picks, in one of five formats chosen through the
 * save dialog's filter. The chosen filter index is stored back on the grid, converted to
 * ExportFormat, and then used for both the file extension and the writer. Exports with many rows
 * get a window-modal progress dialog. The write callback checks that dialog to report progress and
 * to stop when Cancel is pressed.
 */
#include "exportgrid.h"

#include "common/dialogs.h"
#include "recordgrid.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include <memory>

// The text is kept as a QString as well as in the runtime_error message, which holds it converted
// to UTF-8.
ExportError::ExportError(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

namespace GridExport {

QString filter()
{
    // Caption and pattern pairs. ExportGrid casts the chosen index, 1 to 5, straight into
    // ExportFormat, so the order of these entries decides the format.
    return QStringLiteral("文本|*.TXT|CSV|*.CSV|HTLM|*.HTM|RTF|*.RTF|XLS|*.XLSX");
}

QString extension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Text:
        return QStringLiteral("txt");
    case ExportFormat::Csv:
        return QStringLiteral("csv");
    case ExportFormat::Html:
        return QStringLiteral("htm");
    case ExportFormat::Rtf:
        return QStringLiteral("rtf");
    case ExportFormat::Excel:
        return QStringLiteral("xlsx");
    }
    // Reached only with a value outside the listed cases, such as one cast from an integer.
    return QStringLiteral("txt");
}

QString fileName(const QString &chosen, ExportFormat format)
{
    const QString ext = extension(format);
    // Only the trailing characters are compared, ignoring case. For example, "data.CSV" stays as
    // it is, while "data" becomes "data.csv".
    if (chosen.right(ext.size()).compare(ext, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + ext;
}

} // namespace GridExport

namespace {
// Beyond this many rows the export shows how far it is.
constexpr qint64 ProgressFrom = 5000;
} // namespace

bool ExportGrid(RecordGrid *grid)
{
    QWidget *window = grid->window();
    int filter = grid->exportFilter();
    const QString chosen
        = Dialogs::saveFileName(QStringLiteral("导出数据"), GridExport::filter(),
                                QStringLiteral("file1"), &filter, window);
    if (chosen.isEmpty())
        return false;
    // A 0 or out-of-range index is clamped to 1 or 5 before it is stored on the grid and cast.
    filter = qBound(1, filter, 5);
    grid->setExportFilter(filter);
    const auto format = ExportFormat(filter);
    const QString path = GridExport::fileName(chosen, format);
    // An existing file is replaced only after the operator confirms. Declining returns false, the
    // same as cancelling the dialog.
    if (QFileInfo::exists(path)
        && !Dialogs::confirm(
            QStringLiteral("系统提示"),
            QStringLiteral("%1 已存在。\n要替换它吗？").arg(QFileInfo(path).fileName()),
            MsgIcon::Question, window))
        return false;

    const GridSnapshot snapshot = grid->snapshot();
    const qint64 total = grid->totalRowCount();
    std::unique_ptr<QProgressDialog> dialog;
    GridExport::Progress progress;
    // Up to 5000 rows, progress stays empty and no dialog appears. For example, 12000 rows gives a
    // range of 0 to 12000. Counts above INT_MAX are capped at INT_MAX.
    if (total > ProgressFrom) {
        dialog = std::make_unique<QProgressDialog>(QStringLiteral("正在导出数据…"),
                                                   QStringLiteral("取消"), 0,
                                                   int(qMin<qint64>(total, INT_MAX)), window);
        dialog->setObjectName(QStringLiteral("exportProgress"));
        dialog->setWindowTitle(QStringLiteral("导出数据"));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->setValue(0);
        // Clamps the count to the range and returns false once Cancel is pressed. The dialog stays
        // alive because the unique_ptr lasts until the write returns.
        progress = [d = dialog.get()](qint64 written) {
            d->setValue(int(qMin<qint64>(written, d->maximum())));
            return !d->wasCanceled();
        };
    }
    // The result is the writer's. The progress dialog is deleted when this function returns.
    return GridExport::write(snapshot, path, format, progress);
}
