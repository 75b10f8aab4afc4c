/*
 * Runs the points-earning purchase window and, through BasketWindowVariant and the completeSave
 * and clearExtras hooks, the returns window built on it. Reading a card loads a member into
 * MemberPanel, and the product picker adds products to BasketGrid. The basket's total becomes the
 * amount, the amount and the member's discount give the discounted amount, and the discounted
 * amount divided by the category's points ratio gives the points. Each step runs from textChanged,
 * so setting one field recomputes the fields after it. confirmButtonClick checks the fields,
 * builds a PointStore::Purchase with one line per basket line, saves it, prints a receipt and
 * resets the window.
 */
#include "zengjiajifenfrm.h"

#include "basketgrid.h"
#include "digitfilter.h"
#include "journalnumberlabel.h"
#include "pointsmath.h"
#include "pointstore.h"
#include "productpicker.h"

#include "common/dialogs.h"
#include "common/numtext.h"
#include "common/shell.h"
#include "common/windowsupport.h"
#include "data/dm1frm.h"
#include "data/journalnumber.h"
#include "data/memberpanel.h"
#include "data/sql.h"
#include "receipts/receipts.h"

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds a 90-pixel-wide line edit, read-only when asked.
QLineEdit *makeField(const QString &name, bool readOnly, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    edit->setFixedWidth(90);
    // What cannot be typed into is not on the Tab key's way; a click still selects it.
    if (readOnly)
        edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

} // namespace

BasketWindowVariant BasketWindowVariant::purchase()
{
    BasketWindowVariant v;
    v.title = QStringLiteral("增加积分");
    v.heading = QStringLiteral("购物或换货增加积分");
    v.basketCaption = QStringLiteral("详细消费项目");
    v.amountCaption = QStringLiteral("消费金额");
    v.pointsCaption = QStringLiteral("增加积分");
    v.halfFilledMessage = QStringLiteral("请将商品表格填写完整！");
    v.negativeMessage = QStringLiteral("积分增加小于零，不能保存！");
    v.successMessage = QStringLiteral("增加积分成功！");
    return v;
}

// returns makes the discounted amount editable and routes Enter through it. It also sets the
// product picker's mode and selects the return receipt.
BasketWindowVariant BasketWindowVariant::returnsWindow()
{
    BasketWindowVariant v;
    v.title = QStringLiteral("退/换货减积分");
    v.heading = QStringLiteral("退货或换货减积分");
    v.basketCaption = QStringLiteral("详细退货商品");
    v.amountCaption = QStringLiteral("退货金额");
    v.pointsCaption = QStringLiteral("减少积分");
    v.halfFilledMessage = QStringLiteral("请将退货商品表格填写完整！");
    v.negativeMessage = QStringLiteral("积分减少小于零，不能保存！");
    v.successMessage = QStringLiteral("退/换货减少积分成功！");
    v.returns = true;
    return v;
}

Tzengjiajifen::Tzengjiajifen(QWidget *parent)
    : Tzengjiajifen(BasketWindowVariant::purchase(), MemberPanelVariant::purchase(), parent)
{
}

