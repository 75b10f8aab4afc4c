/*
 * Builds the member card panel that several windows embed, each through a MemberPanelVariant that
 * chooses its fields, titles and refusals. A swipe or typed card goes through LookUpCard. A search
 * fills a pop-up pick list, and the row picked from it goes through PickMember. Both read with
 * MemberLookupStore::lookUp and end in loadMember, which either refuses a missing, replaced or
 * verbally lost card or fills the fields. setLoaded holds the loaded state: it enables the widgets
 * given to setEnabledWhileLoaded and signals each change. After a refusal the card field takes the
 * focus with its text selected, so the next swipe replaces the refused number.
 */
#include "memberpanel.h"

#include "dm1frm.h"
#include "sql.h"

#include "common/windowsupport.h"
#include "common/dialogs.h"
#include "common/shell.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The question a replaced card asks. The variant picks one, and a yes opens the replacement
// records either way.
const QString replacedAskChange = QStringLiteral("此卡已经更换，不能使用,需要打开换卡记录吗？");
const QString replacedAskRecords = QStringLiteral("此卡已经更换，不能使用,需要打开更换记录吗？");

QIcon magnifierIcon()
{
    // A 16-pixel magnifier drawn at run time: a ring, and a round-capped handle toward the lower
    // right.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x3f, 0x9f), 2));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.setPen(QPen(QColor(0x1f, 0x3f, 0x9f), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
    return QIcon(pixmap);
}

// An identity number has 18 characters; the field shows all of them in every window.
void fitEighteenCharacters(QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    // Seventeen 8s and a final X stand for the widest eighteen characters. A few pixels of margin
    // are added around the text before the style adds its frame.
    const QString widest = QString(17, QLatin1Char('8')) + QLatin1Char('X');
    const QSize text(edit->fontMetrics().horizontalAdvance(widest) + 2 * 2 + 1, edit->fontMetrics().height());
    edit->setMinimumWidth(edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit).width());
}

QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // A long value (an address) is cut at the label's edge rather than squeezing the fields
    // beside it, which must show an identity number whole in the narrowest window.
    label->setMinimumWidth(80);
    // With its width ignored, the label shrinks to its 80-pixel minimum whatever its text.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

void openRecords(const QString &title, const QString &windowClass)
{
    // Without a shell instance nothing opens.
    if (Shell *shell = Shell::instance())
        shell->openChildWindow(title, windowClass);
}

} // namespace

MemberPanelVariant MemberPanelVariant::purchase()
{
    // The fullest variant: totals, discount and points ratio are read with the member, and the
    // pick list's title asks for a double click.
    MemberPanelVariant v;
    v.replacedQuestion = replacedAskChange;
    v.replacedTitle = QStringLiteral("换卡历史记录");
    v.lostTitle = QStringLiteral("挂失记录");
    v.lostTitleOnPick = QStringLiteral("挂失记录");
    v.totals = true;
    v.discount = true;
    v.pointsRatio = true;
    v.searchHint = QStringLiteral("输入信息后模糊查找！");
    v.pickTitle = QStringLiteral("请双击选中的会员");
    v.colon = QStringLiteral(":");
    return v;
}

MemberPanelVariant MemberPanelVariant::returns()
{
    // The same as purchase, with no tooltip on the search buttons.
    MemberPanelVariant v = purchase();
    v.searchHint.clear();
    return v;
}

MemberPanelVariant MemberPanelVariant::redemption()
{
    // A replaced card is refused on a pick too, and the pick list stays open after the question;
    // totals, discount and ratio are not set here.
    MemberPanelVariant v;
    v.replacedQuestion = replacedAskRecords;
    v.replacedTitle = QStringLiteral("全部挂失历史记录");
    v.replacedCheckOnPick = true;
    v.pickListStaysOpenAfterReplacedQuestion = true;
    v.lostTitle = QStringLiteral("口头挂失记录");
    v.lostTitleOnPick = QStringLiteral("挂失记录");
    v.searchHint = QStringLiteral("模糊查找");
    v.colon = QStringLiteral("：");
    return v;
}

