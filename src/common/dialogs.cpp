/*
 * Routes message boxes, file dialogs and document opening through a replaceable DialogProvider.
 * The Dialogs functions forward to an installed provider, or to a built-in widget one when none is
 * installed. DialogCloseHold lives for the span of each modal dialog and filters Close events on
 * the owner, the focused and active windows, active MDI documents and all their ancestors. A close
 * request there is refused and remembered, and it rejects the dialog. The refused closes are
 * posted again once the hold is destroyed. message reports a dialog dismissed this way as Cancel,
 * or as No for yes/no boxes.
 */
#include "dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// The default provider, built on QMessageBox, QFileDialog and QDesktopServices.
class WidgetDialogs final : public DialogProvider
{
public:
    MsgResult message(QWidget *parent, const QString &caption, const QString &text, MsgIcon icon,
                      MsgButtons buttons) override
    {
        // On the heap and watched: a box on the stack that is also a child of its window would
        // be freed twice if the window went first.
        QPointer<QMessageBox> box = new QMessageBox(parent ? parent : QApplication::activeWindow());
        box->setWindowTitle(caption);
        box->setText(text);
        switch (icon) {
        case MsgIcon::None: box->setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Information: box->setIcon(QMessageBox::Information); break;
        case MsgIcon::Warning: box->setIcon(QMessageBox::Warning); break;
        case MsgIcon::Error: box->setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box->setIcon(QMessageBox::Question); break;
        }
        switch (buttons) {
        case MsgButtons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
        case MsgButtons::OkCancel:
            box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box->setButtonText(QMessageBox::Ok, QStringLiteral("确定"));
            box->setButtonText(QMessageBox::Cancel, QStringLiteral("取消"));
            break;
        case MsgButtons::YesNo:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box->setButtonText(QMessageBox::Yes, QStringLiteral("是"));
            box->setButtonText(QMessageBox::No, QStringLiteral("否"));
            break;
        }
        // OkCancel and YesNo set their button text above; the Ok-only box sets it here.
        if (buttons == MsgButtons::Ok)
            box->setButtonText(QMessageBox::Ok, QStringLiteral("确定"));
        // The starting value is what a dismissed box yields if the switch below were reached.
        int answer = QMessageBox::Cancel;
        bool dismissed = false;
        {
            // The hold is scoped so its destructor, which posts the held closes, runs before the
            // box is deleted.
            const DialogCloseHold hold(parent, box);
            answer = box->exec();
            dismissed = hold.dismissed();
        }
        delete box;
        // A box rejected by a window close gives the negative answer, whatever exec returned.
        if (dismissed)
            return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
        switch (answer) {
        case QMessageBox::Ok: return MsgResult::Ok;
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        default: return MsgResult::Cancel;
        }
    }

    QString openFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &initial) override
    {
        const DialogCloseHold hold(parent);
        return QFileDialog::getOpenFileName(parent, caption, initial,
                                            Dialogs::qtFilters(filter).join(QStringLiteral(";;")));
    }

    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &initial, int *selectedFilter) override
    {
        const QStringList filters = Dialogs::qtFilters(filter);
        // selectedFilter counts from 1: a value of 2 preselects the second filter. A value out of
        // range gives an empty string, so no filter is preselected.
        QString chosen = selectedFilter ? filters.value(*selectedFilter - 1) : QString();
        const DialogCloseHold hold(parent);
        // The extension rules belong to the caller, so the dialog must not add one itself.
        const QString name = QFileDialog::getSaveFileName(parent, caption, initial,
                                                          filters.join(QStringLiteral(";;")), &chosen,
                                                          QFileDialog::DontConfirmOverwrite);
        if (selectedFilter)
            *selectedFilter = qMax(1, int(filters.indexOf(chosen)) + 1);
        return name;
    }

    bool openDocument(const QString &path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

WidgetDialogs &widgetDialogs()
{
    static WidgetDialogs dialogs;
    return dialogs;
}

// Null means widgetDialogs() serves every call.
DialogProvider *installed = nullptr;

} // namespace

DialogCloseHold::DialogCloseHold(QWidget *owner, QDialog *dialog)
    : m_dialog(dialog)
    , m_dialogGiven(dialog != nullptr)
{
    // The window the dialog was opened for, and the one the operator was working in, which
    // is not always the same: a box may belong to the main window of a document window.
    QList<QWidget *> starts{owner, QApplication::focusWidget(), QApplication::activeWindow()};
    // Each active document of every MDI area in the top window is watched, both the document's
    // widget and its frame.
    if (QWidget *top = owner ? owner->window() : QApplication::activeWindow()) {
        for (QMdiArea *area : top->findChildren<QMdiArea *>())
            if (QMdiSubWindow *document = area->activeSubWindow())
                starts << document->widget() << document;
    }
    for (QWidget *start : std::as_const(starts)) {
        // Each start is walked up its parents. The walk stops at a widget already watched, since
        // that widget's ancestors are watched too.
        for (QWidget *w = start; w; w = w->parentWidget()) {
            if (m_watched.contains(w))
                break;
            w->installEventFilter(this);
            m_watched << w;
        }
    }
}

DialogCloseHold::~DialogCloseHold()
{
    for (const QPointer<QWidget> &w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    // The held back closes run once the code that opened the dialog has returned.
    for (const QPointer<QWidget> &w : std::as_const(m_closing))
        if (w)
            QTimer::singleShot(0, w, [w] {
                if (w)
                    w->close();
            });
}

bool DialogCloseHold::eventFilter(QObject *watched, QEvent *event)
{
    // Only Close events are held back; all others pass through.
    if (event->type() != QEvent::Close)
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!m_closing.contains(widget))
        m_closing << widget;
    event->ignore();
    m_dismissed = true;
    QDialog *dialog = m_dialog;
    // A hold given no dialog, as for file dialogs, rejects whatever modal widget is active. A
    // dialog that was given but is already deleted rejects nothing.
    if (!dialog && !m_dialogGiven)
        dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (dialog)
        dialog->reject();
    return true;
}

namespace Dialogs {

DialogProvider &current()
{
    return installed ? *installed : widgetDialogs();
}

void install(DialogProvider *provider)
{
    installed = provider;
}

MsgResult message(const QString &caption, const QString &text, MsgIcon icon, MsgButtons buttons,
                  QWidget *parent)
{
    return current().message(parent, caption, text, icon, buttons);
}

bool confirm(const QString &caption, const QString &text, MsgIcon icon, QWidget *parent)
{
    return message(caption, text, icon, MsgButtons::OkCancel, parent) == MsgResult::Ok;
}

QString openFileName(const QString &caption, const QString &filter, const QString &initial,
                     QWidget *parent)
{
    return current().openFileName(parent, caption, filter, initial);
}

QString saveFileName(const QString &caption, const QString &filter, const QString &initial,
                     int *selectedFilter, QWidget *parent)
{
    return current().saveFileName(parent, caption, filter, initial, selectedFilter);
}

bool openDocument(const QString &path)
{
    return current().openDocument(path);
}

QStringList qtFilters(const QString &filter)
{
    // Pairs of name and pattern separated by '|': "Text|*.txt;*.csv|All|*.*" gives "Text (*.txt
    // *.csv)" and "All (*.*)". An unpaired last part is dropped.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        result << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return result;
}

} // namespace Dialogs
