/*
 * Puts the category table in a manual-submit SQL table model whose rows follow the table's
 * insertion order. Cells are centred, tick columns read 是 or 否, and every other value goes through
 * Sql::text. A field delegate moves values between the window's line edits and tick boxes and that
 * model, turning typed numbers into doubles. Edits stay in the model's cache until the window
 * stores them through CategoryStore.
 */
#include "categorymodel.h"

#include "categorystore.h"

#include "common/numtext.h"
#include "data/enginetext.h"
#include "data/sql.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSqlField>
#include <QSqlError>

CategoryModel::CategoryModel(QObject *parent)
    : QSqlTableModel(parent)
{
    // With manual submit the mapper's submit only fills the model's cache and never writes the
    // table by itself; the window stores rows itself and then reverts the cache.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    setTable(QStringLiteral("卡类别"));
}

bool CategoryModel::isNumberColumn(int column) const
{
    // fieldIndex yields -1 for an unknown name, so the >= 0 test stops column -1 from matching a
    // column lookup that also failed.
    return column >= 0
           && (column == discountColumn() || column == ratioColumn() || column == thresholdColumn());
}

bool CategoryModel::isBooleanColumn(int column) const
{
    return column >= 0 && (column == giftColumn() || column == cashColumn());
}

QString CategoryModel::failureText() const
{
    return EngineErrorText(lastError());
}

QList<int> CategoryModel::internalColumns() const
{
    QList<int> columns;
    // Each name the engine reports is turned into a position by fieldIndex; a name missing from
    // the model's record gives -1.
    for (const QString &name : Sql::internalColumns(tableName()))
        columns << fieldIndex(name);
    return columns;
}

QSqlRecord CategoryModel::categoryRecord(int row) const
{
    const QSqlRecord all = record(row);
    QSqlRecord own;
    // Only CategoryStore's columns are taken, by name and in that order. record(row) includes
    // cached edits, so a pending row yields the values typed so far.
    for (const QString &column : CategoryStore::columns())
        own.append(all.field(column));
    return own;
}

QString CategoryModel::selectStatement() const
{
    // The table's own order, which the window and its navigation follow.
    return QSqlTableModel::selectStatement() + QStringLiteral(" order by ")
           + Sql::insertionOrder(tableName());
}

QVariant CategoryModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QSqlTableModel::data(index, role);
    const QVariant value = QSqlTableModel::data(index, role);
    // A NULL tick value is not shown as 否; it falls through to Sql::text like any other column.
    if (isBooleanColumn(index.column()) && !value.isNull())
        return Sql::isTrue(value) ? QStringLiteral("是") : QStringLiteral("否");
    return Sql::text(value);
}

CategoryFieldDelegate::CategoryFieldDelegate(CategoryModel *model, QObject *parent)
    : QItemDelegate(parent)
    , m_model(model)
{
}

void CategoryFieldDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto *box = qobject_cast<QCheckBox *>(editor))
        box->setChecked(Sql::isTrue(value));
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(Sql::text(value));
}

void CategoryFieldDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                         const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QCheckBox *>(editor)) {
        // Tick boxes store 1 or 0, never NULL.
        model->setData(index, box->isChecked() ? 1 : 0);
        return;
    }
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    const QString text = edit->text();
    if (!m_model->isNumberColumn(index.column())) {
        model->setData(index, text);
        return;
    }
    // The column's type check refuses '' as well as letters, so empty means NULL; a letter
    // goes on as typed and the engine's refusal keeps the row pending.
    bool ok = false;
    // Example: "80" becomes the number 80.0, "  " becomes a NULL double, and text TextNumber
    // cannot read, such as "8a", is stored as typed for the engine to refuse.
    const double number = TextNumber(text, &ok);
    if (text.trimmed().isEmpty())
        model->setData(index, QVariant(QMetaType(QMetaType::Double)));
    else if (ok)
        model->setData(index, number);
    else
        model->setData(index, text);
}
