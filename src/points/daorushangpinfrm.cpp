/*
 * Import window for the product catalogue, driven by a ProductImport.
 */
#include "daorushangpinfrm.h"

#include "productimport.h"

Tdaorushangpin::Tdaorushangpin(QWidget *parent)
    : ImportWindow(parent, std::make_unique<ProductImport>())
{
    setObjectName(QStringLiteral("Tdaorushangpin"));
    setWindowTitle(QStringLiteral("导入商品档案"));
}
