#include "cases.h"

#include "common/clock.h"
#include "stats/jingyingtongjifrm.h"
#include "stats/statscharts.h"

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>

#include <memory>

namespace {

// Until the charts show the figures asked for; the workers wake the loop when they are done.
void waitForFigures(const Tjingyingtongji &w)
{
    while (w.isComputing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

void RegisterStatsCases()
{
    struct Case
    {
        const char *name;
        int months; // the range: this many months from the start of last year
        StatsPeriod period;
    };
    // Last year lies wholly inside the seeded history (it reaches three years back).
    for (const Case c : {Case{"statistics, a year by month", 12, StatsPeriod::Month},
                         Case{"statistics, a year by day", 12, StatsPeriod::Day},
                         Case{"statistics, a month by day", 1, StatsPeriod::Day}}) {
        benchmark::RegisterBenchmark(c.name, [c](benchmark::State &state) {
            auto w = std::make_unique<Tjingyingtongji>();
            w->resize(w->childSize());
            w->show();
            waitForFigures(*w);
            const QDate from(Clock::today().year() - 1, 1, 1);
            w->fromDateEdit->setDate(from);
            w->toDateEdit->setDate(from.addMonths(c.months).addDays(-1));
            w->periodBox->setCurrentIndex(int(c.period));
            for (auto _ : state) {
                w->queryButtonClick();
                waitForFigures(*w);
            }
            const StatsFigures &f = w->figures();
            if (f.request.period != c.period || !f.error.isEmpty())
                state.SkipWithError("the figures asked for were not shown");
            else if (StatsCharts::CentSum(f.spending) <= 0 || f.top.size() != StatsStore::Top)
                state.SkipWithError("the range holds no business");
        })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->ReportAggregatesOnly(true)
            ->Iterations(3)
            ->Repetitions(5);
    }
}