Tzengjiajifen::Tzengjiajifen(const BasketWindowVariant &variant, const MemberPanelVariant &panelVariant,
                             QWidget *parent)
    : ChildWindow(parent, QPoint(130, 0), QSize(774, 602))
    , m_variant(variant)
{
    setObjectName(QStringLiteral("Tzengjiajifen"));
    setWindowTitle(m_variant.title);
    KeepMinimiseOnly(this);

    QLabel *heading = MakeWindowHeading(m_variant.heading, this);

    m_memberPanel = new MemberPanel(panelVariant, this);
    auto *numberCaption = new QLabel(QStringLiteral("单据编号："), this);
    m_journalNumberLabel = new JournalNumberLabel(this);
    m_memberPanel->cardRow()->addWidget(numberCaption);
    m_memberPanel->cardRow()->addWidget(m_journalNumberLabel);
    auto *memberGroup = new QGroupBox(this);
    memberGroup->setObjectName(QStringLiteral("memberGroup"));
    (new QVBoxLayout(memberGroup))->addWidget(m_memberPanel);

    m_productPicker = new ProductPicker(m_variant.returns, this);

    auto *basketGroup = new QGroupBox(m_variant.basketCaption, this);
    basketGroup->setObjectName(QStringLiteral("basketGroup"));
    m_basketGrid = new BasketGrid(basketGroup);
    m_deleteLineButton = MakeButton(QStringLiteral("删除商品"), QStringLiteral("deleteLineButton"), basketGroup);
    m_addLinesButton = MakeButton(QStringLiteral("增加表格"), QStringLiteral("addLinesButton"), basketGroup);
    auto *basketButtons = new QHBoxLayout;
    basketButtons->addStretch();
    basketButtons->addWidget(m_deleteLineButton);
    basketButtons->addWidget(m_addLinesButton);
    auto *basketLayout = new QVBoxLayout(basketGroup);
    basketLayout->setContentsMargins(4, 4, 4, 4);
    basketLayout->setSpacing(3);
    basketLayout->addWidget(m_basketGrid, 1);
    basketLayout->addLayout(basketButtons);

    m_amountEdit = makeField(QStringLiteral("amountEdit"), false, this);
    m_amountEdit->setValidator(new DigitFilter(m_amountEdit));
    // The discount is never typed; the member panel fills it from the member it loads.
    m_discountEdit = makeField(QStringLiteral("discountEdit"), true, this);
    m_discountEdit->setFixedWidth(50);
    // Only the returns window accepts a typed discounted amount: an exchange difference, as the
    // note label below says.
    m_discountedEdit = makeField(QStringLiteral("discountedEdit"), !m_variant.returns, this);
    if (m_variant.returns)
        m_discountedEdit->setValidator(new DigitFilter(m_discountedEdit));
    m_pointsEdit = makeField(QStringLiteral("pointsEdit"), true, this);
    auto *note = new QLabel(QStringLiteral("换货可直接输入差价"), this);
    note->setObjectName(QStringLiteral("exchangeNote"));
    note->setStyleSheet(QStringLiteral("color: #b00000;"));
    auto *amounts = new QHBoxLayout;
    const auto addField = [amounts, this](const QString &caption, QLineEdit *field, const QString &unit) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        amounts->addWidget(label);
        amounts->addWidget(field);
        amounts->addWidget(new QLabel(unit, this));
        amounts->addSpacing(6);
    };
    addField(m_variant.amountCaption, m_amountEdit, QStringLiteral("元"));
    addField(QStringLiteral("折扣"), m_discountEdit, QStringLiteral("%"));
    addField(QStringLiteral("折后金额"), m_discountedEdit, QStringLiteral("元"));
    addField(m_variant.pointsCaption, m_pointsEdit, QStringLiteral("分"));
    amounts->addStretch();
    auto *noteRow = new QHBoxLayout;
    noteRow->addStretch();
    noteRow->addWidget(note);
    noteRow->addStretch();

    m_confirmButton = MakeButton(QStringLiteral("确定"), QStringLiteral("confirmButton"), this);
    m_detailButton = MakeButton(QStringLiteral("详细记录"), QStringLiteral("detailButton"), this);
    m_closeButton = MakeButton(QStringLiteral("退出"), QStringLiteral("closeButton"), this);
    auto *buttons = CentredButtonRow({m_confirmButton, m_detailButton, m_closeButton}, 90, 20);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(heading);
    layout->addWidget(memberGroup);
    layout->addWidget(m_productPicker);
    layout->addWidget(basketGroup, 1);
    m_extraRow = new QHBoxLayout;
    layout->addLayout(m_extraRow);
    layout->addLayout(amounts);
    layout->addLayout(noteRow);
    layout->addLayout(buttons);

    m_memberPanel->setDiscountField(m_discountEdit);
    // These three follow whether the member panel has a member loaded, so nothing can be confirmed
    // without one.
    m_memberPanel->setEnabledWhileLoaded({m_amountEdit, m_pointsEdit, m_confirmButton});
    m_memberPanel->setFocusTarget(m_productPicker->searchEdit());

    // A whole purchase from the keyboard: F2 goes to the amount, Enter on to "确定" (in the
    // returns window by way of the discounted amount), Enter on "确定" saves.
    auto *toAmount = new QShortcut(QKeySequence(Qt::Key_F2), this);
    toAmount->setContext(Qt::WidgetWithChildrenShortcut);
    // F2 does nothing while the amount field is disabled, meaning no member is loaded.
    connect(toAmount, &QShortcut::activated, this, [this] {
        if (m_amountEdit->isEnabled()) {
            m_amountEdit->setFocus(Qt::ShortcutFocusReason);
            m_amountEdit->selectAll();
        }
    });
    m_amountEdit->setToolTip(QStringLiteral("按 F2 到此处"));
    auto *chain = new EnterChain(this);
    const auto toConfirm = [this] {
        if (m_confirmButton->isEnabled())
            m_confirmButton->setFocus(Qt::TabFocusReason);
    };
    if (m_variant.returns) {
        chain->add(m_amountEdit, [this] { m_discountedEdit->setFocus(Qt::TabFocusReason); });
        chain->add(m_discountedEdit, toConfirm);
    } else {
        chain->add(m_amountEdit, toConfirm);
    }
    // The base window has no extras; Ttuihuo calls this again with its own controls.
    arrangeTabOrder({});

    connect(m_memberPanel, &MemberPanel::memberLoaded, this, [this] { recalculateForMember(); });
    // Clearing the amount and discounted fields runs their change rules, which put "0" back into
    // them.
    connect(m_memberPanel, &MemberPanel::searchStarted, this, [this] {
        m_productPicker->searchEdit()->clear();
        m_amountEdit->clear();
        m_discountedEdit->clear();
        m_pointsEdit->clear();
        clearExtras();
    });
    connect(m_productPicker, &ProductPicker::productChosen, this,
            [this](const BasketGrid::Product &product) { m_basketGrid->addProduct(product); });
    // Setting the amount fires textChanged, so a basket change recomputes the discounted amount
    // and the points.
    connect(m_basketGrid, &BasketGrid::totalChanged, m_amountEdit, &QLineEdit::setText);
    connect(m_deleteLineButton, &QPushButton::clicked, this, [this] { m_basketGrid->deleteCurrentLine(); });
    connect(m_addLinesButton, &QPushButton::clicked, this, [this] { m_basketGrid->addLines(5); });
    // textChanged fires for setText as well as typing, so every way the amount changes goes
    // through amountEditChange.
    connect(m_amountEdit, &QLineEdit::textChanged, this, [this] { amountEditChange(); });
    connect(m_discountedEdit, &QLineEdit::textChanged, this, [this] { discountedEditChange(); });
    // textEdited fires only for typing, which marks the discounted amount as typed by the clerk.
    connect(m_discountedEdit, &QLineEdit::textEdited, this, [this] { m_discountedTyped = true; });
    connect(m_confirmButton, &QPushButton::clicked, this, [this] { confirmButtonClick(); });
    connect(m_detailButton, &QPushButton::clicked, this, [this] { detailButtonClick(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { close(); });

    FormShow();
}

void Tzengjiajifen::arrangeTabOrder(const QList<QWidget *> &extras)
{
    // Chains setTabOrder pairwise down the list: card, then the four member searches, the product
    // search, the basket, any extras, the amounts and the buttons.
    QList<QWidget *> order{m_memberPanel->cardEdit()};
    for (const MemberPanel::SearchColumn column :
         {MemberPanel::SearchColumn::Name, MemberPanel::SearchColumn::Identity, MemberPanel::SearchColumn::Phone,
          MemberPanel::SearchColumn::Mobile})
        order << m_memberPanel->searchEdit(column) << m_memberPanel->searchButton(column);
    order << m_productPicker->searchEdit() << m_productPicker->searchButton() << m_basketGrid
          << m_deleteLineButton << m_addLinesButton << extras << m_amountEdit << m_discountedEdit
          << m_confirmButton << m_detailButton << m_closeButton;
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}

void Tzengjiajifen::FormShow()
{
    reset();
    m_memberPanel->pickGroup()->hide();
    m_productPicker->pickGroup()->hide();
    showJournalNumber(true);
}

void Tzengjiajifen::reset()
{
    m_memberPanel->clear();
    m_productPicker->searchEdit()->clear();
    // The change rules run as the fields empty, also on fields that were empty already:
    // "0" amounts, discount "100".
    m_discountEdit->clear();
    // Clearing an empty field emits no textChanged, so the rule is called directly. Either way
    // amountEditChange sets "0", and that setText runs it again to fill the discount with "100"
    // and compute the discounted amount.
    if (m_amountEdit->text().isEmpty())
        amountEditChange();
    else
        m_amountEdit->clear();
    if (m_discountedEdit->text().isEmpty())
        discountedEditChange();
    else
        m_discountedEdit->clear();
    m_pointsEdit->clear();
    clearExtras();
    // The basket is emptied after the fields, and the card field takes the focus for the next
    // member.
    m_basketGrid->clearLines();
    m_memberPanel->cardEdit()->setFocus();
}

void Tzengjiajifen::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    // The pick lists are placed once the window has a laid-out geometry, because their positions
    // come from where their anchor fields are.
    placePickLists();
    m_memberPanel->cardEdit()->setFocus();
    showJournalNumber(true);
}

