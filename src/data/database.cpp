/*
 * Decides where the shop's data lives. parse() tells a connection string from a file path by a
 * leading "key=", and ChooseDatabase() tries the command line, then the environment, then the ini
 * file, and falls back to the program's database file.
 */
#include "database.h"

#include "common/basefolder.h"
#include "common/inifile.h"

#include <QRegularExpression>

DatabaseLocation DatabaseLocation::parse(const QString &text)
{
    static const QRegularExpression keyword(QStringLiteral("^\\s*[A-Za-z_]+\\s*="));
    if (keyword.match(text).hasMatch())
        return server(text.trimmed());
    return file(text);
}

QString DatabaseLocation::describe() const
{
    return target;
}

QString DatabaseArgument(const QStringList &arguments)
{
    // Starts at 1 to skip the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--database") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (a.startsWith(QLatin1String("--database=")))
            return a.mid(11);
    }
    return {};
}

DatabaseChoice ChooseDatabase(const QStringList &arguments)
{
    const QString argument = DatabaseArgument(arguments);
    // An empty value, as from "--database=", counts as none and the next source is tried.
    if (!argument.isEmpty())
        return {DatabaseLocation::parse(argument), {}};
    const QString environment = qEnvironmentVariable("HYJF_DATABASE");
    if (!environment.isEmpty())
        return {DatabaseLocation::parse(environment), {}};

    const IniFile ini(BaseFolder::iniPath());
    const QString section = QStringLiteral("数据库");
    const QString type = ini.readString(section, QStringLiteral("类型"), QStringLiteral("SQLite")).trimmed();
    // A missing or empty 类型 means SQLite.
    if (type.isEmpty() || type.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return {DatabaseLocation::file(BaseFolder::databasePath()), {}};
    if (type.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        return {DatabaseLocation::server(ini.readString(section, QStringLiteral("连接"), QString()).trimmed()), {}};
    return {{}, QStringLiteral("myini.ini 的 [数据库] 类型“%1”不认识，只能是 SQLite 或 PostgreSQL").arg(type)};
}
