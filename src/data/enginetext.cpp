#include "enginetext.h"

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

// "表.列" of a constraint message: the column.
QString columnOf(const QString &qualified)
{
    const QString first = qualified.section(QLatin1Char(','), 0, 0).trimmed();
    return first.section(QLatin1Char('.'), -1);
}

} // namespace

QString EngineErrorText(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    if (text.trimmed().isEmpty())
        return QStringLiteral("数据库错误");

    // The number columns carry the check typeof("列") in (...).
    static const QRegularExpression numberCheck(
        QStringLiteral("CHECK constraint failed: typeof\\(\"([^\"]+)\"\\)"));
    if (const QRegularExpressionMatch m = numberCheck.match(text); m.hasMatch())
        return QStringLiteral("“%1”只能填写数字，不能保存！").arg(fieldLabel(m.captured(1)));

    static const QRegularExpression unique(QStringLiteral("UNIQUE constraint failed: (\\S+)"));
    if (const QRegularExpressionMatch m = unique.match(text); m.hasMatch())
        return QStringLiteral("“%1”已经存在，不能重复！").arg(fieldLabel(columnOf(m.captured(1))));

    static const QRegularExpression notNull(QStringLiteral("NOT NULL constraint failed: (\\S+)"));
    if (const QRegularExpressionMatch m = notNull.match(text); m.hasMatch())
        return QStringLiteral("“%1”不能为空，不能保存！").arg(fieldLabel(columnOf(m.captured(1))));

    return text;
}