void Tzengjiajifen::paintEvent(QPaintEvent *event)
{
    ChildWindow::paintEvent(event);
    // Another window may have saved a transaction meanwhile.
    showJournalNumber(false);
}

void Tzengjiajifen::resizeEvent(QResizeEvent *event)
{
    ChildWindow::resizeEvent(event);
    placePickLists();
}

void Tzengjiajifen::placePickLists()
{
    m_memberPanel->placePickListBelowName(QSize(430, 230));
    const QWidget *search = m_productPicker->searchEdit();
    // Converted to window coordinates, 2 pixels below the product search field. Resizing moves
    // that field, so resizeEvent places the list again.
    const QPoint underSearch = search->mapTo(this, QPoint(0, search->height() + 2));
    m_productPicker->pickGroup()->setGeometry(underSearch.x(), underSearch.y(), 560, 230);
}

QLabel *Tzengjiajifen::journalNumberLabel() const
{
    return m_journalNumberLabel;
}

void Tzengjiajifen::showJournalNumber(bool report)
{
    // report is true on FormShow and on showEvent, and false on each repaint.
    m_journalNumberLabel->refresh(report);
}

void Tzengjiajifen::amountEditChange()
{
    // A new amount replaces any typed exchange difference.
    m_discountedTyped = false;
    if (m_amountEdit->text().isEmpty()) {
        // The setText re-enters this function through textChanged, and that second call does the
        // computing.
        m_amountEdit->setText(QStringLiteral("0"));
        return;
    }
    if (m_discountEdit->text().isEmpty())
        m_discountEdit->setText(QStringLiteral("100"));
    const std::optional<long double> discount = ReadExtended(m_discountEdit->text());
    const std::optional<long double> amount = ReadExtended(m_amountEdit->text());
    // A non-numeric text leaves the discounted amount and the points as they were.
    if (!discount || !amount) {
        ShowStandardError(NotANumberMessage(!amount ? m_amountEdit->text() : m_discountEdit->text()), this);
        return;
    }
    m_discountedEdit->setText(ExtendedText(DiscountedAmount(*discount, *amount)));
}