MemberPanelVariant MemberPanelVariant::query()
{
    // Like purchase, without the discount and with the loss box shown.
    MemberPanelVariant v = purchase();
    v.discount = false;
    v.lossBox = true;
    v.searchHint.clear();
    return v;
}

MemberPanelVariant MemberPanelVariant::verbalLoss()
{
    MemberPanelVariant v;
    v.replacedQuestion = replacedAskChange;
    v.replacedTitle = QStringLiteral("全部挂失历史记录");
    // A loss report loads a verbally lost card instead of refusing it, and each search unticks the
    // loss box.
    v.refuseLost = false;
    v.lossBox = true;
    v.searchClearsLossBox = true;
    v.remembersCard = false;
    v.focusAfterPick = true;
    v.searchHint = QStringLiteral("模糊查找");
    v.colon = QStringLiteral("：");
    return v;
}

MemberPanelVariant MemberPanelVariant::replacement()
{
    // Starts from redemption but loads lost cards, and sets no titles for loss records.
    MemberPanelVariant v = redemption();
    v.refuseLost = false;
    v.lostTitle.clear();
    v.lostTitleOnPick.clear();
    v.remembersCard = false;
    v.focusAfterPick = true;
    return v;
}

MemberPanel::MemberPanel(const MemberPanelVariant &variant, QWidget *parent)
    : QWidget(parent)
    , m_variant(variant)
{
    setObjectName(QStringLiteral("memberPanel"));

    m_cardPrompt = new QLabel(QStringLiteral("刷卡或输入卡号后回车"), this);
    m_cardPrompt->setObjectName(QStringLiteral("cardPrompt"));
    m_cardPrompt->setStyleSheet(QStringLiteral("color: #1f3f9f;"));
    m_cardEdit = new QLineEdit(this);
    m_cardEdit->setObjectName(QStringLiteral("cardEdit"));
    m_cardEdit->setMinimumWidth(150);
    auto *cardCaption = new QLabel(QStringLiteral("会员卡号"), this);
    cardCaption->setObjectName(QStringLiteral("cardCaption"));
    cardCaption->setBuddy(m_cardEdit);

    m_cardRow = new QHBoxLayout;
    m_cardRow->addWidget(cardCaption);
    m_cardRow->addWidget(m_cardEdit);
    // The loss box exists only in variants that ask for it; the other methods test m_lossBox for
    // null.
    if (m_variant.lossBox) {
        m_lossBox = new QCheckBox(QStringLiteral("挂失标志"), this);
        m_lossBox->setObjectName(QStringLiteral("lossBox"));
        // It shows the stored flag; only the loss report changes it.
        m_lossBox->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_lossBox->setFocusPolicy(Qt::NoFocus);
        m_cardRow->addWidget(m_lossBox);
    }
    m_cardRow->addStretch();

    // The names and captions run in SearchColumn's order, because SearchColumn(i) turns each row's
    // index into the column that row searches.
    static const char *const editNames[4] = {"nameEdit", "identityEdit", "phoneEdit", "mobileEdit"};
    static const char *const buttonNames[4] = {"nameSearchButton", "identitySearchButton",
                                               "phoneSearchButton", "mobileSearchButton"};
    const QStringList captions{QStringLiteral("会员姓名"), QStringLiteral("身份证号"), QStringLiteral("固定电话"),
                               QStringLiteral("手机号码")};
    const QIcon icon = magnifierIcon();
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    for (int i = 0; i < 4; ++i) {
        auto *caption = new QLabel(captions.at(i), this);
        m_searchEdits[i] = new QLineEdit(this);
        m_searchEdits[i]->setObjectName(QString::fromLatin1(editNames[i]));
        caption->setBuddy(m_searchEdits[i]);
        m_searchButtons[i] = new QToolButton(this);
        m_searchButtons[i]->setObjectName(QString::fromLatin1(buttonNames[i]));
        m_searchButtons[i]->setIcon(icon);
        m_searchButtons[i]->setToolTip(m_variant.searchHint);
        m_searchButtons[i]->setAutoRaise(false);
        grid->addWidget(caption, i, 0);
        grid->addWidget(m_searchEdits[i], i, 1);
        if (SearchColumn(i) == SearchColumn::Identity)
            fitEighteenCharacters(m_searchEdits[i]);
        grid->addWidget(m_searchButtons[i], i, 2);
        const auto column = SearchColumn(i);
        // The button and Return in the edit both search the same column.
        connect(m_searchButtons[i], &QToolButton::clicked, this, [this, column] { SearchMembers(column); });
        connect(m_searchEdits[i], &QLineEdit::returnPressed, this, [this, column] { SearchMembers(column); });
    }

    const auto caption = [this](const QString &text) { return new QLabel(text + m_variant.colon, this); };
    m_categoryValue = valueLabel(QStringLiteral("categoryValue"), this);
    m_sexValue = valueLabel(QStringLiteral("sexValue"), this);
    m_birthdayValue = valueLabel(QStringLiteral("birthdayValue"), this);
    m_issuedValue = valueLabel(QStringLiteral("issuedValue"), this);
    m_pointsValue = valueLabel(QStringLiteral("pointsValue"), this);
    m_addressValue = valueLabel(QStringLiteral("addressValue"), this);
    grid->addWidget(caption(QStringLiteral("卡类别")), 0, 3);
    grid->addWidget(m_categoryValue, 0, 4);
    grid->addWidget(caption(QStringLiteral("会员性别")), 0, 5);
    grid->addWidget(m_sexValue, 0, 6);
    grid->addWidget(caption(QStringLiteral("会员生日")), 1, 3);
    grid->addWidget(m_birthdayValue, 1, 4);
    grid->addWidget(caption(QStringLiteral("起用日期")), 1, 5);
    grid->addWidget(m_issuedValue, 1, 6);
    grid->addWidget(caption(QStringLiteral("现有积分")), 2, 3);
    grid->addWidget(m_pointsValue, 2, 4);
    grid->addWidget(caption(QStringLiteral("地址")), 3, 3);
    // The count and amount labels exist only with totals. The address then takes column 4 alone;
    // otherwise it spans columns 4 to 6.
    if (m_variant.totals) {
        m_purchaseCountValue = valueLabel(QStringLiteral("purchaseCountValue"), this);
        m_totalAmountValue = valueLabel(QStringLiteral("totalAmountValue"), this);
        grid->addWidget(caption(QStringLiteral("消费次数")), 2, 5);
        grid->addWidget(m_purchaseCountValue, 2, 6);
        grid->addWidget(m_addressValue, 3, 4);
        grid->addWidget(caption(QStringLiteral("累计金额")), 3, 5);
        grid->addWidget(m_totalAmountValue, 3, 6);
    } else {
        grid->addWidget(m_addressValue, 3, 4, 1, 3);
    }
    // Only the edit and value columns stretch, so the captions keep their natural width.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(4, 2);
    grid->setColumnStretch(6, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(m_cardPrompt);
    layout->addLayout(m_cardRow);
    layout->addLayout(grid);

    // The pick list pops up over the window's other controls.
    QWidget *host = parent ? parent : this;
    m_pickModel = new PagedModel(this);
    const PickListParts pick = MakePickList(m_variant.pickTitle, QStringLiteral("member"), host,
                                            m_pickModel, this, QSize(420, 220));
    m_pickGroup = pick.group;
    m_pickGrid = pick.grid;
    m_hideButton = pick.hideButton;

    connect(m_hideButton, &QPushButton::clicked, this, [this] { hidePickList(); });
    connect(m_cardEdit, &QLineEdit::returnPressed, this, [this] { LookUpCard(); });
    // A card number edited after the lookup no longer names the member shown.
    connect(m_cardEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_refusedCard = false;
        // textEdited comes from typing, not from setText, so loadMember writing a picked card into
        // the field unloads nothing. Typing the loaded number back in keeps the member.
        if (m_loaded && text != m_loadedCard)
            setLoaded(false);
    });
    // Back from the records a refusal offered, or from another window: a refused number is
    // still selected, so the next swipe replaces it. A click places the cursor as usual.
    m_cardEdit->installEventFilter(this);
}

