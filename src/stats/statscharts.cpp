/*
 * Builds the five Qt Charts pictures and the grid tables beside them from one StatsFigures. The
 * time charts (points, spending) draw one bar per bucket at the bucket's index, and timeAxis
 * labels those same indices. Bars, the cash line and the axis labels therefore line up by
 * position. The new-members chart always works by month: it rebuilds month buckets from the
 * requested range. Value axes always include zero. The points chart adds a right axis for cash
 * whose ticks and zero are aligned with the left axis. Every number table goes through
 * numberTable, whose footers add each column in whole cents with CentSum.
 */
#include "statscharts.h"

#include "common/clock.h"
#include "common/numtext.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// At most this many dates under a time chart: more would be cut to "…".
constexpr int AxisLabels = 10;

// Shared by the points bars, the spending and top-member bars (which reuse the purchase colour),
// the new-member bars and the pie slices.
const QColor PurchaseColor(0x2f, 0x7e, 0xd8);
const QColor ReferralColor(0x2a, 0xb0, 0x8f);
const QColor ReturnColor(0xf0, 0x9a, 0x2c);
const QColor RedeemColor(0xd9, 0x4a, 0x4a);
const QColor OtherColor(0x9a, 0x9a, 0x9a);
const QColor CashColor(0x6a, 0x3d, 0x9a);
// Pie slices take these eight colours in order; a ninth category starts again at the first.
const QList<QColor> SliceColors{PurchaseColor, ReferralColor, ReturnColor, RedeemColor, CashColor,
                                QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), OtherColor};

QString rangeText(const StatsRequest &r)
{
    return Clock::dateText(r.from) + QStringLiteral("至") + Clock::dateText(r.to);
}

// A period outside the switch gives an empty text in the title.
QString periodText(StatsPeriod period)
{
    switch (period) {
    case StatsPeriod::Day:
        return QStringLiteral("按日");
    case StatsPeriod::Week:
        return QStringLiteral("按周");
    case StatsPeriod::Month:
        return QStringLiteral("按月");
    }
    return {};
}

// Callers change the legend afterwards where needed: the categories chart moves it to the right
// and the top-members chart hides it.
QChart *newChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

// Values go in list order, so value i sits at category position i of the axis the series is
// attached to.
QBarSet *barSet(const QString &name, const QColor &color, const QList<double> &values)
{
    auto *set = new QBarSet(name);
    set->setColor(color);
    set->setPen(Qt::NoPen);
    for (const double v : values)
        *set << v;
    return set;
}

// The labels of a time axis: one under every so many bars, each standing under its bar.
// A range over several years names the year in every date.
QCategoryAxis *timeAxis(const QList<StatsBucket> &buckets, StatsPeriod period)
{
    // Labels sit on values rather than between them: label i stands at position i, the same index
    // a bar or line point gets.
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setGridLineVisible(false);
    const int n = int(buckets.size());
    // Each bar is centred on its integer position, so half a step of margin on each side. With no
    // buckets the range is -0.5…0.5, which still gives a valid axis.
    axis->setRange(-0.5, qMax(1, n) - 0.5);
    // Compares the year of the first bucket's first day with that of the last bucket's last day.
    const bool years = n > 0 && buckets.first().first.year() != buckets.last().last.year();
    // This is a ceiling of n/10. For example, 31 day buckets give every = 4, so labels fall at 0,
    // 4, …, 28, which is eight labels. Ten or fewer buckets label every bar. With n = 0 the loop
    // does not run.
    const int every = qMax(1, (n + AxisLabels - 1) / AxisLabels);
    for (int i = 0; i < n; i += every) {
        const StatsBucket &b = buckets.at(i);
        // Across years, day and week buckets show their key, which is the full date text of the
        // first day, instead of MM-dd. Month labels already carry the year.
        axis->append(years && period != StatsPeriod::Month ? b.key : b.axisLabel, i);
    }
    // The longer labels are slanted so that neighbours do not overlap.
    if (period == StatsPeriod::Month || years)
        axis->setLabelsAngle(-45);
    axis->setTruncateLabels(false);
    return axis;
}

