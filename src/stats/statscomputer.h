#pragma once

#include "statsstore.h"

#include "data/readconnection.h"

#include <QFutureWatcher>
#include <QObject>

#include <optional>

// Everything the window shows for one request.
struct StatsFigures
{
    StatsRequest request;
    QList<StatsBucket> buckets;
    QList<PointsFigure> points; // one per bucket
    QList<double> spending; // one per bucket
    QStringList months;
    QList<qint64> newMembers; // one per month
    QList<CategoryFigure> categories;
    double outstandingPoints = 0;
    QList<TopMember> top;
    QString error; // the engine's text when a figure could not be read
};

// Computes the figures away from the window's thread, each worker on a connection of its
// own, so the window goes on answering meanwhile. One computation runs at a time: a request
// made during one waits, and only the latest waiting request runs after it.
class StatsComputer : public QObject
{
    Q_OBJECT
public:
    explicit StatsComputer(QObject *parent = nullptr);
    ~StatsComputer() override;

    void request(const StatsRequest &request);
    bool isBusy() const { return m_busy; }

    // Everything at once on the calling thread.
    static StatsFigures compute(const DatabaseLocation &location, const StatsRequest &request);

Q_SIGNALS:
    // The figures of the latest request (earlier ones overtaken meanwhile are dropped).
    void ready(const StatsFigures &figures);

private:
    void start(const StatsRequest &request);
    void partDone();

    QFutureWatcher<StatsFigures> m_timeWatcher;
    QFutureWatcher<StatsFigures> m_topWatcher;
    std::optional<StatsRequest> m_waiting;
    StatsRequest m_running;
    bool m_busy = false;
};
