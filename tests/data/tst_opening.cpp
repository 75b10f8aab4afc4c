#include "data/dm1frm.h"
#include "data/engine.h"
#include "data/sql.h"
#include "support/fixture.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <thread>

namespace {

// Another counter in the middle of a save: it holds the save lock and has written a journal
// row, and keeps its transaction open until released (at most 30 s).
class SaveInProgress
{
public:
    explicit SaveInProgress(const DatabaseLocation &location)
    {
        m_thread = std::thread([this, location] {
            const QString name = QStringLiteral("saving-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            {
                const Engine &engine = EngineFor(location.kind);
                QString why;
                if (!engine.connect(location, name, &why))
                    qFatal("the saving counter cannot connect: %s", qPrintable(why));
                QSqlDatabase db = QSqlDatabase::database(name, false);
                engine.begin(db);
                QSqlQuery q(db);
                if (!q.exec("insert into 流水记录 (编号, 会员卡号, 增减积分, 日期) values ('S1', 'A1', 5, '2026-03-14')"))
                    m_error = q.lastError().text();
                q.finish();
                m_holding.release();
                m_release.tryAcquire(1, 30000);
                engine.commit(db);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        m_holding.acquire();
    }
    ~SaveInProgress() { finish(); }
    QString finish()
    {
        m_release.release();
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    std::thread m_thread;
    QSemaphore m_holding;
    QSemaphore m_release;
    QString m_error;
};

} // namespace

class TestOpening : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingWaitsForNoSave();
};

// A counter starting while another counter's save holds a write on the journal opens at once:
// it neither waits for that save nor makes the saves after it wait.
void TestOpening::openingWaitsForNoSave()
{
    Fixture fx;
    fx.dm.close();
    SaveInProgress save(fx.location());
    QElapsedTimer timer;
    timer.start();
    QString why;
    QVERIFY2(fx.dm.open(fx.location(), &why), qPrintable(why));
    QVERIFY2(timer.elapsed() < SaveLockWaitSeconds * 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(save.finish(), QString());
    QCOMPARE(fx.count("流水记录", "编号 = 'S1'"), 1);
}

HYJF_TEST_MAIN(TestOpening)
#include "tst_opening.moc"
