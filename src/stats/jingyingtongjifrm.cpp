/*
 * The business-statistics window: a date range with quick-range buttons, a by-day, by-week or
 * by-month choice, and five tabs of ChartPanel. A change of range or period builds a StatsRequest
 * for the StatsComputer; its ready signal brings StatsFigures, which showFigures hands to every
 * panel and to the status line. Typed dates wait for a 400 ms single-shot timer, so a date is not
 * counted at each keystroke, while dates and periods set by code are set under signal blockers so
 * that they start nothing themselves. The constructor ends by counting the current month.
 */
#include "jingyingtongjifrm.h"

#include "chartpanel.h"
#include "statscharts.h"

#include "common/clock.h"
#include "common/dateedit.h"
#include "common/windowsupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QDateEdit *dateEdit(QWidget *parent, const QString &name)
{
    QDateEdit *edit = MakeDateEdit(parent, name);
    edit->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    return edit;
}

// The tab's title is also the panel's name in file names and print headings.
ChartPanel *panel(QTabWidget *tabs, const QString &name, const QString &objectName)
{
    auto *p = new ChartPanel(name, tabs);
    p->setObjectName(objectName);
    tabs->addTab(p, name);
    return p;
}

} // namespace

Tjingyingtongji::Tjingyingtongji(QWidget *parent)
    : ChildWindow(parent, QPoint(0, 0), QSize(1017, 601))
{
    setObjectName(QStringLiteral("Tjingyingtongji"));
    setWindowTitle(QStringLiteral("经营统计"));
    KeepMinimiseOnly(this);

    auto *rangeGroup = new QGroupBox(QStringLiteral("日期范围"), this);
    rangeGroup->setObjectName(QStringLiteral("rangeGroup"));
    fromDateEdit = dateEdit(rangeGroup, QStringLiteral("fromDateEdit"));
    toDateEdit = dateEdit(rangeGroup, QStringLiteral("toDateEdit"));
    todayButton = MakeButton(QStringLiteral("今天"), QStringLiteral("todayButton"), rangeGroup);
    weekButton = MakeButton(QStringLiteral("本周"), QStringLiteral("weekButton"), rangeGroup);
    monthButton = MakeButton(QStringLiteral("本月"), QStringLiteral("monthButton"), rangeGroup);
    yearButton = MakeButton(QStringLiteral("本年"), QStringLiteral("yearButton"), rangeGroup);
    lastYearButton = MakeButton(QStringLiteral("去年"), QStringLiteral("lastYearButton"), rangeGroup);
    periodBox = new QComboBox(rangeGroup);
    periodBox->setObjectName(QStringLiteral("periodBox"));
    periodBox->addItems({QStringLiteral("按日"), QStringLiteral("按周"), QStringLiteral("按月")});
    queryButton = MakeButton(QStringLiteral("统计"), QStringLiteral("queryButton"), this);
    exitButton = MakeButton(QStringLiteral("退出"), QStringLiteral("exitButton"), this);

    auto *range = new QHBoxLayout(rangeGroup);
    range->addWidget(new QLabel(QStringLiteral("从"), rangeGroup));
    range->addWidget(fromDateEdit);
    range->addWidget(new QLabel(QStringLiteral("到"), rangeGroup));
    range->addWidget(toDateEdit);
    range->addSpacing(8);
    for (QPushButton *b : {todayButton, weekButton, monthButton, yearButton, lastYearButton}) {
        b->setMinimumWidth(48);
        range->addWidget(b);
    }
    range->addSpacing(8);
    range->addWidget(periodBox);

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));

    chartTabs = new QTabWidget(this);
    chartTabs->setObjectName(QStringLiteral("chartTabs"));
    pointsPanel = panel(chartTabs, QStringLiteral("积分增减"), QStringLiteral("pointsPanel"));
    spendingPanel = panel(chartTabs, QStringLiteral("消费金额"), QStringLiteral("spendingPanel"));
    membersPanel = panel(chartTabs, QStringLiteral("新增会员"), QStringLiteral("membersPanel"));
    categoriesPanel = panel(chartTabs, QStringLiteral("会员卡类别"), QStringLiteral("categoriesPanel"));
    topPanel = panel(chartTabs, QStringLiteral("消费排行"), QStringLiteral("topPanel"));

    auto *top = new QHBoxLayout;
    top->addWidget(rangeGroup);
    top->addStretch();
    top->addWidget(queryButton);
    top->addWidget(exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(statusLabel);
    layout->addWidget(chartTabs, 1);

    m_dateTimer.setSingleShot(true);
    m_dateTimer.setInterval(400);
    // The timer restarts at each date change, so only a pause of 400 ms after the last edit starts
    // a count.
    connect(&m_dateTimer, &QTimer::timeout, this, [this] { queryButtonClick(); });
    for (QDateEdit *edit : {fromDateEdit, toDateEdit})
        connect(edit, &QDateEdit::dateChanged, this, [this] { m_dateTimer.start(); });
    // activated comes only from the operator's choice, not from setCurrentIndex, so setPeriod does
    // not start a count again.
    connect(periodBox, &QComboBox::activated, this, [this] { queryButtonClick(); });
    connect(queryButton, &QPushButton::clicked, this, [this] { queryButtonClick(); });
    connect(exitButton, &QPushButton::clicked, this, [this] { exitButtonClick(); });
    const QList<QPair<QPushButton *, StatsRange::Quick>> quick{
        {todayButton, StatsRange::Quick::Today},     {weekButton, StatsRange::Quick::ThisWeek},
        {monthButton, StatsRange::Quick::ThisMonth}, {yearButton, StatsRange::Quick::ThisYear},
        {lastYearButton, StatsRange::Quick::LastYear}};
    for (const auto &[button, which] : quick)
        connect(button, &QPushButton::clicked, this, [this, which = which] { quickButtonClick(which); });
    // Figures arrive through ready, not as the result of request().
    connect(&m_computer, &StatsComputer::ready, this, [this](const StatsFigures &f) { showFigures(f); });

    // The window opens counting the current month.
    quickButtonClick(StatsRange::Quick::ThisMonth);
}

