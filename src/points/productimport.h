#pragma once

#include "records/importer.h"

// Products brought into the catalogue from a file, found by their code: a code that is in
// the catalogue already is a stored product. A product needs a category and a code, as in
// the catalogue window, since the basket cannot sell one without them.
class ProductImport final : public Import::Target
{
public:
    QString noun() const override { return QStringLiteral("商品"); }
    const QList<Import::Field> &fields() const override;
    void check(Import::Row &row) override;
    void beginWrite(const QString &previewTable) override;
    Import::Outcome write(const Import::Row &row, bool update, QString *reason) override;

private:
    bool m_checkEachRow = true;
};
