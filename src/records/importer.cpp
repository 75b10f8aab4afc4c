/*
 * Turns a file's title row and data rows into import rows. MatchHeader maps file columns to fields
 * by comparing titles after TableText::normalizedTitle, and builds the map in both directions.
 * ReadRow then uses that map to take each field's cell, bring numbers, dates and number-typed text
 * cells into the program's form, and collect reasons. A row with any reason is Refused. The
 * remaining helpers give a field's shown title, every accepted title, and whether a row is blank.
 */
#include "importer.h"

#include "common/numtext.h"

#include <cmath>

namespace Import {

namespace {

// A spreadsheet's number in a text column (a telephone number typed into a number cell) as
// the digits a person typed; a fraction as the program writes numbers.
QString numberCellText(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Text that does not parse as a finite number comes back unchanged.
    if (!ok || !std::isfinite(v))
        return text;
    // A whole value below 1e15 prints as an integer with no exponent or fraction, so 13800138000.0
    // becomes "13800138000". Fractions and larger values go to NumberText.
    if (std::floor(v) == v && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    return NumberText(v);
}

} // namespace

QString Title(const Field &field)
{
    // A field without titles is shown by its column name.
    return field.titles.isEmpty() ? field.column : field.titles.first();
}

QList<bool> HeaderMap::present() const
{
    QList<bool> result;
    // One entry per field, true where the file has a column for it.
    for (const int column : columnOf)
        result << (column >= 0);
    return result;
}

QStringList AllTitles(const QList<Field> &fields)
{
    QStringList titles;
    for (const Field &f : fields)
        titles << f.titles;
    return titles;
}

bool IsBlank(const TableRow &cells)
{
    for (const TableCell &c : cells)
        if (!c.text.isEmpty())
            return false;
    return true;
}

HeaderMap MatchHeader(const TableRow &titles, const QList<Field> &fields)
{
    HeaderMap map;
    map.width = int(titles.size());
    // Every field starts at -1, so a field the file lacks stays -1 and ReadRow leaves its value
    // empty.
    map.columnOf = QList<int>(fields.size(), -1);
    for (int column = 0; column < titles.size(); ++column) {
        const QString title = TableText::normalizedTitle(titles.at(column).text);
        int found = -1;
        // The search stops at the first field with a matching title, so when two fields accept the
        // same title the earlier field takes the column.
        for (int f = 0; f < fields.size() && found < 0; ++f)
            for (const QString &t : fields.at(f).titles)
                if (TableText::normalizedTitle(t) == title)
                    found = f;
        map.fieldAt << found;
        if (found < 0) {
            // Blank titles are not reported as unused; other unmatched titles are, trimmed.
            if (!titles.at(column).text.trimmed().isEmpty())
                map.unused << titles.at(column).text.trimmed();
            continue;
        }
        // A second column for a field already placed throws. If columns 2 and 5 both match the
        // key, the message names columns 2 and 5 (one-based).
        if (map.columnOf.at(found) >= 0)
            throw TableFileError(QStringLiteral("标题行中“%1”出现了两次（第 %2 列和第 %3 列），不知道该用哪一列。"
                                                "请删去多余的一列后再导入。")
                                     .arg(Title(fields.at(found)))
                                     .arg(map.columnOf.at(found) + 1)
                                     .arg(column + 1));
        map.columnOf[found] = column;
    }
    // Field 0, the first of fields(), must have a column, or the file is refused as a whole.
    if (map.columnOf.value(0, -1) < 0)
        throw TableFileError(QStringLiteral("第一行没有“%1”这一列的标题，这不是可以导入的文件。"
                                            "请把列标题放在第一行（可以先下载导入模板）。")
                                 .arg(Title(fields.first())));
    return map;
}

Row ReadRow(const TableRow &cells, qint64 line, const HeaderMap &map, const QList<Field> &fields, bool fixedWidth,
            const QDate &dateEpoch, const QString &problem)
{
    Row row;
    row.line = line;
    // One value per field, all empty at first, so fields the file lacks or the row is too short
    // for stay empty.
    row.values = QStringList(fields.size());
    // The reader's own problem with this row comes first among the reasons.
    if (!problem.isEmpty())
        row.reasons << problem;
    if (fixedWidth) {
        qsizetype width = cells.size();
        // Empty cells past the title width are dropped before comparing. With a title width of 5,
        // a row of 6 whose last cell is empty passes; if that sixth cell has text, the row is
        // refused as too wide.
        while (width > map.width && cells.at(width - 1).text.isEmpty())
            --width;
        if (width > map.width)
            row.reasons << QStringLiteral("本行有 %1 栏，比标题行多（标题行 %2 栏）").arg(width).arg(map.width);
        else if (width < map.width)
            row.reasons << QStringLiteral("本行只有 %1 栏，标题行有 %2 栏").arg(width).arg(map.width);
    }
    for (int f = 0; f < fields.size(); ++f) {
        const int column = map.columnOf.at(f);
        // A column past the end of this row's cells leaves the value empty.
        if (column < 0 || column >= cells.size())
            continue;
        const Field &field = fields.at(f);
        const TableCell &cell = cells.at(column);
        QString value = cell.text;
        switch (field.kind) {
        case FieldKind::Key:
            // A key stored as a number must be whole and below 1e15. "1.5" or "1e16" is refused,
            // and the break leaves the switch with the value kept as read.
            if (cell.number) {
                bool ok = false;
                const double v = value.toDouble(&ok);
                if (!ok || std::abs(v) >= 1e15 || std::floor(v) != v) {
                    row.reasons << QStringLiteral("%1在 Excel 中存成了数字（%2），超过 15 位或带小数的数字已被 Excel 改动；"
                                                  "请把这一列设为文本格式，重新输入后再导入")
                                       .arg(Title(field), value);
                    break;
                }
                value = numberCellText(value);
            }
            // These checks run after the number conversion. A key with spaces around it is refused
            // rather than trimmed.
            if (value.isEmpty())
                row.reasons << QStringLiteral("%1为空").arg(Title(field));
            else if (value != value.trimmed())
                row.reasons << QStringLiteral("%1前后有空格").arg(Title(field));
            break;
        case FieldKind::Text:
            if (cell.number)
                value = numberCellText(value);
            break;
        case FieldKind::Number:
            if (!value.isEmpty()) {
                bool ok = false;
                const double v = TextNumber(value, &ok);
                // A parsed number is rewritten in NumberText's form; text that does not parse
                // stays as read, with a reason.
                if (ok)
                    value = NumberText(v);
                else
                    row.reasons << QStringLiteral("%1“%2”不是数字").arg(Title(field), value);
            }
            break;
        case FieldKind::Date:
            // A cell holding only spaces counts as no date, and its value is cleared to empty.
            if (!value.trimmed().isEmpty()) {
                const QDate date = TableDates::parse(cell, dateEpoch);
                if (date.isValid())
                    value = date.toString(QStringLiteral("yyyy-MM-dd"));
                else
                    row.reasons << QStringLiteral("%1“%2”不是有效的日期").arg(Title(field), value);
            } else {
                value.clear();
            }
            break;
        }
        // The limit applies to Key and Text only, after conversion, and counts QString units
        // (UTF-16), so a character outside the basic plane counts twice.
        if (value.size() > field.maxLength && (field.kind == FieldKind::Key || field.kind == FieldKind::Text))
            row.reasons << QStringLiteral("%1超过 %2 个字").arg(Title(field)).arg(field.maxLength);
        row.values[f] = value;
    }
    // Any reason refuses the row; otherwise the verdict stays New.
    if (!row.reasons.isEmpty())
        row.verdict = Verdict::Refused;
    return row;
}

} // namespace Import