QLineEdit *MemberPanel::searchEdit(SearchColumn column) const
{
    // The enum's value indexes the arrays directly.
    return m_searchEdits[int(column)];
}

QToolButton *MemberPanel::searchButton(SearchColumn column) const
{
    return m_searchButtons[int(column)];
}

int MemberPanel::pickRowCount() const
{
    // The count comes from the model's fetchAll().
    return m_pickModel->fetchAll();
}

void MemberPanel::setEnabledWhileLoaded(const QList<QWidget *> &widgets)
{
    // A new list replaces the old one, and each widget takes the panel's present state at once.
    m_whileLoaded.clear();
    for (QWidget *w : widgets) {
        m_whileLoaded << w;
        w->setEnabled(m_loaded);
    }
}

void MemberPanel::setLoaded(bool loaded)
{
    // Unloading drops the member; loading keeps what loadMember stored.
    if (!loaded)
        m_member.reset();
    // Widgets are set on every call, whether or not the state changed. One destroyed since it was
    // registered is null in its QPointer and is skipped.
    for (const QPointer<QWidget> &w : std::as_const(m_whileLoaded))
        if (w)
            w->setEnabled(loaded);
    // loadedChanged goes out only when the state changes.
    if (loaded == m_loaded)
        return;
    m_loaded = loaded;
    Q_EMIT loadedChanged(loaded);
}