void Tzengjiajifen::discountedEditChange()
{
    if (m_discountedEdit->text().isEmpty()) {
        // As in amountEditChange, the "0" re-enters through textChanged and is computed there.
        m_discountedEdit->setText(QStringLiteral("0"));
        return;
    }
    const double ratio = pointsRatio();
    // A ratio of 0 means no member's category is shown or the category has no ratio. The division
    // is skipped and the points keep their current text.
    if (ratio == 0)
        return;
    const std::optional<long double> discounted = ReadExtended(m_discountedEdit->text());
    if (!discounted) {
        ShowStandardError(NotANumberMessage(m_discountedEdit->text()), this);
        return;
    }
    m_pointsEdit->setText(ExtendedText(*discounted / ratio));
    // The quotient is written once, then read back and rewritten rounded to two decimals.
    m_pointsEdit->setText(NumberText(RoundTwoDecimals(TextNumber(m_pointsEdit->text()))));
}

double Tzengjiajifen::pointsRatio() const
{
    // The loaded member's category's ratio was read with the member, as its discount was.
    const std::optional<MemberLookupStore::Member> &member = m_memberPanel->member();
    const QString category = m_memberPanel->categoryValue()->text();
    // The ratio cached with the member is used only if the category shown is still that member's
    // and a ratio was read. Otherwise the category shown is looked up in PointStore.
    if (m_memberPanel->isLoaded() && member && member->category == category && member->pointsRatio)
        return *member->pointsRatio;
    // No category has an empty name: nobody is shown.
    if (category.isEmpty())
        return 0;
    return PointStore::pointsRatio(category);
}

