/*
 * Prints a grid snapshot as a table: an optional heading, the column titles on every page, the
 * rows a page at a time, the footer row after the last row, and a page number at each page's foot.
 * layout() measures the page for each pass, and walk() either draws with a QPainter or, given a
 * sink, hands it each page's texts without painting, so pages() and paint() split the rows alike.
 */
#include "gridprint.h"

#include "data/sql.h"
#include "gridsql.h"

#include <QFont>
#include <QFontMetrics>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QSqlRecord>

#include <optional>

struct GridPrinter::Layout
{
    QRect page;
    QFont headingFont;
    QFont bodyFont;
    QFont titleFont;
    int headingHeight = 0;
    int rowHeight = 0;
    int rowsPerPage = 1;
    QList<int> widths;
};

GridPrinter::GridPrinter(GridSnapshot snapshot, QString heading, int headingPointSize)
    : m_snapshot(std::move(snapshot))
    , m_heading(std::move(heading))
    , m_headingPointSize(headingPointSize)
{
}

QString GridPrinter::pageFooterText(int page, int pages)
{
    return QStringLiteral("第%1页 共%2页").arg(page).arg(pages);
}

GridPrinter::Layout GridPrinter::layout(QPrinter *printer) const
{
    // The margins are set before pageRect is read, so every layout call, columnWidths included,
    // changes the printer's margins.
    printer->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    Layout l;
    l.page = QRect(QPoint(0, 0), printer->pageRect(QPrinter::DevicePixel).size().toSize());
    l.headingFont = QFont(QStringLiteral("宋体"));
    l.headingFont.setPointSize(m_headingPointSize);
    l.headingFont.setBold(true);
    l.bodyFont = QFont(QStringLiteral("宋体"));
    l.bodyFont.setPointSize(9);
    l.titleFont = l.bodyFont;
    l.titleFont.setBold(true);
    const QFontMetrics heading(l.headingFont, printer);
    const QFontMetrics body(l.bodyFont, printer);
    // The heading band is two lines of its font; every row, titles included, is one and a half
    // body lines high.
    l.headingHeight = m_heading.isEmpty() ? 0 : heading.height() * 2;
    l.rowHeight = body.height() + body.height() / 2;
    // Heading, column titles and the page number take their share of every page.
    const int free = l.page.height() - l.headingHeight - l.rowHeight * 2;
    // At least one row per page even on a page too short. Example: page height 1000, no heading,
    // row height 30: free is 940, giving 31 rows.
    l.rowsPerPage = qMax(1, free / qMax(1, l.rowHeight));
    qint64 total = 0;
    for (const GridColumn &c : m_snapshot.columns)
        total += qMax(1, c.width);
    int used = 0;
    for (int i = 0; i < m_snapshot.columns.size(); ++i) {
        const bool last = i + 1 == m_snapshot.columns.size();
        // Each column's share of the page follows its grid width (below 1 counts as 1); the last
        // takes what is left, so the widths sum to the page width exactly: 80, 80, 80 on 1000
        // pixels give 333, 333, 334.
        const int w = last ? l.page.width() - used
                           : int(qint64(qMax(1, m_snapshot.columns.at(i).width)) * l.page.width()
                                 / qMax<qint64>(1, total));
        l.widths << w;
        used += w;
    }
    return l;
}

QList<int> GridPrinter::columnWidths(QPrinter *printer)
{
    return layout(printer).widths;
}

void GridPrinter::paint(QPrinter *printer)
{
    walk(printer, {});
}

QList<PrintedPage> GridPrinter::pages(QPrinter *printer)
{
    QList<PrintedPage> result;
    walk(printer, [&result](const PrintedPage &p) { result << p; });
    return result;
}

void GridPrinter::walk(QPrinter *printer, const std::function<void(const PrintedPage &)> &sink)
{
    const Layout l = layout(printer);
    const bool hasFooter = !m_snapshot.footerTexts.isEmpty();
    // A closed query prints its titles and no rows.
    SnapshotRows rows(m_snapshot);
    // The footer row counts as a line, so it may get a page of its own: 62 rows and a footer at 31
    // rows a page make 3 pages, the third holding only the footer. No rows still make one page of
    // titles.
    const qint64 lines = rows.count() + (hasFooter ? 1 : 0);
    const int pageCount = int(qMax<qint64>(1, (lines + l.rowsPerPage - 1) / l.rowsPerPage));

    std::optional<QPainter> painter;
    // Only drawing opens a painter; with a sink none is made and drawRow is never called.
    if (!sink) {
        painter.emplace();
        if (!painter->begin(printer))
            throw DbError(QStringLiteral("打印机无法使用"));
    }
    QList<Qt::Alignment> cellAlign, footerAlign;
    for (const GridColumn &c : m_snapshot.columns) {
        cellAlign << c.alignment;
        footerAlign << c.footer.alignment;
    }
    const QList<Qt::Alignment> centred(m_snapshot.columns.size(), Qt::AlignCenter);
    const auto drawRow = [&](int y, const QStringList &cells, const QFont &font,
                             const QList<Qt::Alignment> &align) {
        painter->setFont(font);
        int x = 0;
        for (int i = 0; i < cells.size() && i < l.widths.size(); ++i) {
            const QRect cell(x, y, l.widths.at(i), l.rowHeight);
            painter->drawRect(cell);
            // Text is inset by a sixth of the row height on each side and elided to that inner
            // width; cells beyond the column widths are skipped.
            const QRect inner = cell.adjusted(l.rowHeight / 6, 0, -l.rowHeight / 6, 0);
            painter->drawText(
                inner, int(align.value(i, Qt::AlignCenter) | Qt::AlignVCenter),
                QFontMetrics(font, printer).elidedText(cells.at(i), Qt::ElideRight, inner.width()));
            x += l.widths.at(i);
        }
    };
    QStringList titles;
    for (const GridColumn &c : m_snapshot.columns)
        titles << c.heading();

    for (int page = 1; page <= pageCount; ++page) {
        PrintedPage p;
        p.number = page;
        p.pages = pageCount;
        p.pageFooter = pageFooterText(page, pageCount);
        for (const QVector<QVariant> &row : rows.next(l.rowsPerPage)) {
            QStringList cells;
            for (int i = 0; i < m_snapshot.columns.size(); ++i)
                cells << CellText(rows.value(row, i), m_snapshot.columns.at(i).format);
            p.rows << cells;
        }
        p.footerRow = hasFooter && page == pageCount;
        if (sink) {
            sink(p);
            continue;
        }
        // The printer starts on its first page, so a new page is needed only from the second.
        if (page > 1)
            printer->newPage();
        if (!m_heading.isEmpty()) {
            painter->setFont(l.headingFont);
            painter->drawText(QRect(0, 0, l.page.width(), l.headingHeight), Qt::AlignCenter,
                              m_heading);
        }
        int y = l.headingHeight;
        drawRow(y, titles, l.titleFont, centred);
        y += l.rowHeight;
        for (const QStringList &cells : p.rows) {
            drawRow(y, cells, l.bodyFont, cellAlign);
            y += l.rowHeight;
        }
        if (p.footerRow)
            drawRow(y, m_snapshot.footerTexts, l.titleFont, footerAlign);
        painter->setFont(l.bodyFont);
        painter->drawText(QRect(0, l.page.height() - l.rowHeight, l.page.width(), l.rowHeight),
                          Qt::AlignCenter, p.pageFooter);
    }
    if (painter)
        painter->end();
}
