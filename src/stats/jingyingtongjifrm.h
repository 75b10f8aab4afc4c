#pragma once

#include "statscomputer.h"

#include "common/childwindow.h"

#include <QTimer>

class ChartPanel;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;

// 经营统计: the business of a range of days in five charts, each with its figures beside it.
// The figures are read on worker threads; the window stays usable meanwhile and shows the
// latest range asked for when its figures arrive.
class Tjingyingtongji : public ChildWindow
{
    Q_OBJECT
public:
    explicit Tjingyingtongji(QWidget *parent = nullptr);

    // Reads the figures of the range and period shown (the period made coarser when the
    // range would give too many bars).
    void queryButtonClick();
    void quickButtonClick(StatsRange::Quick which);
    void exitButtonClick();

    bool isComputing() const { return m_computer.isBusy() || m_dateTimer.isActive(); }
    const StatsFigures &figures() const { return m_figures; }

    QDateEdit *fromDateEdit;
    QDateEdit *toDateEdit;
    QPushButton *todayButton;
    QPushButton *weekButton;
    QPushButton *monthButton;
    QPushButton *yearButton;
    QPushButton *lastYearButton;
    QComboBox *periodBox;
    QPushButton *queryButton;
    QPushButton *exitButton;
    QLabel *statusLabel;
    QTabWidget *chartTabs;
    ChartPanel *pointsPanel;
    ChartPanel *spendingPanel;
    ChartPanel *membersPanel;
    ChartPanel *categoriesPanel;
    ChartPanel *topPanel;

Q_SIGNALS:
    // The charts now show the figures of the latest request.
    void figuresShown();

private:
    void showFigures(const StatsFigures &figures);
    StatsPeriod period() const;
    void setPeriod(StatsPeriod period);
    void setRange(const QDate &from, const QDate &to);

    StatsComputer m_computer;
    StatsFigures m_figures;
    // Typing a date changes it at every key: the figures follow once the typing pauses.
    QTimer m_dateTimer;
};