void Tzengjiajifen::recalculateForMember()
{
    // Points belong to the member now loaded: a category without a ratio computes none, and
    // an earlier member's must not stay to be saved for this one.
    m_pointsEdit->clear();
    // A typed exchange difference is no discounted amount: only its points follow the ratio.
    if (m_discountedTyped) {
        discountedEditChange();
        return;
    }
    // The basket may have been filled before the card was read, or a search may have
    // emptied the amount since: the basket's total, the member's discount and points ratio
    // apply now. Without a member the amount field was closed to typing, so the basket is
    // all there is. An empty discount counts as 100 and stays empty.
    if (const std::optional<QString> total = m_basketGrid->total())
        m_amountEdit->setText(*total);
    const std::optional<long double> amount = ReadExtended(m_amountEdit->text());
    const QString discountText = m_discountEdit->text().isEmpty() ? QStringLiteral("100") : m_discountEdit->text();
    const std::optional<long double> discount = ReadExtended(discountText);
    if (amount && discount) {
        const QString discounted = ExtendedText(DiscountedAmount(*discount, *amount));
        // A changed discounted text fires textChanged, which recomputes the points, so the
        // function returns here. When the text is already the same, no signal fires and the points
        // are computed directly below.
        if (m_discountedEdit->text() != discounted) {
            m_discountedEdit->setText(discounted);
            return;
        }
    }
    discountedEditChange();
}

