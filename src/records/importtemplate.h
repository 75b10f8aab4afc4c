#pragma once

#include "importer.h"

#include <QString>
#include <QStringList>

// The empty files an operator fills in: the fields' titles in a CSV file and in an Excel
// workbook whose columns are formatted as text, so card numbers typed into it keep their
// leading zeros and all their digits. Throws ExportError.
namespace ImportTemplate {
// The two files' paths for a chosen name: its .csv and .xlsx forms.
QStringList paths(const QString &chosen);
void write(const QString &chosen, const QList<Import::Field> &fields);
} // namespace ImportTemplate
