/*
 * Brings catalogue products in from a file. fields() maps the file's headings to five columns, and
 * check() marks a previewed row as existing when its code is stored, or notes a missing category
 * for a new code. beginWrite() then decides whether those preview verdicts still hold, and write()
 * updates or inserts each row. beginWrite must run before the writes, since write reads
 * m_checkEachRow to choose between asking the database per row and trusting the preview.
 */
#include "productimport.h"

#include "common/numtext.h"
#include "data/sql.h"

namespace {

// Positions in row.values; they follow the order of fields(), so changing one list without the
// other mixes the columns up.
enum FieldIndex { Code, Name, Category, Unit, Price };

QVariant given(const QString &value)
{
    // Empty text becomes a typed NULL, which the update's coalesce turns into "keep the stored
    // value".
    return value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

QVariant price(const QString &value)
{
    return value.isEmpty() ? QVariant(QMetaType::fromType<double>()) : QVariant(TextNumber(value));
}

// select 1 gives an invalid QVariant when no row has the code, so any matching product makes this
// true.
bool codeStored(const QString &code)
{
    return Sql::scalar(QStringLiteral("select 1 from 商品档案 where 商品编号 = ?"), {code}).isValid();
}

} // namespace

const QList<Import::Field> &ProductImport::fields() const
{
    using Import::FieldKind;
    static const QList<Import::Field> list{
        {QStringLiteral("商品编号"), {QStringLiteral("商品编号"), QStringLiteral("编码"), QStringLiteral("商品编码")},
         FieldKind::Key, 50},
        {QStringLiteral("商品名称"), {QStringLiteral("商品名称"), QStringLiteral("品名")}, FieldKind::Text, 100},
        {QStringLiteral("所属类别"), {QStringLiteral("所属类别"), QStringLiteral("类别"), QStringLiteral("商品类别")},
         FieldKind::Text, 50},
        {QStringLiteral("单位"), {QStringLiteral("单位")}, FieldKind::Text, 20},
        {QStringLiteral("预设单价"), {QStringLiteral("预设单价"), QStringLiteral("单价"), QStringLiteral("售价")},
         FieldKind::Number, 20},
    };
    return list;
}

void ProductImport::check(Import::Row &row)
{
    // A row without a code gets neither a reason nor the Existing verdict here.
    if (row.values.at(Code).isEmpty())
        return;
    const bool stored = codeStored(row.values.at(Code));
    // A stored product keeps its category when the file leaves it empty.
    if (!stored && row.values.at(Category).isEmpty())
        row.reasons << QStringLiteral("所属类别为空");
    // Only a stored row without reasons is marked Existing.
    if (stored && row.reasons.isEmpty())
        row.verdict = Import::Verdict::Existing;
}

// Counts rows previewed New whose code is now stored, and rows previewed Existing whose code is
// now gone. For example, one new code that another counter added gives 1, and write then asks the
// database for every row.
void ProductImport::beginWrite(const QString &previewTable)
{
    // Codes another counter has put into the catalogue since the preview, or taken out.
    m_checkEachRow = Sql::scalar(QStringLiteral("select count(*) from %1 p where (p.%2 = ? and p.商品编号 in "
                                                "(select 商品编号 from 商品档案)) or (p.%2 = ? and not exists "
                                                "(select 1 from 商品档案 g where g.商品编号 = p.商品编号))")
                                     .arg(previewTable, Import::StateColumn),
                                 {Import::StateText(Import::Verdict::New), Import::StateText(Import::Verdict::Existing)})
                         .toLongLong()
                     > 0;
}

Import::Outcome ProductImport::write(const Import::Row &row, bool update, QString *reason)
{
    const QStringList &v = row.values;
    if (m_checkEachRow ? codeStored(v.at(Code)) : row.verdict == Import::Verdict::Existing) {
        if (!update)
            return Import::Outcome::Skipped;
        // Every product of the code: the catalogue never made codes unique.
        Sql::execute(QStringLiteral("update 商品档案 set 商品名称 = coalesce(?, 商品名称), 所属类别 = coalesce(?, 所属类别), "
                                    "单位 = coalesce(?, 单位), 预设单价 = coalesce(?, 预设单价) where 商品编号 = ?"),
                     {given(v.at(Name)), given(v.at(Category)), given(v.at(Unit)), price(v.at(Price)), v.at(Code)});
        return Import::Outcome::Updated;
    }
    // A row previewed Existing whose product has since gone reaches this insert without check()
    // having looked at its category.
    if (v.at(Category).isEmpty()) {
        *reason = QStringLiteral("所属类别为空");
        return Import::Outcome::Refused;
    }
    Sql::execute(QStringLiteral("insert into 商品档案 (所属类别, 商品编号, 商品名称, 单位, 预设单价) values (?, ?, ?, ?, ?)"),
                 {v.at(Category), v.at(Code), v.at(Name), v.at(Unit), price(v.at(Price))});
    return Import::Outcome::Inserted;
}
