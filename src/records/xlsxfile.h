#pragma once

#include "tablefile.h"

#include <memory>

// The first sheet of an Excel workbook (.xlsx): the zip container through libzip, the
// sheet's XML read as a stream. Throws TableFileError for a zip file that is no workbook.
std::unique_ptr<TableReader> OpenXlsx(const QString &path);