void MemberPanel::refuseReplaced(const QString &card, bool onPick)
{
    setLoaded(false);
    // On yes, the records window's query gets this card's replacement records before the window
    // opens.
    if (Dialogs::confirm(QStringLiteral("系统提示"), m_variant.replacedQuestion, MsgIcon::Question, window())) {
        TDM1::instance()->ADOQuery9.setStatement(MemberLookupStore::replacementRecordsStatement(), {card});
        openRecords(m_variant.replacedTitle, QStringLiteral("Tguashilishi"));
    }
    // A pick hides the list unless the variant keeps it open. The card field takes the focus only
    // when no list is left showing.
    if (onPick && !m_variant.pickListStaysOpenAfterReplacedQuestion)
        hidePickList();
    if (!onPick || !m_pickGroup->isVisible())
        focusCardForNextSwipe();
}

void MemberPanel::refuseAtSave(const MemberLookupStore::CardRefused &refusal)
{
    // A card replaced since the lookup is answered as a lookup would answer it. A lost card offers
    // the loss records under the lookup's title and does not refocus the card field.
    if (refusal.reason() == MemberLookupStore::CardRefused::Reason::Replaced) {
        refuseReplaced(refusal.card(), false);
        return;
    }
    setLoaded(false);
    offerLossRecords(refusal.card(), m_variant.lostTitle);
}

void MemberPanel::offerLossRecords(const QString &card, const QString &title)
{
    if (!Dialogs::confirm(QStringLiteral("系统提示"), QStringLiteral("此卡已经挂失，不能使用,需要打开挂失记录吗？"),
                          MsgIcon::Question, window()))
        return;
    // The loss records window's query gets this card before the window opens.
    TDM1::instance()->ADOQuery10.setStatement(MemberLookupStore::lossRecordsStatement(), {card});
    openRecords(title, QStringLiteral("Tkoutoujilu"));
}

MemberLookupStore::CardLookup MemberPanel::lookUp(const QString &card) const
{
    MemberLookupStore::LookupParts parts;
    parts.totals = m_variant.totals;
    // The discount is read only where the window has given a field to show it in.
    parts.discount = m_variant.discount && m_discountField;
    parts.pointsRatio = m_variant.pointsRatio;
    return MemberLookupStore::lookUp(card, parts);
}

