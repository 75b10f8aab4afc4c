/*
 * Helpers that give the program's windows a common look and keyboard behaviour. Error and
 * save-failure boxes go through Dialogs with the application title, so a scripted provider sees
 * them. Small event-filter objects, each parented to the widget it watches and deleted with it,
 * trim a child window's frame buttons, move the focus along a chain of controls on Enter, and make
 * Enter press a focused button. The remaining functions build headings, centred button rows, a
 * hidden pick-list group with its grid, and navigator tool buttons.
 */
#include "windowsupport.h"

#include "common/apptexts.h"
#include "common/dialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

void ShowStandardError(const QString &text, QWidget *parent)
{
    Dialogs::message(AppTexts::ApplicationTitle, text, MsgIcon::Error, MsgButtons::Ok, parent);
}

void ShowSaveFailure(const QString &text, QWidget *parent)
{
    // Same box as ShowStandardError, but without an icon.
    Dialogs::message(AppTexts::ApplicationTitle, text, MsgIcon::None, MsgButtons::Ok, parent);
}

namespace {

// The main window puts a child into a frame of its own; the frame's buttons are set the
// moment the child moves into it, before it shows.
class FrameButtons : public QObject
{
public:
    explicit FrameButtons(QWidget *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ParentChange) {
            auto *window = static_cast<QWidget *>(watched);
            // ParentChange arrives when the window is placed in its QMdiSubWindow; the flags set
            // lack a maximise button, leaving minimise and close. Returning false lets the event
            // go on as usual.
            if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
                frame->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint
                                      | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                      | Qt::WindowCloseButtonHint);
        }
        return false;
    }
};

} // namespace

bool IsEnterPress(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // A held key's repeats give false, so holding Enter counts as one press.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat();
}

void KeepMinimiseOnly(QWidget *window)
{
    // The filter is a child of the window and is deleted with it.
    new FrameButtons(window);
}

EnterChain::EnterChain(QObject *parent)
    : QObject(parent)
{
}

void EnterChain::add(QWidget *control)
{
    add(control, {});
}

void EnterChain::add(QWidget *control, std::function<void()> action)
{
    m_links.append({control, std::move(action)});
    // Links keep the order of the calls, which is the order Enter moves the focus through.
    control->installEventFilter(this);
    // An editable combo box types into its own line edit, which sees the key first.
    if (auto *box = qobject_cast<QComboBox *>(control); box && box->lineEdit())
        box->lineEdit()->installEventFilter(this);
}

bool EnterChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    for (int i = 0; i < m_links.size(); ++i) {
        QWidget *control = m_links.at(i).control;
        // The first link whose control is watched, or owns the watched line edit, takes the key,
        // so a control added twice acts as its first link.
        if (watched == control || (watched->parent() == control && qobject_cast<QLineEdit *>(watched))) {
            if (auto *box = qobject_cast<QComboBox *>(control); box && box->view()->isVisible())
                return false; // Enter picks an entry of the open list
            enter(i);
            // Consuming the key keeps the control from also handling Enter itself.
            return true;
        }
    }
    return false;
}

void EnterChain::enter(int index)
{
    // An action replaces the move: Enter runs it, and the focus stays where it is unless the
    // action moves it.
    if (m_links.at(index).action) {
        m_links.at(index).action();
        return;
    }
    // Enter on the last link without an action does nothing beyond consuming the key.
    if (index + 1 < m_links.size())
        m_links.at(index + 1).control->setFocus(Qt::TabFocusReason);
}

QLabel *MakeWindowHeading(const QString &text, QWidget *parent)
{
    auto *heading = new QLabel(text, parent);
    heading->setObjectName(QStringLiteral("headingLabel"));
    QFont font = heading->font();
    font.setPixelSize(22);
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    // Fixed 22-pixel bold centred text in dark blue; the object name lets style sheets and tests
    // find it.
    heading->setStyleSheet(QStringLiteral("color: #1f3f9f;"));
    return heading;
}

namespace {

// Enter on the focused button presses it, as a counter keyboard expects after a lookup has
// moved the focus there. A held key's repeats are ignored, so one press is one save.
class EnterPressesButton : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Every Enter press on a watched button is consumed, even a repeat or one on a disabled
        // button, so the key never reaches the button's own handling.
        if (!key->isAutoRepeat())
            if (auto *button = qobject_cast<QPushButton *>(watched); button && button->isEnabled())
                button->click();
        return true;
    }
};

} // namespace

QPushButton *MakeButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Not auto-default: Enter in a dialog's fields never presses a button by accident.
    button->setAutoDefault(false);
    // Owned by the button, so each button has its own filter, deleted with it.
    button->installEventFilter(new EnterPressesButton(button));
    return button;
}

QHBoxLayout *CentredButtonRow(const QList<QPushButton *> &buttons, int minimumWidth, int spacing)
{
    auto *row = new QHBoxLayout;
    // A negative spacing keeps the layout's default and a minimum width of zero or less leaves
    // widths alone. The row has no parent, so the caller adds it to a layout.
    if (spacing >= 0)
        row->setSpacing(spacing);
    // Stretches on both sides keep the buttons centred.
    row->addStretch();
    for (QPushButton *button : buttons) {
        if (minimumWidth > 0)
            button->setMinimumWidth(minimumWidth);
        row->addWidget(button);
    }
    row->addStretch();
    return row;
}

PickListParts MakePickList(const QString &title, const QString &namePrefix, QWidget *host,
                           QAbstractItemModel *model, QObject *viewportFilter, const QSize &size)
{
    auto *group = new QGroupBox(title, host);
    group->setObjectName(namePrefix + QStringLiteral("PickGroup"));
    group->setAutoFillBackground(true);
    auto *grid = new QTableView(group);
    grid->setObjectName(namePrefix + QStringLiteral("PickGrid"));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->hide();
    if (viewportFilter) {
        // The viewport receives the grid's mouse events and the view its key events, so the filter
        // sees both.
        grid->viewport()->installEventFilter(viewportFilter);
        grid->installEventFilter(viewportFilter);
    }
    // The hide button is returned but not connected here; the caller decides what it does.
    QPushButton *hide = MakeButton(QStringLiteral("隐藏"), namePrefix + QStringLiteral("HideButton"), group);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(hide);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    group->resize(size);
    // The group starts hidden at the given size.
    group->hide();
    return {group, grid, hide};
}

QToolButton *MakeNavigatorButton(QWidget *group, QBoxLayout *layout, const QString &caption,
                                 const QString &objectName, int standardPixmap, int minimumWidth)
{
    auto *b = new QToolButton(group);
    b->setObjectName(objectName);
    b->setText(caption);
    // The int is cast to QStyle::StandardPixmap, so callers pass one of its values.
    b->setIcon(group->style()->standardIcon(QStyle::StandardPixmap(standardPixmap)));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumWidth(minimumWidth);
    layout->addWidget(b);
    return b;
}
