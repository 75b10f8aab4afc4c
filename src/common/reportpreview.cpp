#include "reportpreview.h"

#include "dialogs.h"

#include <QChildEvent>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>

namespace {
PreviewProvider *installed = nullptr;

// The preview opens Qt's print dialog as its child. That dialog gives the printer the page
// size the printer itself proposes (A4) when it is accepted, so a receipt on its 120 mm paper
// would print on A4: the page the preview showed is put back before the pages are printed.
class PrintDialogWatch : public QObject
{
public:
    explicit PrintDialogWatch(QPrintPreviewDialog *preview)
        : QObject(preview)
    {
        preview->installEventFilter(this);
    }

    // What the preview showed last.
    void shown(const QPageLayout &layout) { m_shown = layout; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            auto *dialog = qobject_cast<QPrintDialog *>(static_cast<QChildEvent *>(event)->child());
            if (dialog && !dialog->property("hyjfWatched").toBool()) {
                dialog->setProperty("hyjfWatched", true);
                dialog->setWindowTitle(QStringLiteral("打印"));
                connect(dialog, qOverload<QPrinter *>(&QPrintDialog::accepted), this,
                        [this](QPrinter *printer) {
                            if (m_shown.isValid())
                                printer->setPageLayout(m_shown);
                        });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPageLayout m_shown;
};

} // namespace

namespace ReportPreview {

void show(QWidget *parent, const QString &title, const ReportPainter &paint, const QString &jobName)
{
    if (installed) {
        installed->preview(parent, title, paint);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The name the job carries in the printer's queue.
    printer.setDocName(jobName.isEmpty() ? title : jobName);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    auto *watch = new PrintDialogWatch(&dialog);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint, watch](QPrinter *p) {
                         paint(p);
                         watch->shown(p->pageLayout());
                     });
    // 900 by 700, never more than a 1024 by 768 counter screen leaves.
    QSize size(900, 700);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
    // Receipts are long narrow pages: fitting the whole page would make them unreadable.
    if (auto *view = dialog.findChild<QPrintPreviewWidget *>())
        view->fitToWidth();
    const DialogCloseHold hold(parent, &dialog);
    dialog.exec();
}

void install(PreviewProvider *provider)
{
    installed = provider;
}

} // namespace ReportPreview