bool MemberPanel::loadMember(const QString &card, const MemberLookupStore::CardLookup &found, Source source)
{
    const std::optional<MemberLookupStore::Member> &m = found.member;
    // An empty card number and an unknown one both end here.
    if (!m) {
        setLoaded(false);
        if (source == Source::Pick)
            hidePickList();
        Dialogs::message(QStringLiteral("提示"), QStringLiteral("此卡号不存在！"), MsgIcon::Error, MsgButtons::Ok,
                         window());
        focusCardForNextSwipe();
        return false;
    }
    // Only variants that refuse lost cards stop here. The title depends on whether the card came
    // from the list.
    if (m_variant.refuseLost && m->verballyLost) {
        setLoaded(false);
        if (source == Source::Pick)
            hidePickList();
        offerLossRecords(card, source == Source::Pick ? m_variant.lostTitleOnPick : m_variant.lostTitle);
        focusCardForNextSwipe();
        return false;
    }

    // fill clears the count and amount, so they are set after it.
    fill(*m);
    if (source == Source::Pick)
        m_cardEdit->setText(m->card);
    if (m_variant.remembersCard)
        m_currentCard = m_cardEdit->text();
    if (m_variant.totals) {
        m_purchaseCountValue->setText(QString::number(found.purchaseCount));
        m_totalAmountValue->setText(found.totalAmount);
    }
    if (m_variant.discount && m_discountField)
        m_discountField->setText(found.discount);
    m_member = m;
    // The textEdited handler compares later edits with this loaded card.
    m_loadedCard = m_cardEdit->text();
    m_refusedCard = false;
    // setLoaded(true) comes last, so loadedChanged handlers find the fields and m_member already
    // set.
    setLoaded(true);
    return true;
}

void MemberPanel::LookUpCard()
{
    const QString card = m_cardEdit->text();
    const MemberLookupStore::CardLookup found = lookUp(card);
    // A lookup refuses a replaced card before anything else, even when no member row holds it.
    if (found.replaced) {
        refuseReplaced(card, false);
        return;
    }
    if (!loadMember(card, found, Source::Lookup))
        return;
    // The focus moves on only to an enabled target, which setLoaded may have just enabled.
    if (m_focusTarget && m_focusTarget->isEnabled())
        m_focusTarget->setFocus();
    Q_EMIT memberLoaded(Source::Lookup);
}

void MemberPanel::PickMember()
{
    const QModelIndex current = m_pickGrid->currentIndex();
    // With no current row the card is empty, and the lookup then finds no member.
    const QString card = current.isValid() ? Sql::text(m_pickModel->index(current.row(), 0).data()) : QString();
    const MemberLookupStore::CardLookup found = lookUp(card);
    // Only variants with replacedCheckOnPick refuse a replaced card picked from the list; the
    // others load it when a member holds it.
    if (m_variant.replacedCheckOnPick && found.replaced) {
        refuseReplaced(card, true);
        return;
    }
    if (!loadMember(card, found, Source::Pick))
        return;
    hidePickList();
    if (m_variant.focusAfterPick && m_focusTarget && m_focusTarget->isEnabled())
        m_focusTarget->setFocus();
    Q_EMIT memberLoaded(Source::Pick);
}

void MemberPanel::SearchMembers(SearchColumn column)
{
    // A search unloads the member and clears every value except the searched column's text, which
    // becomes the pattern.
    setLoaded(false);
    clearValues();
    m_cardEdit->clear();
    if (m_lossBox && m_variant.searchClearsLossBox)
        m_lossBox->setChecked(false);
    if (m_variant.discount && m_discountField)
        m_discountField->clear();
    for (int i = 0; i < 4; ++i)
        if (SearchColumn(i) != column)
            m_searchEdits[i]->clear();
    Q_EMIT searchStarted();

    // The three names match the columns the search selects. Empty text lists every member.
    m_pickModel->setQuery(MemberLookupStore::search(column, searchEdit(column)->text()),
                          {QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("身份证号")});
    // The first row is made current, so Enter or a double click picks it at once.
    if (m_pickModel->rowCount() > 0)
        m_pickGrid->setCurrentIndex(m_pickModel->index(0, 0));
    // raise keeps the list above the controls it pops up over.
    m_pickGroup->show();
    m_pickGroup->raise();
}