// A value axis over low … high with round steps and as many decimals as its steps need.
QValueAxis *valueAxis(double low, double high, const QString &title)
{
    auto *axis = new QValueAxis;
    // Widening to zero makes bars grow from the zero line even when every value is positive, or
    // every value is negative.
    low = qMin(low, 0.0);
    high = qMax(high, 0.0);
    // All values zero would give an empty range: it becomes 0…1.
    if (high - low < 1e-9)
        high = low + 1;
    axis->setRange(low, high);
    axis->applyNiceNumbers();
    // The step is taken after applyNiceNumbers, because that call may change both the range and
    // the tick count. For example, an axis of 0…50 with 6 ticks has a step of 10 and whole-number
    // labels.
    const double step = (axis->max() - axis->min()) / qMax(1, axis->tickCount() - 1);
    axis->setLabelFormat(step >= 1 ? QStringLiteral("%.0f")
                                   : (step >= 0.1 ? QStringLiteral("%.1f") : QStringLiteral("%.2f")));
    axis->setTitleText(title);
    return axis;
}

// A round number not below x: 1, 2 or 5 times a power of ten.
double niceCeiling(double x)
{
    // Zero or negative input gives 1, so the aligned axis built from it never has a zero-sized
    // step.
    if (x <= 0)
        return 1;
    // The leading power of ten. For x = 3.2 it is 1, and the loop returns 5. For x = 0.034 it is
    // 0.01, and the loop returns 0.05.
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= x * (1 - 1e-12))
            return m * power;
    return 10 * power;
}

// A second value axis up to high whose ticks and zero stand level with those of the first.
QValueAxis *alignedAxis(const QValueAxis *first, double high, const QString &title)
{
    // The first axis's step is counted out above and below zero, and each of its steps is given
    // the same count on this axis.
    const int ticks = qMax(2, first->tickCount());
    const double step = (first->max() - first->min()) / (ticks - 1);
    // Example: a first axis of -200…600 with 5 ticks has a step of 200, giving above = 3 and below
    // = 1. A cash high of 45 then gives own = niceCeiling(15) = 20 and a range of -20…60. Every
    // tick on this axis stands level with one on the first axis. above is at least 1, so the
    // division never meets zero.
    const int above = qMax(1, int(std::lround(first->max() / step)));
    const int below = int(std::lround(-first->min() / step));
    // Since own ≥ high / above, the top of the axis (above × own) always reaches the highest cash
    // value.
    const double own = niceCeiling(high / above);
    auto *axis = new QValueAxis;
    axis->setRange(-below * own, above * own);
    axis->setTickCount(ticks);
    axis->setLabelFormat(own >= 1 ? QStringLiteral("%.0f")
                                  : (own >= 0.1 ? QStringLiteral("%.1f") : QStringLiteral("%.2f")));
    axis->setTitleText(title);
    return axis;
}

// For week buckets the label reads "first至last", so a table row shows the whole span of its
// bucket.
QStringList bucketLabels(const StatsFigures &f)
{
    QStringList labels;
    for (const StatsBucket &b : f.buckets)
        labels << b.label;
    return labels;
}

// A table of one text column and number columns, with "合计" and each column's sum below.
ChartTable numberTable(const QString &firstField, const QStringList &labels,
                       const QList<QPair<QString, QString>> &numberFields,
                       const QList<QList<double>> &columns, int firstWidth, int numberWidth = 80)
{
    // The columns must follow the order of numberFields: the footer of column c reads
    // columns.at(c).
    ChartTable t;
    t.fields << firstField;
    t.columns << GridColumn{firstField, {}, firstWidth, CellFormat::Plain,
                            GridFooter::label(QStringLiteral("合计"))};
    for (int c = 0; c < numberFields.size(); ++c) {
        t.fields << numberFields.at(c).first;
        // Each pair gives the field name and, as the second GridColumn text, an optional shorter
        // text; most callers leave it empty.
        t.columns << GridColumn{numberFields.at(c).first, numberFields.at(c).second, numberWidth,
                                CellFormat::Plain,
                                GridFooter::label(NumberText(StatsCharts::CentSum(columns.at(c))))};
    }
    for (int r = 0; r < labels.size(); ++r) {
        QVector<QVariant> row{labels.at(r)};
        for (const QList<double> &column : columns)
            row << column.value(r);
        t.rows << row;
    }
    return t;
}

} // namespace

