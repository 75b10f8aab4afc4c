#include "enginetext.h"

#include "engine.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>

namespace {

// The label a window shows a column under, where it is not the column's own name.
QString fieldLabel(const QString &column)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("折扣"), QStringLiteral("消费折扣率")},
        {QStringLiteral("自动变卡下限"), QStringLiteral("卡类别自动改变积分底限")},
        {QStringLiteral("操作员"), QStringLiteral("操作员编号")},
    };
    return labels.value(column, column);
}

// The flag columns hold 0 or 1; no operator types into them, so their refusal keeps the
// engine's text.
bool isFlagColumn(const QString &column)
{
    bool digits = false;
    const int flag = column.toInt(&digits);
    return (digits && flag >= 1 && flag <= 23) || column == QStringLiteral("口头挂失标志")
           || column == QStringLiteral("允许兑换礼品") || column == QStringLiteral("允许返现金");
}

} // namespace

QString EngineErrorText(const QSqlError &error)
{
    return EngineErrorText(error, CurrentEngine());
}

QString EngineErrorText(const QSqlError &error, const Engine &engine)
{
    const QString text = engine.errorText(error);
    if (text.isEmpty())
        return QStringLiteral("数据库错误");
    const QString column = engine.faultColumn(error);
    switch (engine.classify(error)) {
    case DbFault::Check:
    case DbFault::NotANumber:
        if (!column.isEmpty() && !isFlagColumn(column))
            return QStringLiteral("“%1”只能填写数字，不能保存！").arg(fieldLabel(column));
        if (column.isEmpty()) {
            // The server refuses the text itself, before it looks at the column: its first
            // line ends with the text in quotes.
            static const QRegularExpression value(QStringLiteral(": \"(.*)\"$"));
            const QRegularExpressionMatch m = value.match(text.section(QLatin1Char('\n'), 0, 0));
            if (m.hasMatch())
                return QStringLiteral("“%1”不是数字，不能保存！").arg(m.captured(1));
        }
        return text;
    case DbFault::Unique:
        return QStringLiteral("“%1”已经存在，不能重复！").arg(fieldLabel(column));
    case DbFault::NotNull:
        return QStringLiteral("“%1”不能为空，不能保存！").arg(fieldLabel(column));
    case DbFault::Busy:
        // The engine's text ("database is locked", "lock timeout") says nothing more to a clerk.
        return QStringLiteral("其他收银台正在保存数据，本次未保存，请再按确定！");
    case DbFault::Timeout:
        return QStringLiteral("数据库长时间没有答复，本次操作已经取消，请稍后再试！\n") + text;
    case DbFault::ConnectionLost:
        return QStringLiteral("与数据库服务器的连接中断了，本次操作没有完成，也没有保存。请再试一次；"
                              "如果仍然不行，请检查网络和服务器！\n")
               + text;
    case DbFault::Other:
        break;
    }
    return text;
}
