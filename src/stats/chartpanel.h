#pragma once

#include "statscharts.h"

#include <QString>
#include <QWidget>

class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QSplitter;
class RecordGrid;

// One chart of the business statistics with its figures in a record grid beside it, and
// the buttons that save the chart as a picture, print it and export the figures.
class ChartPanel : public QWidget
{
    Q_OBJECT
public:
    // name: the chart's name in file names and print headings ("积分增减").
    ChartPanel(const QString &name, QWidget *parent = nullptr);

    // Shows a new chart (the panel takes it and drops the one before) and its figures.
    void setContent(QChart *chart, const ChartTable &table, const QString &note = {});

    void pictureButtonClick();
    void printButtonClick();
    void excelButtonClick();

    QString name() const { return m_name; }
    QChartView *chartView() const { return m_view; }
    RecordGrid *grid() const { return m_grid; }
    QLabel *noteLabel() const { return m_note; }
    QPushButton *pictureButton() const { return m_pictureButton; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *excelButton() const { return m_excelButton; }

private:
    QString m_name;
    QChartView *m_view;
    RecordGrid *m_grid;
    QLabel *m_note;
    QPushButton *m_pictureButton;
    QPushButton *m_printButton;
    QPushButton *m_excelButton;
    QSplitter *m_splitter;
    bool m_sized = false;
};