void MemberPanel::focusCardForNextSwipe()
{
    // The flag makes the event filter select the number again on a later focus that is not a mouse
    // click.
    m_refusedCard = true;
    m_cardEdit->setFocus(Qt::OtherFocusReason);
    m_cardEdit->selectAll();
}

void MemberPanel::clear()
{
    setLoaded(false);
    m_cardEdit->clear();
    // Unlike a search, this empties all four search fields.
    for (QLineEdit *edit : m_searchEdits)
        edit->clear();
    clearValues();
    if (m_lossBox)
        m_lossBox->setChecked(false);
    if (m_variant.discount && m_discountField)
        m_discountField->clear();
}

void MemberPanel::fill(const MemberLookupStore::Member &m)
{
    m_categoryValue->setText(m.category);
    m_sexValue->setText(m.sex);
    m_birthdayValue->setText(m.birthday);
    m_addressValue->setText(m.address);
    m_addressValue->setToolTip(m.address); // the whole of an address too long for the label
    m_pointsValue->setText(m.points);
    m_issuedValue->setText(m.issued);
    searchEdit(SearchColumn::Name)->setText(m.name);
    searchEdit(SearchColumn::Identity)->setText(m.identity);
    searchEdit(SearchColumn::Phone)->setText(m.phone);
    searchEdit(SearchColumn::Mobile)->setText(m.mobile);
    if (m_lossBox)
        m_lossBox->setChecked(m.verballyLost);
    if (m_purchaseCountValue) {
        m_purchaseCountValue->clear();
        m_totalAmountValue->clear();
    }
}

void MemberPanel::clearValues()
{
    // Null entries, the count and amount without totals, are skipped.
    for (QLabel *label : {m_categoryValue, m_sexValue, m_birthdayValue, m_addressValue, m_pointsValue,
                          m_issuedValue, m_purchaseCountValue, m_totalAmountValue})
        if (label)
            label->clear();
    m_addressValue->setToolTip(QString());
}

void MemberPanel::placePickListBelowName(const QSize &size)
{
    const QWidget *name = nameEdit();
    // 2 pixels below the name edit, in the coordinates of the list's parent.
    const QPoint below = name->mapTo(m_pickGroup->parentWidget(), QPoint(0, name->height() + 2));
    m_pickGroup->setGeometry(QRect(below, size));
}

void MemberPanel::hidePickList()
{
    // A hidden list would hand the focus to whatever control comes next in the window.
    if (m_pickGroup->isAncestorOf(QApplication::focusWidget()))
        m_cardEdit->setFocus();
    m_pickGroup->hide();
}

bool MemberPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only after a refusal, and not on a mouse click, is the text selected when focus returns.
    // Returning false lets the edit still handle the focus.
    if (watched == m_cardEdit && event->type() == QEvent::FocusIn && m_refusedCard
        && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason) {
        m_cardEdit->selectAll();
        return false;
    }
    // Enter on the grid picks its current row and is consumed.
    if (watched == m_pickGrid && IsEnterPress(event)) {
        PickMember();
        return true;
    }
    // A double click anywhere in the list picks its current row, also below the last row.
    // The type first: the list's own destruction sends events here while it is no longer a
    // whole view.
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_pickGrid->viewport()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex at = m_pickGrid->indexAt(mouse->position().toPoint());
        // A click below the last row keeps the current row, which is then picked.
        if (at.isValid())
            m_pickGrid->setCurrentIndex(at);
        PickMember();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
