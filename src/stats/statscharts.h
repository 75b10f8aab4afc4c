#pragma once

#include "statscomputer.h"

#include "records/gridcolumn.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QChart;

// The figures beside a chart, in the form a record grid holds them.
struct ChartTable
{
    QList<GridColumn> columns;
    QStringList fields;
    QList<QVector<QVariant>> rows;
};

// The five charts of the business statistics and their tables. Every chart is new and
// belongs to the caller; an empty or reversed range gives charts without bars.
namespace StatsCharts {

QChart *points(const StatsFigures &f);
ChartTable pointsTable(const StatsFigures &f);

QChart *spending(const StatsFigures &f);
ChartTable spendingTable(const StatsFigures &f);

QChart *newMembers(const StatsFigures &f);
ChartTable newMembersTable(const StatsFigures &f);

QChart *categories(const StatsFigures &f);
ChartTable categoriesTable(const StatsFigures &f);
// "会员总数：… 人，未兑换积分合计：… 分"
QString liabilityText(const StatsFigures &f);

QChart *topMembers(const StatsFigures &f);
ChartTable topMembersTable(const StatsFigures &f);

// A sum of figures that carry at most two decimals, in whole cents, so the footer equals
// what the rows above it add up to.
double CentSum(const QList<double> &values);

} // namespace StatsCharts
