/*
 * Sets up the member import window on top of ImportWindow, adding a category chooser. The import
 * reads the chooser's current text through a lambda whenever it needs a category for members the
 * file leaves without one.
 */
#include "daoruhuiyuanfrm.h"

#include "memberimport.h"
#include "memberstore.h"

#include "common/windowsupport.h"
#include "data/sql.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

Tdaoruhuiyuan::Tdaoruhuiyuan(QWidget *parent)
    : ImportWindow(parent, std::make_unique<MemberImport>([this] { return m_categoryBox->currentText(); }))
{
    setObjectName(QStringLiteral("Tdaoruhuiyuan"));
    setWindowTitle(QStringLiteral("导入会员资料"));
    setUpdateText(QStringLiteral("用文件中的资料更新（积分不变）"));

    auto *option = new QWidget(this);
    auto *layout = new QHBoxLayout(option);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("没有卡类别的会员用"), option));
    m_categoryBox = new QComboBox(option);
    m_categoryBox->setObjectName(QStringLiteral("categoryBox"));
    m_categoryBox->setMinimumWidth(100);
    layout->addWidget(m_categoryBox);
    addOption(option);
    // A failure reading the category names is reported, the box stays empty, and the window still
    // opens.
    try {
        m_categoryBox->addItems(MemberStore::categoryNames());
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
    }
}
