/*
 * Fills a fresh database with a believable sample shop. SeedDatabase creates the schema, opens it
 * through the TDM1 singleton, then writes settings, card categories, products, members and a dated
 * history inside one transaction. All the random choices come from one QRandomGenerator seeded
 * from the options, and dates come from Clock::today, so the same seed on the same day gives the
 * same data. Members stay in memory while the history runs, so each member row is written last,
 * with the balance its journal rows add up to and the category that balance reaches.
 */
#include "seeder.h"

#include "common/clock.h"
#include "data/bulkload.h"
#include "data/dm1frm.h"
#include "data/schema.h"
#include "data/sql.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

// Pools the members' names and addresses are drawn from at random.
const QStringList surnames{"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱", "高", "林", "何", "郭", "马", "罗"};
const QStringList givenNames{"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛", "明", "超", "秀兰", "霞", "平", "刚", "桂英", "晓东", "海燕"};
const QStringList streets{"解放路", "人民路", "中山路", "建设街", "和平里", "青年路", "滨江路", "花园街"};

// Kept in memory so history lines can reuse a product's name, unit and price without reading them
// back.
struct Product
{
    QString group, code, name, unit;
    double price;
};

// discount is a percentage of the price (100 is full price), ratio is money per point, and
// threshold is the balance a card needs for this category.
struct Category
{
    QString name;
    double discount, ratio, threshold;
};

// Ordered by rising threshold, so the category loop near the end can keep the last category a
// balance reaches.
const QList<Category> categories{{"普通卡", 100, 10, 0}, {"银卡", 95, 10, 1000}, {"金卡", 90, 8, 5000}, {"钻石卡", 85, 5, 20000}};

// Rounds half up to cents. The 1e-9 lifts values that binary floating point stores just under a
// half. For example 2.345*100 is 234.4999…, plus 0.5 plus 1e-9 floors to 235, giving 2.35.
double round2(double v)
{
    return std::floor(v * 100 + 0.5 + 1e-9) / 100;
}

// Zero-pads to ten digits so text order matches number order, e.g. 42 becomes "0000000042". This
// is also why max(编号) finds the latest row.
QString journalNumber(qint64 n)
{
    return QString::number(n).rightJustified(10, QLatin1Char('0'));
}

} // namespace

