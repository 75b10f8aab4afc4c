#pragma once

#include "records/importwindow.h"

// "导入商品档案": the product catalogue from a CSV or Excel file.
class Tdaorushangpin : public ImportWindow
{
    Q_OBJECT
public:
    explicit Tdaorushangpin(QWidget *parent = nullptr);
};
