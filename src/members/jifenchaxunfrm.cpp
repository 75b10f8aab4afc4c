/*
 * A member lookup window built around a member panel of the query variant, where the operator
 * finds a member by card. "详细记录" puts the current card's points journal statement into TDM1's
 * ADOQuery8, then asks the shell to open the detail window. The panel's pick list is placed again
 * each time the window is shown or resized.
 */
#include "jifenchaxunfrm.h"

#include "memberviewstore.h"

#include "common/shell.h"
#include "common/windowsupport.h"
#include "data/dm1frm.h"
#include "data/memberpanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tjifenchaxun::Tjifenchaxun(QWidget *parent)
    : ChildWindow(parent, QPoint(130, 0), QSize(700, 400))
{
    setObjectName(QStringLiteral("Tjifenchaxun"));
    setWindowTitle(QStringLiteral("会员查询"));
    KeepMinimiseOnly(this);

    QLabel *heading = MakeWindowHeading(QStringLiteral("会员信息查询"), this);

    m_memberPanel = new MemberPanel(MemberPanelVariant::query(), this);
    auto *memberGroup = new QGroupBox(this);
    memberGroup->setObjectName(QStringLiteral("memberGroup"));
    (new QVBoxLayout(memberGroup))->addWidget(m_memberPanel);

    m_detailButton = MakeButton(QStringLiteral("详细记录"), QStringLiteral("detailButton"), this);
    m_exitButton = MakeButton(QStringLiteral("退出"), QStringLiteral("exitButton"), this);
    auto *buttons = CentredButtonRow({m_detailButton, m_exitButton}, 80, 12);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(heading);
    layout->addWidget(memberGroup);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_detailButton, &QPushButton::clicked, this, [this] { detailButtonClick(); });
    connect(m_exitButton, &QPushButton::clicked, this, [this] { close(); });

    // Resetting at construction leaves the panel empty with no current card, so the first detail
    // request lists nothing.
    FormShow();
}

void Tjifenchaxun::FormShow()
{
    m_memberPanel->clear();
    m_memberPanel->setCurrentCard(QString());
    m_memberPanel->pickGroup()->hide();
    m_memberPanel->cardEdit()->setFocus();
}

void Tjifenchaxun::detailButtonClick()
{
    // Before any lookup the current card is empty, which lists no journal rows.
    const MemberViewStore::Statement s
        = MemberViewStore::memberJournal(m_memberPanel->currentCard());
    // The statement is set before the detail window is opened.
    TDM1::instance()->ADOQuery8.setStatement(s.text, s.values);
    if (Shell *shell = Shell::instance())
        shell->openChildWindow(QStringLiteral("会员积分增减详细记录"),
                               QStringLiteral("Txiangxijilu"));
}

void Tjifenchaxun::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    // Placement depends on the panel's geometry, which is settled once the window is shown;
    // resizeEvent repeats it for later size changes.
    placePickList();
    m_memberPanel->cardEdit()->setFocus();
}

void Tjifenchaxun::resizeEvent(QResizeEvent *event)
{
    ChildWindow::resizeEvent(event);
    placePickList();
}

void Tjifenchaxun::placePickList()
{
    // The pick list always takes a fixed 430 by 200 under the name field.
    m_memberPanel->placePickListBelowName(QSize(430, 200));
}
