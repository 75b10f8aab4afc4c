/*
 * Registers the member import case: each repetition writes a CSV file of new members while paused,
 * opens the import window, and times choosing the file and running the import to its commit. The
 * number of members comes from HYJF_IMPORT_COUNT when set, else 100000, and the case fails unless
 * the member table grows by exactly that many. The card categories are read from the shop first
 * and cycled through the file's rows; a static batch number gives each repetition card numbers of
 * its own.
 */
#include "cases.h"

#include "data/sql.h"
#include "members/daoruhuiyuanfrm.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>

#include <memory>

namespace {

// A file of new members as a shop brings them from its old program: every column of the
// template, a third with an identity number, most with opening points.
bool writeMembers(const QString &path, int count, int batch, const QStringList &categories)
{
    QFile f(path);
    // A file that cannot be opened for writing makes the caller skip the case.
    if (!f.open(QIODevice::WriteOnly))
        return false;
    static const QStringList surnames{"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周"};
    static const QStringList given{"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军"};
    QByteArray out = "\xEF\xBB\xBF"
                     "会员卡号,会员姓名,性别,身份证号,卡类别,固定电话,手机号码,地址,起用日期,积分\r\n";
    for (int i = 0; i < count; ++i) {
        // Only every third member gets an identity number; its month and day parts come from i, so
        // i = 3 gives 04 and 04.
        const QString id = i % 3 == 0 ? QStringLiteral("1101011980%1%2003X")
                                            .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                            .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                      : QString();
        // The card number is IM, the batch, then i in seven digits: batch 2 and i = 15 give
        // IM20000015.
        out += QStringLiteral("IM%1%2,%3%4,%5,%6,%7,010-%8,139%9,北京市海淀区%10号,2019-%11-%12,%13\r\n")
                   .arg(batch)
                   .arg(i, 7, 10, QLatin1Char('0'))
                   .arg(surnames.at(i % surnames.size()), given.at((i / 10) % given.size()),
                        i % 2 ? QStringLiteral("女") : QStringLiteral("男"), id,
                        categories.at(i % categories.size()))
                   .arg(i % 10000000, 7, 10, QLatin1Char('0'))
                   .arg(i % 100000000, 8, 10, QLatin1Char('0'))
                   .arg(i % 500)
                   .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(i % 4 == 0 ? QString() : QString::number((i % 5000) / 4.0))
                   .toUtf8();
        // Writes out and empties the buffer past 1 MiB, so the file's size does not set the memory
        // used.
        if (out.size() > (1 << 20)) {
            f.write(out);
            out.clear();
        }
    }
    // Reports success by the last write only.
    return f.write(out) == out.size();
}

} // namespace

void RegisterImportCases(const QString &workFolder)
{
    benchmark::RegisterBenchmark("member import", [workFolder](benchmark::State &state) {
        QStringList categories;
        // Sorted, so the same counts give the same category for each row on every run.
        QSqlQuery q = Sql::exec(QStringLiteral("select 卡类别 from 卡类别 order by 卡类别"));
        while (q.next())
            categories << q.value(0).toString();
        if (categories.isEmpty()) {
            state.SkipWithError("the shop has no card categories");
            return;
        }
        const int Count = qEnvironmentVariableIsSet("HYJF_IMPORT_COUNT") ? qEnvironmentVariableIntValue("HYJF_IMPORT_COUNT") : 100000;
        // Each repetition imports members of numbers of its own.
        static int batch = 0;
        for (auto _ : state) {
            state.PauseTiming();
            const QString path = QDir(workFolder).filePath(QStringLiteral("import.csv"));
            if (!writeMembers(path, Count, batch++, categories)) {
                state.SkipWithError("cannot write the file to import");
                return;
            }
            // Counted while paused, so the check below sees only the members this import added.
            const qint64 before = Sql::scalar(QStringLiteral("select count(*) from 会员卡信息")).toLongLong();
            auto w = std::make_unique<Tdaoruhuiyuan>();
            w->resize(w->childSize());
            w->show();
            QCoreApplication::processEvents();
            state.ResumeTiming();
            // From the file chosen to the transaction committed: reading, the preview, the writes.
            const bool done = w->openFile(path) && w->importButtonClick();
            state.PauseTiming();
            // The verdict is read before the window is destroyed so it can go into the error
            // message.
            const QString verdict = w->verdictLabel()->text();
            const qint64 added = Sql::scalar(QStringLiteral("select count(*) from 会员卡信息")).toLongLong() - before;
            w.reset();
            QFile::remove(path);
            state.ResumeTiming();
            // An import that adds more or fewer members than were written fails the case as well.
            if (!done || added != Count) {
                state.SkipWithError(("the import did not write every member: " + verdict).toStdString().c_str());
                return;
            }
        }
    })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->ReportAggregatesOnly(true)
        ->Iterations(1)
        ->Repetitions(3);
}