// Works in a fixed order: create the database, open it, fill it inside the transaction, commit,
// then finish the bulk load.
bool SeedDatabase(const DatabaseLocation &location, const SeedOptions &options, QString *error)
{
    // The updates below change rows that the reference content written here provides.
    if (!Schema::createDatabase(location, error))
        return false;
    TDM1 *dm = TDM1::instance();
    if (!dm || !dm->open(location, error))
        return false;
    // Every value below depends on the order of draws. One added draw anywhere changes all later
    // data for the same seed.
    QRandomGenerator rng(options.seed);
    const QDate today = Clock::today();
    try {
        // A throw-away database until it is complete: the history tables' indexes are built
        // once at the end rather than row by row.
        BulkLoad load({QStringLiteral("流水记录"), QStringLiteral("消费记录")});
        // Committed only at the end. A DbError skips the commit and leaves through the catch.
        TransactionGuard tx;
        Sql::exec(QStringLiteral("update 小票 set 店铺='青禾岭生活超市', 票尾='谢谢惠顾！欢迎再次光临。'"));
        Sql::exec(QStringLiteral("update 自动变卡 set 自动变卡='是'"));
        Sql::exec(QStringLiteral("update 引荐积分 set 引荐积分=10"));
        // The second operator. The history credits it with two entries in three and operator 0001
        // with the rest.
        Sql::exec(QStringLiteral("insert into 操作员 (操作员, 姓名, 密码, \"9\", \"13\", \"14\", \"15\", \"19\") values ('0002', '张丽', '123', 1, 1, 1, 1, 1)"));
        // The first category (普通卡) is the only one that may not pay out cash.
        RowWriter cat(QStringLiteral("卡类别"), {"卡类别", "折扣", "积分比例", "自动变卡下限", "允许兑换礼品", "允许返现金"});
        for (const Category &c : categories)
            cat.add({c.name, c.discount, c.ratio, c.threshold, 1, c.name == QStringLiteral("普通卡") ? 0 : 1});
        cat.flush();

        // Products
        const QStringList groups{"食品", "饮料", "日用", "文具", "服装"};
        const QStringList items{"大米", "面粉", "牛奶", "果汁", "洗发水", "牙膏", "笔记本", "圆珠笔", "T恤", "袜子", "饼干", "茶叶", "毛巾", "香皂", "酸奶"};
        const QStringList units{"袋", "瓶", "盒", "支", "件", "双", "包"};
        // Uses --products when it is above zero. Otherwise a tenth of the members, bounded to
        // 30..20000: 200 members give 20, raised to 30, and 1000 members give 100. A value of 0
        // also falls to this default.
        const int productCount = options.products > 0 ? options.products : qBound(30, options.members / 10, 20000);
        QList<Product> products;
        RowWriter prod(QStringLiteral("商品档案"), {"所属类别", "商品编号", "商品名称", "单位", "预设单价"});
        for (int i = 0; i < productCount; ++i) {
            // Codes run SP00001, SP00002, and so on. After the first 15 items the names repeat
            // with a suffix, so i=15 gives "大米2号". Prices range from 1.00 to 199.99.
            Product p{groups.at(i % groups.size()), QStringLiteral("SP%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                      items.at(i % items.size()) + (i >= items.size() ? QString::number(i / items.size() + 1) + QStringLiteral("号") : QString()),
                      units.at(i % units.size()), double(rng.bounded(100, 20000)) / 100};
            prod.add({p.group, p.code, p.name, p.unit, p.price});
            products << p;
        }
        prod.flush();

        // Members
        struct Member
        {
            QString card, name;
            double points = 0;
            // Holds every column except the points and category, which the history decides.
            QVariantList row; // written once the history has made the balance
        };
        QList<Member> members;
        RowWriter journal(QStringLiteral("流水记录"), {"编号", "会员卡号", "会员姓名", "增减积分", "增减原因", "退/换货说明", "兑换礼品", "返现金", "日期", "时间", "经手人"});
        RowWriter line(QStringLiteral("消费记录"), {"编号", "会员卡号", "会员姓名", "商品", "单位", "数量", "消费金额", "增减原因", "退/换货说明", "日期", "时间", "经手人"});
        // The history covers three years back. days is about 1095, and qMax keeps it from being
        // zero in a division.
        const QDate firstDay = today.addDays(-3 * 365);
        const int days = qMax(1, int(firstDay.daysTo(today)));
        int referrals = 0;
        for (int i = 0; i < options.members; ++i) {
            // Card numbers are "8800" plus the 1-based index in six digits, so member i=4 gets
            // 8800000005.
            Member m{QStringLiteral("8800%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                     surnames.at(rng.bounded(surnames.size())) + givenNames.at(rng.bounded(givenNames.size())), 0, {}};
            // Birthdays fall within 55*365 days from 1950-01-01.
            const QDate birth = QDate(1950, 1, 1).addDays(rng.bounded(365 * 55));
            const QString id = QStringLiteral("%1%2%3").arg(110101 + rng.bounded(800)).arg(birth.toString(QStringLiteral("yyyyMMdd"))).arg(rng.bounded(1000, 9999));
            QString refCard, refName;
            int referrer = -1;
            // From the seventh member on, one in five has a referrer chosen from the members
            // before it.
            if (i > 5 && rng.bounded(5) == 0) {
                referrer = int(rng.bounded(i));
                refCard = members.at(referrer).card;
                refName = members.at(referrer).name;
            }
            // Cards come into use all through the history, a steady stream of new members.
            const QDate issued = firstDay.addDays(qint64(i) * days / qMax(1, options.members));
            m.row = QVariantList{m.card, m.name, rng.bounded(2) ? QStringLiteral("女") : QStringLiteral("男"), id,
                     Clock::dateText(birth), QStringLiteral("%1-%2").arg(birth.month()).arg(birth.day()),
                     QStringLiteral("%1%2号").arg(streets.at(rng.bounded(streets.size()))).arg(rng.bounded(1, 300)),
                     QStringLiteral("0571-8%1").arg(rng.bounded(1000000, 9999999)),
                     QStringLiteral("13%1").arg(rng.bounded(100000000, 999999999)), refCard, refName,
                     Clock::dateText(issued)};
            members << m;
            // Referral rows count toward --journal and stop once they reach it. They carry no
            // journal number, and their 10 points match the 引荐积分 value set above.
            if (referrer >= 0 && referrals < options.journal) {
                journal.add({QString(), refCard, refName, 10.0, QStringLiteral("引荐会员"), QString(), QString(), QVariant(),
                             Clock::dateText(issued), QStringLiteral("09:00:00"), QStringLiteral("0001")});
                members[referrer].points += 10;
                ++referrals;
            }
        }

        // History, oldest first, so journal numbers rise with the dates.
        const int history = options.journal - referrals;
        // Consumption lines written so far, checked against --consumption.
        qint64 linesWritten = 0;
        // n runs from 1 to history, and an empty member list writes no history.
        for (int n = 1; n <= history && !members.isEmpty(); ++n) {
            // Entry dates spread evenly, and the last entry (n equal to history) falls on today.
            const QDate day = firstDay.addDays(qint64(n) * days / qMax(1, history));
            // Only members whose card is in use by then buy anything.
            const qint64 inUse = qBound<qint64>(1, qint64(firstDay.daysTo(day)) * members.size() / days + 1,
                                                members.size());
            Member &m = members[rng.bounded(int(inUse))];
            const QString date = Clock::dateText(day);
            // Times fall between 08:00:00 and 20:59:59.
            const QString time = QTime(8, 0).addSecs(rng.bounded(13 * 3600)).toString(QStringLiteral("HH:mm:ss"));
            const QString number = journalNumber(n);
            const QString op = rng.bounded(3) ? QStringLiteral("0002") : QStringLiteral("0001");
            // Every history entry is priced with the first category, whatever the member's card.
            const Category &c = categories.first();
            const int kind = rng.bounded(100);
            // 88 in 100 entries are purchases. A balance under 5 points also forces a purchase.
            if (kind < 88 || m.points < 5) {
                int lines = 1 + rng.bounded(4);
                if (options.consumption >= 0) {
                    // Keeps the lines written in step with the count asked for.
                    const qint64 due = qint64(n) * options.consumption / qMax(1, history) - linesWritten;
                    lines = int(qBound(qint64(1), due + lines - 2, qint64(8)));
                    // Never exceeds the total asked for. lines can reach 0, which leaves a
                    // purchase with amount and points of 0.
                    if (linesWritten + lines > options.consumption)
                        lines = int(qMax<qint64>(0, options.consumption - linesWritten));
                }
                linesWritten += lines;
                double amount = 0;
                for (int l = 0; l < lines; ++l) {
                    const Product &p = products.at(rng.bounded(products.size()));
                    const int qty = 1 + rng.bounded(3);
                    const double value = round2(p.price * qty * c.discount / 100);
                    amount += value;
                    line.add({number, m.card, m.name, p.name, p.unit, double(qty), value, QStringLiteral("购物消费"), QString(), date, time, op});
                }
                // Points are the amount per ratio, e.g. 37.50 at ratio 10 gives 3.75.
                const double pts = round2(amount / c.ratio);
                journal.add({number, m.card, m.name, pts, QStringLiteral("购物消费"), QString(), QString(), QVariant(), date, time, op});
                m.points = round2(m.points + pts);
            } else if (kind < 95) {
                const bool exchange = kind >= 93;
                const QString reason = exchange ? QStringLiteral("换货") : QStringLiteral("退货");
                const QString note = exchange ? QStringLiteral("尺码不合适") : QStringLiteral("质量问题");
                const Product &p = products.at(rng.bounded(products.size()));
                const double value = round2(p.price * c.discount / 100);
                // Never takes more than the balance, so balances never go below zero.
                const double pts = qMin(m.points, round2(value / c.ratio));
                // The negative line is written only while under the consumption limit, but the
                // journal row is always written.
                if (options.consumption < 0 || linesWritten < options.consumption) {
                    line.add({number, m.card, m.name, p.name, p.unit, -1.0, -value, reason, note, date, time, op});
                    ++linesWritten;
                }
                journal.add({number, m.card, m.name, -pts, reason, note, QString(), QVariant(), date, time, op});
                m.points = round2(m.points - pts);
            } else {
                // Redeems half the balance, rounded down. Cash pays a tenth of those points: 57.3
                // points redeem 28, paying 2.8. Otherwise a gift is named and the cash is 0.
                const double pts = std::floor(m.points / 2);
                const bool cash = rng.bounded(2);
                journal.add({number, m.card, m.name, -pts, QStringLiteral("兑换积分"), QString(),
                             cash ? QString() : QStringLiteral("保温杯"), cash ? pts / 10 : 0.0, date, time, op});
                m.points = round2(m.points - pts);
            }
        }

        // The card rename below runs as SQL on these tables, so their rows are flushed first.
        journal.flush();
        line.flush();
        // Members with the balance their history made, and the category it reaches.
        RowWriter mem(QStringLiteral("会员卡信息"), {"会员卡号", "会员姓名", "性别", "身份证号", "会员生日", "生日", "地址", "固定电话", "手机", "引荐人卡号", "引荐人姓名", "起用日期", "积分", "卡类别"});
        for (const Member &m : std::as_const(members)) {
            // Keeps the last category whose threshold the balance reaches, e.g. 6200 points gives
            // 金卡.
            QString category = categories.first().name;
            for (const Category &c : categories)
                if (m.points >= c.threshold)
                    category = c.name;
            // The two values follow the twelve member fields, matching the last two columns listed
            // for mem.
            mem.add(m.row + QVariantList{m.points, category});
        }
        mem.flush();

        // One replaced card and one open verbal loss report.
        if (members.size() >= 3) {
            const Member &old = members.at(1);
            // The new card is the old one with "B" appended.
            const QString newCard = old.card + QStringLiteral("B");
            const QString date = Clock::todayText();
            // Renames the card in all three tables so the history follows it. Only 挂失记录 keeps the
            // old number.
            Sql::exec(QStringLiteral("update 会员卡信息 set 会员卡号 = ? where 会员卡号 = ?"), {newCard, old.card});
            Sql::exec(QStringLiteral("update 流水记录 set 会员卡号 = ? where 会员卡号 = ?"), {newCard, old.card});
            Sql::exec(QStringLiteral("update 消费记录 set 会员卡号 = ? where 会员卡号 = ?"), {newCard, old.card});
            // The balance the old card had is recorded as 原有积分.
            Sql::exec(QStringLiteral("insert into 挂失记录 (旧卡号, 新卡号, 会员姓名, 原有积分, 日期, 时间, 经手人) values (?,?,?,?,?,?,?)"),
                      {old.card, newCard, old.name, old.points, date, QStringLiteral("10:15:00"), QStringLiteral("0001")});
            const Member &lost = members.at(2);
            // Member 2 is only flagged and logged, not replaced.
            Sql::exec(QStringLiteral("update 会员卡信息 set 口头挂失标志 = 1 where 会员卡号 = ?"), {lost.card});
            Sql::exec(QStringLiteral("insert into 口头挂失记录 (会员卡号, 会员姓名, 口头挂失日期, 口头挂失时间, 挂失经手人) values (?,?,?,?,?)"),
                      {lost.card, lost.name, date, QStringLiteral("11:20:00"), QStringLiteral("0001")});
        }
        tx.commit();
        // Runs only after a successful commit. A throw skips it.
        load.finish();
    } catch (const DbError &e) {
        if (error)
            *error = e.text();
        return false;
    }
    return true;
}