void Tzengjiajifen::confirmButtonClick()
{
    // The confirm button is enabled only while a member is loaded; this check covers calls made
    // other ways.
    if (!m_memberPanel->isLoaded())
        return;
    // The receipt settings are read before anything is saved.
    const ReceiptSettings receiptSettings = ReceiptSettings::read();
    const int halfFilled = m_basketGrid->halfFilledLine();
    if (halfFilled >= 0) {
        Dialogs::message(QStringLiteral("提示"), m_variant.halfFilledMessage, MsgIcon::Error, MsgButtons::Ok, this);
        // The first incomplete basket line is selected so the clerk can finish it.
        m_basketGrid->selectLine(halfFilled);
        return;
    }
    // Empty points are saved as "0".
    if (m_pointsEdit->text().isEmpty())
        m_pointsEdit->setText(QStringLiteral("0"));
    // The points must belong to the amount shown: a text the rules could not work with has
    // left them as they were.
    for (QLineEdit *field : {m_amountEdit, m_discountedEdit, m_pointsEdit}) {
        if (!ReadExtended(field->text())) {
            ShowStandardError(NotANumberMessage(field->text()), this);
            return;
        }
    }
    const long double points = *ReadExtended(m_pointsEdit->text());
    // Negative points come from a negative typed difference or amount; they are refused with the
    // variant's own message.
    if (points < 0) {
        Dialogs::message(QStringLiteral("提示"), m_variant.negativeMessage, MsgIcon::Error, MsgButtons::Ok, this);
        return;
    }
    const QString discountText = m_discountEdit->text().isEmpty() ? QStringLiteral("100") : m_discountEdit->text();
    const std::optional<long double> discount = ReadExtended(discountText);
    if (!discount) {
        ShowStandardError(NotANumberMessage(discountText), this);
        return;
    }

    PointStore::Purchase purchase;
    purchase.card = m_memberPanel->cardEdit()->text();
    purchase.name = m_memberPanel->nameEdit()->text();
    purchase.points = m_pointsEdit->text();
    purchase.returned = m_variant.returns;
    // The card is recorded before saving so that detailButtonClick lists this card's journal even
    // if the save fails.
    m_memberPanel->setCurrentCard(purchase.card);
    // Every line's amount is discounted by the same discount as the total; an unreadable line
    // amount counts as 0.
    for (const int row : m_basketGrid->linesWithAmount()) {
        const std::optional<long double> amount = ReadExtended(m_basketGrid->cellText(row, BasketGrid::Amount));
        purchase.lines << PointStore::ConsumptionLine{m_basketGrid->cellText(row, BasketGrid::Name),
                                                      m_basketGrid->cellText(row, BasketGrid::Unit),
                                                      m_basketGrid->cellText(row, BasketGrid::Quantity),
                                                      ExtendedText(DiscountedAmount(*discount, amount.value_or(0)))};
    }

    // The last chance for a derived window to add its own fields; Ttuihuo sets the reason and the
    // note here.
    completeSave(purchase);
    QString number;
    try {
        number = PointStore::savePurchase(purchase);
    } catch (const MemberLookupStore::CardRefused &refusal) {
        // What was entered stays, should the clerk take the sale on another card.
        m_memberPanel->refuseAtSave(refusal);
        return;
    } catch (const DbError &e) {
        ShowSaveFailure(e.text(), this);
        return;
    }
    Dialogs::message(QStringLiteral("提示"), m_variant.successMessage, MsgIcon::Information, MsgButtons::Ok, this);
    // The receipt is built before reset, because it reads the card, the name, the basket and the
    // amounts that reset clears.
    PrintTransactionReceipt(receiptSettings, receipt(number), this);
    reset();
    // Shown after reset, so the number just saved stays on display.
    m_journalNumberLabel->showAfterSave(number);
}

TransactionReceipt Tzengjiajifen::receipt(const QString &journalNumber) const
{
    TransactionReceipt receipt;
    receipt.kind = m_variant.returns ? ReceiptKind::Return : ReceiptKind::Purchase;
    receipt.journalNumber = journalNumber;
    receipt.cardNumber = m_memberPanel->cardEdit()->text();
    receipt.memberName = m_memberPanel->nameEdit()->text();
    // A purchase lists the lines holding a product name, a return those holding a category.
    const int listed = m_variant.returns ? BasketGrid::Category : BasketGrid::Name;
    QStringList productNames;
    for (int row = 0; row < m_basketGrid->rowCount(); ++row)
        if (!m_basketGrid->cellText(row, listed).isEmpty())
            productNames << m_basketGrid->cellText(row, BasketGrid::Name);
    receipt.bodyLines = m_variant.returns
                            ? ReturnBodyLines(productNames, m_discountedEdit->text(), m_pointsEdit->text())
                            : PurchaseBodyLines(productNames, m_discountedEdit->text(), m_pointsEdit->text());
    return receipt;
}

void Tzengjiajifen::detailButtonClick()
{
    // Binds the member's current card to the journal statement on the shared ADOQuery8, then opens
    // the detail window when a shell exists.
    TDM1::instance()->ADOQuery8.setStatement(PointStore::journalStatement(), {m_memberPanel->currentCard()});
    if (Shell *shell = Shell::instance())
        shell->openChildWindow(QStringLiteral("会员积分增减详细记录"), QStringLiteral("Txiangxijilu"));
}