StatsPeriod Tjingyingtongji::period() const
{
    // The cast relies on the box's three items being in StatsPeriod's order; qBound turns the -1
    // of an empty box into 0.
    return StatsPeriod(qBound(0, periodBox->currentIndex(), 2));
}

void Tjingyingtongji::setPeriod(StatsPeriod period)
{
    const QSignalBlocker blocker(periodBox);
    periodBox->setCurrentIndex(int(period));
}

void Tjingyingtongji::setRange(const QDate &from, const QDate &to)
{
    // The blockers keep these dates from starting the timer; callers start the count themselves.
    const QSignalBlocker fromBlocker(fromDateEdit);
    const QSignalBlocker toBlocker(toDateEdit);
    fromDateEdit->setDate(from);
    toDateEdit->setDate(to);
}

void Tjingyingtongji::quickButtonClick(StatsRange::Quick which)
{
    const StatsRange::Range r = StatsRange::quick(which, Clock::today());
    setRange(r.from, r.to);
    // A new quick range also gets its default period before the count.
    setPeriod(StatsRange::defaultPeriod(r.from, r.to));
    queryButtonClick();
}

void Tjingyingtongji::queryButtonClick()
{
    // Stopping the timer keeps a pending date change from repeating this count.
    m_dateTimer.stop();
    StatsRequest request;
    request.from = fromDateEdit->date();
    request.to = toDateEdit->date();
    // fittingPeriod may replace the chosen period for this range, and the box then shows the one
    // that is used.
    request.period = StatsRange::fittingPeriod(request.from, request.to, period());
    setPeriod(request.period);
    statusLabel->setText(QStringLiteral("正在统计……"));
    m_computer.request(request);
}

void Tjingyingtongji::showFigures(const StatsFigures &f)
{
    m_figures = f;
    pointsPanel->setContent(StatsCharts::points(f), StatsCharts::pointsTable(f));
    spendingPanel->setContent(StatsCharts::spending(f), StatsCharts::spendingTable(f));
    membersPanel->setContent(StatsCharts::newMembers(f), StatsCharts::newMembersTable(f));
    categoriesPanel->setContent(StatsCharts::categories(f), StatsCharts::categoriesTable(f),
                                StatsCharts::liabilityText(f));
    topPanel->setContent(StatsCharts::topMembers(f), StatsCharts::topMembersTable(f));
    // The day count includes both ends: 2024-03-01 to 2024-03-31 gives 30 + 1 = 31 days.
    if (f.request.from > f.request.to)
        statusLabel->setText(QStringLiteral("开始日期晚于结束日期，这段日子没有数据。"));
    else
        statusLabel->setText(QStringLiteral("统计范围：%1 至 %2，共 %3 天")
                                 .arg(Clock::dateText(f.request.from), Clock::dateText(f.request.to))
                                 .arg(f.request.from.daysTo(f.request.to) + 1));
    // The error is shown after the panels are filled with whatever figures came back.
    if (!f.error.isEmpty())
        ShowStandardError(f.error, this);
    // Emitted only after every panel and the status line show the new figures.
    Q_EMIT figuresShown();
}

void Tjingyingtongji::exitButtonClick()
{
    close();
}
