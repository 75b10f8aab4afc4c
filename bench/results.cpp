/*
 * Collects Google Benchmark results per case name through a reporter, keeping each case's median
 * in milliseconds or its error message. It also formats times and counts, and prints lists of
 * ResultLine as Markdown tables. The table printer decides pass or fail, line by line and for the
 * whole table.
 */
#include "results.h"

#include <QLocale>
#include <QTextStream>

#include <cstdio>

// Returning true lets the runs go ahead. The context is neither printed nor stored.
bool MedianCollector::ReportContext(const Context &)
{
    return true;
}

void MedianCollector::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        const QString name = QString::fromStdString(run.run_name.function_name);
        // A failing case keeps its message under its name. The table then shows that message in
        // place of a median.
        if (run.error_occurred) {
            errors[name] = QString::fromStdString(run.error_message);
            std::fprintf(stderr, "  %s: %s\n", qPrintable(name), run.error_message.c_str());
            continue;
        }
        // Only the median aggregate is kept. Single repetitions and the other aggregates, such as
        // the mean, are skipped.
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
            continue;
        // Every case reports in milliseconds.
        const double ms = run.GetAdjustedRealTime();
        medians[name] = ms;
        std::fprintf(stderr, "  %-40s %10.3f ms\n", qPrintable(name), ms);
    }
}

QString Millis(double ms)
{
    // Precision follows size: 250.4 gives "250 ms", 12.34 gives "12.3 ms", 0.4567 gives "0.457
    // ms".
    if (ms >= 100)
        return QString::number(ms, 'f', 0) + QStringLiteral(" ms");
    if (ms >= 1)
        return QString::number(ms, 'f', 1) + QStringLiteral(" ms");
    return QString::number(ms, 'f', 3) + QStringLiteral(" ms");
}

QString Count(qint64 n)
{
    // The English locale groups thousands with commas whatever the system locale is: 100000 gives
    // "100,000".
    QLocale c(QLocale::English);
    return c.toString(n);
}

bool PrintTable(const QList<ResultLine> &lines, const QString &besideCaption, const QString &medianCaption)
{
    QTextStream out(stdout);
    // The extra column appears only when a caption for it is given.
    const bool beside = !besideCaption.isEmpty();
    if (beside)
        out << "| Operation | Size | " << besideCaption << " | " << medianCaption
            << " | Target | Ratio |\n|---|---|---|---|---|---|\n";
    else
        out << "| Operation | Size | Median | Target | Ratio |\n|---|---|---|---|---|\n";
    bool all = true;
    for (const ResultLine &l : lines) {
        // Unmeasured lines fail too, with "not measured" in the ratio column. A line passes only
        // when it was measured and its ratio is at most 1.
        const bool pass = l.measured && l.ratio <= 1.0;
        all = all && pass;
        const QString ratio = l.measured ? QString::number(l.ratio, 'f', 2) + (pass ? QString() : QStringLiteral(" MISSED"))
                                         : QStringLiteral("not measured");
        out << "| " << l.operation << " | " << l.size << " | ";
        if (beside)
            out << l.beside << " | ";
        out << l.median << " | " << l.target << " | " << ratio
            << " |\n";
    }
    out.flush();
    return all;
}
