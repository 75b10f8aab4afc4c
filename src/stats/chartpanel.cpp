/*
 * A statistics tab that pairs a chart view with a record grid of the same figures, an optional
 * note under the grid, and three buttons. setContent swaps in a new chart and table each time the
 * figures are recomputed; the splitter between chart and grid is sized only on the first call, so
 * a border the operator moved stays where it is. The picture button saves the view as shown on
 * screen to a PNG file, the print button draws it through the report preview under a heading, and
 * the Excel button exports the grid.
 */
#include "chartpanel.h"

#include "common/dialogs.h"
#include "common/reportpreview.h"
#include "common/windowsupport.h"
#include "records/exportgrid.h"
#include "records/recordgrid.h"

#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

ChartPanel::ChartPanel(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_view(new QChartView(this))
    , m_grid(new RecordGrid(this))
    , m_note(new QLabel(this))
{
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(360, 260);
    m_grid->setObjectName(QStringLiteral("figureGrid"));
    m_grid->setFitColumnsToWidth(true);
    m_grid->setHint(QStringLiteral("单击列头可实现排序"));
    m_grid->setMinimumWidth(260);
    m_note->setObjectName(QStringLiteral("noteLabel"));
    m_note->setWordWrap(true);
    m_note->hide();

    m_pictureButton = MakeButton(QStringLiteral("保存图片"), QStringLiteral("pictureButton"), this);
    m_printButton = MakeButton(QStringLiteral("打印"), QStringLiteral("printButton"), this);
    m_excelButton = MakeButton(QStringLiteral("EXCEL"), QStringLiteral("excelButton"), this);

    auto *sideWidget = new QWidget(this);
    auto *side = new QVBoxLayout(sideWidget);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(m_grid, 1);
    side->addWidget(m_note);
    side->addLayout(CentredButtonRow({m_pictureButton, m_printButton, m_excelButton}));
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("chartSplitter"));
    // Neither side can be dragged down to nothing.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_view);
    m_splitter->addWidget(sideWidget);
    // Extra width goes to the chart, and the figures keep theirs.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_splitter);

    connect(m_pictureButton, &QPushButton::clicked, this, [this] { pictureButtonClick(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { printButtonClick(); });
    connect(m_excelButton, &QPushButton::clicked, this, [this] { excelButtonClick(); });
}

void ChartPanel::setContent(QChart *chart, const ChartTable &table, const QString &note)
{
    // The view takes the new chart and only releases the old one without deleting it, so the old
    // chart is deleted here, after the view no longer shows it.
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    delete old;
    m_grid->setColumns(table.columns);
    m_grid->setRows(table.fields, table.rows);
    if (!m_sized) {
        // The figures as wide as their columns ask (and their row numbers and scroll bar), at
        // most half the panel; the chart takes the rest. The operator may move the border.
        int wanted = 60;
        for (const GridColumn &c : table.columns)
            wanted += c.width;
        // Before the panel is laid out its width may be small, so at least 900 is assumed. Columns
        // of 80, 100 and 120 give 360; with a total of 900 the side is bounded to 260..450, so it
        // stays 360 and the chart gets 540.
        const int total = qMax(width(), 900);
        const int side = qBound(m_grid->minimumWidth(), wanted, total / 2);
        m_splitter->setSizes({total - side, side});
        m_sized = true;
    }
    m_note->setText(note);
    // The label is hidden when there is no note, so the grid takes its space.
    m_note->setVisible(!note.isEmpty());
}

void ChartPanel::pictureButtonClick()
{
    QString path = Dialogs::saveFileName(QStringLiteral("保存图片"), QStringLiteral("PNG图片|*.PNG"),
                                         m_name + QStringLiteral(".png"), nullptr, this);
    if (path.isEmpty())
        return;
    // The dialog's name may lack the suffix ("积分增减" becomes "积分增减.png"), so the overwrite question
    // is asked here for the final path.
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    if (QFileInfo::exists(path)
        && !Dialogs::confirm(QStringLiteral("系统提示"),
                             QStringLiteral("%1 已存在。\n要替换它吗？").arg(QFileInfo(path).fileName()),
                             MsgIcon::Question, this))
        return;
    QImageWriter writer(path, "png");
    // grab() captures the view as it is drawn on screen, so the picture has the view's size in
    // pixels.
    if (!writer.write(m_view->grab().toImage())) {
        Dialogs::message(QStringLiteral("错误"),
                         QStringLiteral("无法保存图片 %1：%2").arg(path, writer.errorString()),
                         MsgIcon::Error, MsgButtons::Ok, this);
        return;
    }
    Dialogs::message(QStringLiteral("提示"), QStringLiteral("保存图片成功！"), MsgIcon::Information,
                     MsgButtons::Ok, this);
}

void ChartPanel::printButtonClick()
{
    const QString heading = QStringLiteral("经营统计 — ") + m_name;
    // The preview may draw later, after the panel is gone; the QPointer then is null and nothing
    // is drawn.
    const QPointer<QChartView> view = m_view;
    ReportPreview::show(this, heading, [view, heading](QPrinter *printer) {
        if (!view)
            return;
        QPainter painter;
        if (!painter.begin(printer))
            return;
        // The printable area in device pixels; the painter's origin is its top-left corner, so
        // area starts at 0,0.
        const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
        const QRect area(0, 0, page.width(), page.height());
        QFont font = painter.font();
        font.setPointSize(14);
        font.setBold(true);
        painter.setFont(font);
        const int headingHeight = QFontMetrics(font, printer).height() * 2;
        painter.drawText(QRect(0, 0, area.width(), headingHeight), Qt::AlignCenter, heading);
        // The chart as drawn on screen, scaled to the page's width (and no taller than it).
        const QSize shown = view->viewport()->size();
        // A viewport of 800x500 on a 4000x5600 page with a 200-pixel heading scales to 4000x2500,
        // and is centred across the width below the heading.
        QSize target = shown.scaled(area.width(), area.height() - headingHeight, Qt::KeepAspectRatio);
        const QRect where((area.width() - target.width()) / 2, headingHeight, target.width(),
                          target.height());
        view->render(&painter, where, view->viewport()->rect());
        painter.end();
    });
}

void ChartPanel::excelButtonClick()
{
    // The success message appears only when ExportGrid returns true.
    if (ExportGrid(m_grid))
        Dialogs::message(QStringLiteral("提示"), QStringLiteral("导出数据成功！"), MsgIcon::Information,
                         MsgButtons::Ok, this);
}
