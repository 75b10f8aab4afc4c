#pragma once

#include "records/importwindow.h"

class QComboBox;

// "导入会员资料": members and their opening points from a CSV or Excel file.
class Tdaoruhuiyuan : public ImportWindow
{
    Q_OBJECT
public:
    explicit Tdaoruhuiyuan(QWidget *parent = nullptr);

    // The category of members whose file leaves it empty.
    QComboBox *categoryBox() const { return m_categoryBox; }

private:
    QComboBox *m_categoryBox;
};
