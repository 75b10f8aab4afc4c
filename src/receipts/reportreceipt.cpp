/*
 * Gathers the data sets a report receipt layout names and passes them to the report code for
 * preview and printing. LoadReportData walks the layout's set names in order and fills each one by
 * name from ReceiptStore. PrintReportReceipt prepares the report once, before the preview opens,
 * and the preview's paint callback then draws that same prepared report.
 */
#include "reportreceipt.h"

#include "receiptstore.h"

#include "common/clock.h"
#include "common/reportpreview.h"

#include <memory>

ReportData LoadReportData(const ReportLayout &layout, const QString &cardNumber,
                          const QString &journalNumber)
{
    ReportData data;
    const QDateTime now = Clock::now();
    // A single blank separates date and time here, where the POS receipt uses three.
    data.preparedAt = Clock::dateText(now.date()) + QLatin1Char(' ') + Clock::timeText(now.time());
    // A name this code does not know still gets an entry, with no rows.
    for (const QString &set : layout.dataSets) {
        QList<ReportRow> rows;
        if (set == QStringLiteral("小票")) {
            const ReportRow header = ReceiptStore::receiptHeader();
            // With no 小票 row the set stays empty rather than holding one blank row.
            if (!header.isEmpty())
                rows << header;
        } else if (set == QStringLiteral("会员卡信息")) {
            // The member set holds one row with only the points field, read as stored now.
            rows << ReportRow{{QStringLiteral("积分"), ReceiptStore::memberPoints(cardNumber)}};
        } else if (set == QStringLiteral("流水记录")) {
            rows = ReceiptStore::journalRows(journalNumber);
        } else if (set == QStringLiteral("消费记录")) {
            rows = ReceiptStore::consumptionRows(journalNumber);
            // Consumption also fills a 合计 set with one row holding the summed 消费金额, so a layout
            // naming 消费记录 can print the total.
            data.sets.insert(QStringLiteral("合计"),
                             {ReportRow{{QStringLiteral("消费金额"),
                                         ReceiptStore::consumptionTotal(journalNumber)}}});
        }
        data.sets.insert(set, rows);
    }
    return data;
}

QString ReportJobName(const ReportLayout &layout, const QString &journalNumber)
{
    return layout.name + QLatin1Char(' ') + journalNumber;
}

PreparedReport PrepareReportReceipt(const ReportLayout &layout, const QString &cardNumber,
                                    const QString &journalNumber)
{
    return PrepareReport(layout, LoadReportData(layout, cardNumber, journalNumber));
}

void PrintReportReceipt(QWidget *parent, const ReportLayout &layout, const QString &cardNumber,
                        const QString &journalNumber)
{
    const PreparedReport report = PrepareReportReceipt(layout, cardNumber, journalNumber);
    // The paper is set once; after that the preview's page setup has the last word.
    auto pageSet = std::make_shared<bool>(false);
    ReportPreview::show(
        parent, ReportPreviewTitle,
        [report, pageSet](QPrinter *printer) {
            if (!*pageSet) {
                SetReportPage(report, printer);
                *pageSet = true;
            }
            PaintReport(report, printer);
        },
        ReportJobName(layout, journalNumber));
}