namespace StatsCharts {

// Each value is rounded to cents before adding, so float error cannot build up. For example, 0.1 +
// 0.2 adds 10 + 20 cents, which is exactly 0.3, while the plain double sum is 0.30000000000000004.
double CentSum(const QList<double> &values)
{
    qint64 cents = 0;
    for (const double v : values)
        cents += std::llround(v * 100);
    return double(cents) / 100;
}

QChart *points(const StatsFigures &f)
{
    // Points per reason are stacked bars on the left axis, and cash is a line on its own right
    // axis.
    QChart *chart = newChart(QStringLiteral("积分增减（%1，%2）").arg(rangeText(f.request), periodText(f.request.period)));
    QList<double> purchase, referral, returned, redeemed, other, cash;
    double low = 0, high = 0, cashHigh = 0;
    for (const PointsFigure &p : f.points) {
        purchase << p.purchase;
        referral << p.referral;
        returned << p.returned;
        redeemed << p.redeemed;
        other << p.other;
        cash << p.cash;
        // Positive and negative reasons are summed apart because the stacked bars rise above and
        // fall below zero separately. For example, purchase 120, referral 30 and redeemed -80 give
        // up = 150 and down = -80. Across all buckets the axis spans the deepest negative stack to
        // the highest positive one.
        double up = 0, down = 0;
        for (const double v : {p.purchase, p.referral, p.returned, p.redeemed, p.other})
            (v > 0 ? up : down) += v;
        high = qMax(high, up);
        low = qMin(low, down);
        cashHigh = qMax(cashHigh, p.cash);
    }
    auto *bars = new QStackedBarSeries;
    bars->setBarWidth(0.7);
    bars->append(barSet(QStringLiteral("购物积分"), PurchaseColor, purchase));
    bars->append(barSet(QStringLiteral("引荐积分"), ReferralColor, referral));
    bars->append(barSet(QStringLiteral("退/换货减积分"), ReturnColor, returned));
    bars->append(barSet(QStringLiteral("兑换积分"), RedeemColor, redeemed));
    // Rows of other reasons (opening balances) are rare: their colour only when there are some.
    if (std::any_of(other.begin(), other.end(), [](double v) { return v != 0; }))
        bars->append(barSet(QStringLiteral("其他增减"), OtherColor, other));
    chart->addSeries(bars);

    auto *line = new QLineSeries;
    line->setName(QStringLiteral("返现金（元）"));
    line->setPen(QPen(CashColor, 2));
    for (int i = 0; i < cash.size(); ++i)
        line->append(i, cash.at(i));
    chart->addSeries(line);

    QCategoryAxis *x = timeAxis(f.buckets, f.request.period);
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    line->attachAxis(x);
    QValueAxis *y = valueAxis(low, high, QStringLiteral("积分"));
    chart->addAxis(y, Qt::AlignLeft);
    // Only the bars use the left axis; the line is attached to the cash axis alone.
    bars->attachAxis(y);
    // Built from y after y has its final range, so the cash zero stays level with the points zero.
    QValueAxis *money = alignedAxis(y, cashHigh, QStringLiteral("返现金（元）"));
    chart->addAxis(money, Qt::AlignRight);
    line->attachAxis(money);
    return chart;
}

ChartTable pointsTable(const StatsFigures &f)
{
    // The column order must match the field list passed below, including net and cash, which have
    // no bar.
    QList<QList<double>> columns(7);
    for (const PointsFigure &p : f.points) {
        columns[0] << p.purchase;
        columns[1] << p.referral;
        columns[2] << p.returned;
        columns[3] << p.redeemed;
        columns[4] << p.other;
        columns[5] << p.net;
        columns[6] << p.cash;
    }
    return numberTable(QStringLiteral("期间"), bucketLabels(f),
                       {{QStringLiteral("购物积分"), {}},
                        {QStringLiteral("引荐积分"), {}},
                        {QStringLiteral("退换货积分"), QStringLiteral("退/换货")},
                        {QStringLiteral("兑换积分"), {}},
                        {QStringLiteral("其他积分"), QStringLiteral("其他")},
                        {QStringLiteral("净增积分"), {}},
                        {QStringLiteral("返现金"), {}}},
                       columns, 128, 66);
}

QChart *spending(const StatsFigures &f)
{
    QChart *chart = newChart(QStringLiteral("消费金额（%1，%2，已减退货）").arg(rangeText(f.request), periodText(f.request.period)));
    double low = 0, high = 0;
    // Spending may fall below zero, so low follows the smallest value and the axis reaches it.
    for (const double v : f.spending) {
        low = qMin(low, v);
        high = qMax(high, v);
    }
    auto *bars = new QBarSeries;
    bars->setBarWidth(0.7);
    bars->append(barSet(QStringLiteral("消费金额（元）"), PurchaseColor, f.spending));
    chart->addSeries(bars);
    QCategoryAxis *x = timeAxis(f.buckets, f.request.period);
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    QValueAxis *y = valueAxis(low, high, QStringLiteral("元"));
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    return chart;
}

ChartTable spendingTable(const StatsFigures &f)
{
    return numberTable(QStringLiteral("期间"), bucketLabels(f), {{QStringLiteral("消费金额"), {}}},
                       {f.spending}, 130);
}

QChart *newMembers(const StatsFigures &f)
{
    // The period chosen in the window is ignored here: members are always counted by month.
    QChart *chart = newChart(QStringLiteral("新增会员（%1，按月）").arg(rangeText(f.request)));
    QList<double> counts;
    double high = 0;
    for (const qint64 n : f.newMembers) {
        counts << double(n);
        high = qMax(high, double(n));
    }
    auto *bars = new QBarSeries;
    bars->setBarWidth(0.6);
    bars->append(barSet(QStringLiteral("新增会员（人）"), ReferralColor, counts));
    chart->addSeries(bars);
    // Rebuilding month buckets from the request gives one axis position per entry of newMembers,
    // which holds one per month of the same range.
    QList<StatsBucket> months = StatsRange::buckets(f.request.from, f.request.to, StatsPeriod::Month);
    QCategoryAxis *x = timeAxis(months, StatsPeriod::Month);
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    // A floor of 4 keeps small counts from giving fractional ticks. The format is then forced to
    // whole numbers, overriding whatever valueAxis picked.
    QValueAxis *y = valueAxis(0, qMax(high, 4.0), QStringLiteral("人"));
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    return chart;
}

ChartTable newMembersTable(const StatsFigures &f)
{
    QList<double> counts;
    for (const qint64 n : f.newMembers)
        counts << double(n);
    // The rows are labelled with f.months, the month keys of the same range, in the same order as
    // newMembers.
    return numberTable(QStringLiteral("月份"), f.months, {{QStringLiteral("新增会员"), {}}}, {counts},
                       100);
}

namespace {

QString categoryName(const QString &category)
{
    return category.isEmpty() ? QStringLiteral("（无类别）") : category;
}

qint64 memberTotal(const StatsFigures &f)
{
    qint64 members = 0;
    for (const CategoryFigure &c : f.categories)
        members += c.members;
    return members;
}

// Two decimals: 3 of 8 gives "37.50%". When the whole is zero, the result is "0%" instead of a
// division by zero.
QString share(qint64 part, qint64 whole)
{
    return whole > 0 ? QString::number(100.0 * double(part) / double(whole), 'f', 2) + QLatin1Char('%')
                     : QStringLiteral("0%");
}

} // namespace

QChart *categories(const StatsFigures &f)
{
    // Counts every member, whatever the requested range.
    QChart *chart = newChart(QStringLiteral("会员卡类别（全部会员）"));
    chart->legend()->setAlignment(Qt::AlignRight);
    const qint64 total = memberTotal(f);
    auto *pie = new QPieSeries;
    pie->setPieSize(0.75);
    for (const CategoryFigure &c : f.categories) {
        QPieSlice *slice = pie->append(
            QStringLiteral("%1 %2人（%3）").arg(categoryName(c.category)).arg(c.members).arg(share(c.members, total)),
            double(c.members));
        // Labels are shown only on slices of at least one twenty-fifth of all members. For
        // example, with 200 members, a slice needs 8 or more.
        slice->setLabelVisible(total > 0 && c.members * 25 >= total);
        // pie->count() already includes the slice just appended, hence the -1 to start at the
        // first colour.
        slice->setColor(SliceColors[(pie->count() - 1) % SliceColors.size()]);
        slice->setBorderColor(Qt::white);
    }
    chart->addSeries(pie);
    return chart;
}

ChartTable categoriesTable(const StatsFigures &f)
{
    const qint64 total = memberTotal(f);
    ChartTable t;
    t.fields = QStringList{QStringLiteral("卡类别"), QStringLiteral("会员数"), QStringLiteral("占比"),
                           QStringLiteral("未兑换积分")};
    t.columns = {
        GridColumn{t.fields.at(0), {}, 100, CellFormat::Plain, GridFooter::label(QStringLiteral("合计"))},
        GridColumn{t.fields.at(1), {}, 70, CellFormat::Plain, GridFooter::label(QString::number(total))},
        GridColumn{t.fields.at(2), {}, 70, CellFormat::Plain,
                   GridFooter::label(total > 0 ? QStringLiteral("100%") : QString())},
        GridColumn{t.fields.at(3), {}, 100, CellFormat::Plain,
                   GridFooter::label(NumberText(f.outstandingPoints))},
    };
    for (const CategoryFigure &c : f.categories)
        t.rows << QVector<QVariant>{categoryName(c.category), c.members, share(c.members, total), c.points};
    return t;
}

QString liabilityText(const StatsFigures &f)
{
    return QStringLiteral("会员总数：%1 人　　未兑换积分合计：%2 分")
        .arg(memberTotal(f))
        .arg(NumberText(f.outstandingPoints));
}

QChart *topMembers(const StatsFigures &f)
{
    // Shows the range but not the period: the ranking covers the whole range.
    QChart *chart = newChart(QStringLiteral("消费排行前%1名（%2）").arg(StatsStore::Top).arg(rangeText(f.request)));
    chart->legend()->hide();
    QStringList names;
    QList<double> amounts;
    double high = 0;
    // The chart draws its first category at the bottom: the largest goes last.
    for (qsizetype i = f.top.size() - 1; i >= 0; --i) {
        const TopMember &m = f.top.at(i);
        // Names repeat and the axis keeps one of each: the rank tells them apart.
        names << QStringLiteral("%1 %2").arg(i + 1).arg(m.name);
        amounts << m.amount;
        high = qMax(high, m.amount);
    }
    auto *bars = new QHorizontalBarSeries;
    bars->setBarWidth(0.7);
    bars->append(barSet(QStringLiteral("消费金额（元）"), PurchaseColor, amounts));
    chart->addSeries(bars);
    auto *y = new QBarCategoryAxis;
    y->append(names);
    // Twenty names in a short chart: a smaller type, and whole names even where they
    // nearly touch.
    QFont font = y->labelsFont();
    font.setPixelSize(11);
    y->setLabelsFont(font);
    y->setTruncateLabels(false);
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    // The axis starts at zero and reaches the largest amount.
    QValueAxis *x = valueAxis(0, high, QStringLiteral("消费金额（元）"));
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    return chart;
}

ChartTable topMembersTable(const StatsFigures &f)
{
    ChartTable t;
    t.fields = QStringList{QStringLiteral("名次"), QStringLiteral("会员卡号"), QStringLiteral("会员姓名"),
                           QStringLiteral("卡类别"), QStringLiteral("消费金额")};
    t.columns = {GridColumn{t.fields.at(0), {}, 40}, GridColumn{t.fields.at(1), {}, 100},
                 GridColumn{t.fields.at(2), {}, 80}, GridColumn{t.fields.at(3), {}, 70},
                 GridColumn{t.fields.at(4), {}, 90}};
    // Rows keep the order of f.top, so the rank is the row index + 1. This matches the prefixes
    // used in the chart.
    for (int i = 0; i < f.top.size(); ++i) {
        const TopMember &m = f.top.at(i);
        t.rows << QVector<QVariant>{i + 1, m.card, m.name, m.category, m.amount};
    }
    return t;
}

} // namespace StatsCharts
