/*
 * Builds the three case tables that the reliability tests run against the shop's windows: text
 * fields, searches and number fields, each seeded with hostile text. Every entry pairs a setup
 * with an entry action, a trigger action and a reader. The setup seeds a Fixture and returns the
 * opened window. The entry action puts the text in a field, the trigger saves or searches, and the
 * reader returns what reached the database or the settings file, or what the window found.
 * Searches seed one row per SearchedValues entry and map found rows back through the same list by
 * position, so seeding and readback must see that list in the same order.
 */
#include "hostilefields.h"

#include "common/inifile.h"
#include "operators/xiugaicaozuoyuanfrm.h"
#include "points/basketgrid.h"
#include "records/recordgrid.h"

#include <QCoreApplication>

// Each TextField names a case, a setup, the field under test, an optional second field that must
// repeat it, a save action and a reader. Some also carry a refusal message for an empty field.
QList<TextField> TextFields()
{
    // Cases are appended in a fixed order, so the same table always yields the same case labels in
    // the same sequence.
    QList<TextField> list;

    // Categories: the name is the only text; the other fields are numbers.
    list << TextField { "category name",
                        [](Fixture &fx) {
                            AddCategory(fx, { "普通卡", 100, 1, 0 });
                            Widget w = Open("Tleibie");
                            Click(w.get(), "newButton");
                            // Ratio 7 is what the reader keys on, because the name under test can
                            // hold any text and cannot find the row itself.
                            Enter(w.get(), "ratioEdit", "7");
                            Enter(w.get(), "discountEdit", "90");
                            return w;
                        },
                        "nameEdit",
                        {},
                        [](QWidget *w) { Click(w, "saveButton"); },
                        [] { return StoredText("select 卡类别 from 卡类别 where 积分比例 = 7"); },
                        "“卡类别”不能为空，不能保存！" };

    // Registration: every text of the member row, the card number included.
    const auto registration = [](Fixture &fx) {
        // One category is inserted before the registration window opens; every registration case
        // below starts from this same row and window.
        AddCategory(fx, { "普通卡", 100, 1, 0 });
        Widget w = Open("Txinhuiyuan");
        // Card H1 and name 登记 are the two keys the readers use: the card case is found by name,
        // and every other column by card.
        Enter(w.get(), "cardEdit", "H1");
        Enter(w.get(), "nameEdit", "登记");
        return w;
    };
    // Shared by every registration case, so all of them save through the same button.
    const auto saveMember = [](QWidget *w) { Click(w, "saveButton"); };
    list << TextField {
        "registration card",
        registration,
        "cardEdit",
        {},
        saveMember,
        [] { return StoredText("select 会员卡号 from 会员卡信息 where 会员姓名 = '登记'"); },
        "卡号不能为空!"
    };
    // Each pair maps a widget name to the column its text is stored in. The column is
    // double-quoted in the statement because it is spliced in by arg rather than bound.
    const QList<QPair<QString, QString>> memberColumns { { "categoryBox", "卡类别" },
                                                         { "nameEdit", "会员姓名" },
                                                         { "sexBox", "性别" },
                                                         { "idEdit", "身份证号" },
                                                         { "addressEdit", "地址" },
                                                         { "phoneEdit", "固定电话" },
                                                         { "mobileEdit", "手机" },
                                                         { "referrerCardEdit", "引荐人卡号" },
                                                         { "referrerNameEdit", "引荐人姓名" } };
    // One case per column, all found by card H1. These entries give no refusal message, so
    // emptying them is not expected to block the save.
    for (const auto &[field, column] : memberColumns) {
        const QString statement
            = QString("select \"%1\" from 会员卡信息 where 会员卡号 = 'H1'").arg(column);
        // The label joins "registration " with the widget name, for example "registration
        // mobileEdit".
        list << TextField { "registration " + field,
                            registration,
                            field,
                            {},
                            saveMember,
                            [statement] { return StoredText(statement); } };
    }

    // Member edit: the dialog loads a member by card, then stores what its fields show.
    const auto memberEdit = [](Fixture &fx) {
        // The lookup below uses card 8001, so SmallShop must leave that member in place.
        SmallShop(fx);
        Widget w = Open("Txiugai");
        Enter(w.get(), "cardEdit", "8001");
        // Pressing Return in the card field makes the dialog load the member before the field
        // under test is touched.
        Return(w.get(), "cardEdit");
        return w;
    };
    // Reuses memberColumns but keys every reader on card 8001, the member that memberEdit loads.
    for (const auto &[field, column] : memberColumns) {
        if (field == "sexBox" || field == "idEdit")
            continue; // the same statement as the other columns; the corpus there adds nothing
        const QString statement
            = QString("select \"%1\" from 会员卡信息 where 会员卡号 = '8001'").arg(column);
        list << TextField { "member edit " + field,
                            memberEdit,
                            field,
                            {},
                            [](QWidget *w) { Click(w, "saveButton"); },
                            [statement] { return StoredText(statement); } };
    }

    // Operators: a new one, a modified one, and the own password.
    const auto newOperator = [](Fixture &) {
        // Code 0009 and name 收银 are the keys the three readers below cross-reference.
        Widget w = Open("Txinzengcaozuorenyuan");
        Enter(w.get(), "codeEdit", "0009");
        Enter(w.get(), "nameEdit", "收银");
        return w;
    };
    const auto saveOperator = [](QWidget *w) { Click(w, "saveButton"); };
    // The code is read back by name, since the code under test cannot find its own row.
    list << TextField { "new operator code",
                        newOperator,
                        "codeEdit",
                        {},
                        saveOperator,
                        [] { return StoredText("select 操作员 from 操作员 where 姓名 = '收银'"); },
                        "编号不能为空！" };
    // The name is read back by the code 0009 the setup typed.
    list << TextField { "new operator name",
                        newOperator,
                        "nameEdit",
                        {},
                        saveOperator,
                        [] { return StoredText("select 姓名 from 操作员 where 操作员 = '0009'"); } };
    // The hostile password goes into both passwordEdit and repeatEdit, so a match between the two
    // does not block the save.
    list << TextField { "new operator password",
                        newOperator,
                        "passwordEdit",
                        "repeatEdit",
                        saveOperator,
                        [] {
                            return StoredText("select 密码 from 操作员 where 操作员 = '0009'");
                        } };
    // The fixture inserts operator 0002 first, so setOperatorCode below finds the row.
    const auto modifyOperator = [](Fixture &fx) {
        // No password: the unchanged password needs no retyping.
        fx.exec("insert into 操作员 (操作员, 姓名, 密码) values ('0002', '李四', '')");
        // The run's one dialog; deleting it after the test makes the next test a fresh one.
        Widget w(Txiugaicaozuoyuan::instance());
        // Loads operator 0002 into the dialog; the readers below key on that code.
        Txiugaicaozuoyuan::instance()->setOperatorCode("0002");
        // The dialog is shown and activated here by hand, because it is not opened through Open
        // like the other windows.
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    };
    // Reads the name by code 0002, which the edit leaves unchanged.
    list << TextField { "modified operator name", modifyOperator, "nameEdit", {}, saveOperator, [] {
                           return StoredText("select 姓名 from 操作员 where 操作员 = '0002'");
                       } };
    list << TextField { "modified operator password",
                        modifyOperator,
                        "passwordEdit",
                        "repeatEdit",
                        saveOperator,
                        [] {
                            return StoredText("select 密码 from 操作员 where 操作员 = '0002'");
                        } };
    // The window is opened with no fixture data. The reader looks up the password of operator
    // 0001.
    list << TextField { "own password",
                        [](Fixture &) { return Open("Txiugaimima"); },
                        "newPasswordEdit",
                        "confirmPasswordEdit",
                        [](QWidget *w) { Click(w, "confirmButton"); },
                        [] {
                            return StoredText("select 密码 from 操作员 where 操作员 = '0001'");
                        } };

    // Shop settings: the shop name and footer go to the receipt table, the rest to myini.ini.
    const auto settings = [](Fixture &) { return Open("Tdayinshezhi"); };
    const auto saveSettings = [](QWidget *w) { Click(w, "saveButton"); };
    // The shop name goes to two places: here into the receipt table's single row, and below into
    // the settings file.
    list << TextField { "shop name",    settings,
                        "shopNameEdit", {},
                        saveSettings,   [] { return StoredText("select 店铺 from 小票"); } };
    // Like the shop name, this reads the 小票 table with no filter, so it takes the table's single
    // row.
    list << TextField { "receipt footer", settings,
                        "footerEdit",     {},
                        saveSettings,     [] { return StoredText("select 票尾 from 小票"); } };
    const QList<QPair<QString, QString>> iniKeys { { "shopNameEdit", "店铺名称" },
                                                   { "sloganEdit", "广告语" },
                                                   { "pictureEdit", "背景图片" },
                                                   { "portBox", "打印端口" } };
    // Each key is read with "<missing>" as its default, so a key that was never written shows up
    // differently from one stored as empty.
    for (const auto &[field, key] : iniKeys) {
        TextField f { "settings file " + field, settings, field, {}, saveSettings, [key] {
                         return AppSettings::readString(key, "<missing>");
                     } };
        // Marks the case as stored in myini.ini rather than in the database.
        f.settingsFile = true;
        // Only the print port refuses an empty value; the other three settings keys accept it.
        if (field == "portBox")
            f.emptyRefusal = "请选择POS打印端口！";
        list << f;
    }

    // The business windows: a return's note, a redemption's gift, and the product texts a
    // sale copies from the catalogue into its consumption rows.
    list << TextField { "return note",
                        [](Fixture &fx) {
                            // The lookup of 8001 and product SP001 give the return a line to
                            // confirm, so the note is saved with a consumption row.
                            SmallShop(fx);
                            Widget w = Open("Ttuihuo");
                            LookUp(w.get(), "8001");
                            AddProduct(w.get(), "SP001");
                            return w;
                        },
                        "noteEdit",
                        {},
                        [](QWidget *w) { Click(w, "confirmButton"); },
                        [] { return StoredText("select \"退/换货说明\" from 消费记录"); } };
    // Redemption cases look up member 8001 after SmallShop seeds it, like the other business
    // windows.
    list << TextField { "redemption gift",
                        [](Fixture &fx) {
                            SmallShop(fx);
                            Widget w = Open("Tduihuan");
                            LookUp(w.get(), "8001");
                            // A points value of 10 is entered before the gift under test, so the
                            // redemption has an amount to confirm.
                            Enter(w.get(), "pointsEdit", "10");
                            return w;
                        },
                        "giftEdit",
                        {},
                        [](QWidget *w) { Click(w, "confirmButton"); },
                        [] { return StoredText("select 兑换礼品 from 流水记录"); } };
    // The new card is read back by the member's name 张三. This relies on SmallShop storing card
    // 8001 under that name.
    list << TextField {
        "replacement new card",
        [](Fixture &fx) {
            SmallShop(fx);
            Widget w = Open("Tguashi");
            LookUp(w.get(), "8001");
            return w;
        },
        "newCardEdit",
        {},
        [](QWidget *w) { Click(w, "confirmButton"); },
        [] { return StoredText("select 会员卡号 from 会员卡信息 where 会员姓名 = '张三'"); },
        "请输入新卡号！"
    };
    // The loss report and the replacement record keep the name as the operator corrected it.
    struct NameRecord
    {
        QString name;
        QString window;
        QString table;
        QString newCard; // the replacement's new number
    };
    // A loss report takes no new card, so its newCard stays empty. A replacement also needs the
    // new number N9.
    for (const NameRecord &r : { NameRecord { "loss report name", "Tkoutou", "口头挂失记录", {} },
                                 NameRecord { "replacement name", "Tguashi", "挂失记录", "N9" } }) {
        list << TextField { r.name,
                            [r](Fixture &fx) {
                                SmallShop(fx);
                                Widget w = Open(r.window);
                                LookUp(w.get(), "8001");
                                // Only the replacement case enters a new card; the loss report
                                // skips this step.
                                if (!r.newCard.isEmpty())
                                    Enter(w.get(), "newCardEdit", r.newCard);
                                return w;
                            },
                            "nameEdit",
                            {},
                            [](QWidget *w) { Click(w, "confirmButton"); },
                            [r] { return StoredText(QString("select 会员姓名 from %1").arg(r.table)); } };
    }
    // Pairs each catalogue widget with the 商品档案 column it fills, as memberColumns does for
    // members.
    const QList<QPair<QString, QString>> productColumns { { "categoryBox", "所属类别" },
                                                          { "codeEdit", "商品编号" },
                                                          { "nameEdit", "商品名称" },
                                                          { "unitEdit", "单位" } };
    // Each case finds its product by the preset price 3. The category, code and name may all be
    // hostile text, so the price is the one stable key.
    for (const auto &[field, column] : productColumns) {
        const QString statement
            = QString("select \"%1\" from 商品档案 where 预设单价 = 3").arg(column);
        TextField f { "catalogue " + field,
                      [](Fixture &) {
                          Widget w = Open("Tshangpindangan");
                          Click(w.get(), "newButton");
                          // A product is saved only with its category and code.
                          Enter(w.get(), "categoryBox", "类");
                          // The field under test is one of those filled here, and its hostile text
                          // is entered afterwards, replacing this default.
                          Enter(w.get(), "codeEdit", "P1");
                          Enter(w.get(), "priceEdit", "3");
                          return w;
                      },
                      field,
                      {},
                      [](QWidget *w) { Click(w, "saveButton"); },
                      [statement] { return StoredText(statement); } };
        // Category and code are the two fields the window refuses to save empty; the unit and name
        // have no refusal message.
        if (field == "categoryBox")
            f.emptyRefusal = "所属类别不能为空！";
        else if (field == "codeEdit")
            f.emptyRefusal = "商品编号不能为空！";
        list << f;
    }
    // Returns every case collected above, in the order added.
    return list;
}

// Values stored for the searches: the corpus itself and near misses that a "%" or "_"
// taken as a wildcard, or a dropped quote or backslash, would also find.
QStringList SearchedValues()
{
    // Empty corpus texts are left out, so every searched value is non-empty and has a row of its
    // own.
    QStringList values;
    for (const HostileText &t : HostileTexts())
        if (!t.text.isEmpty())
            values << t.text;
    // The near misses follow the corpus, so their indexes run on after the last corpus text.
    values << "50abc_off"
           << "50%xoff"
           << "OBriens "
           << "引号"
           << "C:新x"
           << "会员卡"
           << "张 三"
           << "drop table";
    // The position of each value is the index in the card and code numbers the search fixtures
    // generate, for example M0 or #0.
    return values;
}

// Returns one column's display text for every row of the model.
static QStringList ModelColumn(QAbstractItemModel *model, int column)
{
    // A model that loads lazily reports only its fetched rows in rowCount, so the loop fetches
    // until nothing is left. Without it, large results would look truncated.
    while (model->canFetchMore({}))
        model->fetchMore({});
    QStringList cells;
    for (int row = 0; row < model->rowCount(); ++row)
        cells << model->index(row, column).data().toString();
    return cells;
}

// Returns every cell of the grid column whose field matches. The loop does not stop at the first
// match, so the last matching column wins.
static QStringList GridColumnCells(RecordGrid *grid, const QString &field)
{
    int column = -1;
    for (int c = 0; c < grid->columns().size(); ++c)
        if (grid->columns().at(c).field == field)
            column = c;
    // A missing column aborts the whole run through qFatal instead of returning an empty list that
    // could pass for "nothing found".
    if (column < 0)
        qFatal("no grid column %s", qPrintable(field));
    QStringList cells;
    // Reads totalRowCount rows, not just the visible ones.
    for (int row = 0; row < grid->totalRowCount(); ++row)
        cells << grid->cellText(row, column);
    return cells;
}

// Each SearchField has a label, a setup, an action that enters the text and starts the search, and
// a reader of what the window found. Some also set a trailing true flag.
QList<SearchField> SearchFields()
{
    QList<SearchField> list;
    // Member searches: card "M<i>" holds value i in all four searched columns.
    using Column = MemberPanel::SearchColumn;
    const QList<QPair<QString, Column>> memberSearches { { "name", Column::Name },
                                                         { "identity", Column::Identity },
                                                         { "phone", Column::Phone },
                                                         { "mobile", Column::Mobile } };
    // The panel is shared: every column in the purchase window, the name in the others.
    QList<QPair<QString, QPair<QString, Column>>> panelSearches;
    // The purchase window gets all four columns and the other five windows get the name only,
    // giving nine member-search cases in all.
    for (const auto &[label, column] : memberSearches)
        panelSearches << qMakePair(QString("Tzengjiajifen"), qMakePair(label, column));
    for (const char *cls : { "Ttuihuo", "Tduihuan", "Tjifenchaxun", "Tkoutou", "Tguashi" })
        panelSearches << qMakePair(QString(cls), qMakePair(QString("name"), Column::Name));
    for (const auto &[windowClass, search] : panelSearches) {
        const Column c = search.second;
        const QString cls = windowClass;
        // The label names the column and the window, for example "member search phone in Ttuihuo".
        list << SearchField { "member search " + search.first + " in " + windowClass,
                              [cls](Fixture &fx) {
                                  AddCategory(fx, { "普通卡", 100, 1, 0 });
                                  const QStringList values = SearchedValues();
                                  // Row i gets card M<i> and the same value in name, identity,
                                  // landline and mobile. Any of the four searches for a value
                                  // should therefore hit that one card.
                                  for (int i = 0; i < values.size(); ++i)
                                      fx.exec("insert into 会员卡信息 (会员卡号, 卡类别, 会员姓名, "
                                              "身份证号, 固定电话, 手机) "
                                              "values (?, '普通卡', ?, ?, ?, ?)",
                                              { QString("M%1").arg(i), values[i], values[i],
                                                values[i], values[i] });
                                  return Open(cls);
                              },
                              [c](QWidget *w, const QString &text) {
                                  // Pastes the text into the panel's search edit for the chosen
                                  // column, then starts the search with Return.
                                  QLineEdit *edit = w->findChild<MemberPanel *>()->searchEdit(c);
                                  PasteInto(edit, text);
                                  QTest::keyClick(edit, Qt::Key_Return);
                              },
                              [](QWidget *w) {
                                  const QStringList values = SearchedValues();
                                  QStringList found;
                                  // Maps each found card back to its value: "M3" loses its first
                                  // character to give 3, then values[3]. A card with no such index
                                  // yields an empty string through value().
                                  for (const QString &card : ModelColumn(
                                           w->findChild<MemberPanel *>()->pickGrid()->model(), 0))
                                      found << values.value(card.mid(1).toInt());
                                  return found;
                              } };
    }
    // Products: code "#<i>" and name value i.
    const auto products = [](Fixture &fx) {
        AddCategory(fx, { "普通卡", 100, 1, 0 });
        AddMember(fx, "8001", "张三", "普通卡", 500);
        const QStringList values = SearchedValues();
        for (int i = 0; i < values.size(); ++i)
            fx.exec("insert into 商品档案 (所属类别, 商品编号, 商品名称, 单位, 预设单价) values "
                    "('类', ?, ?, '个', 1)",
                    { QString("#%1").arg(i), values[i] });
    };
    // The basket search runs in the purchase window after looking up member 8001.
    list << SearchField { "basket product search",
                          [products](Fixture &fx) {
                              products(fx);
                              Widget w = Open("Tzengjiajifen");
                              LookUp(w.get(), "8001");
                              return w;
                          },
                          [](QWidget *w, const QString &text) {
                              QLineEdit *edit = w->findChild<ProductPicker *>()->searchEdit();
                              PasteInto(edit, text);
                              QTest::keyClick(edit, Qt::Key_Return);
                          },
                          [](QWidget *w) {
                              // Reads model column 2 of the picker's grid as it is, with no
                              // mapping back through SearchedValues.
                              return ModelColumn(
                                  w->findChild<ProductPicker *>()->pickGrid()->model(), 2);
                          } };
    // Uses the same products as the basket case but opens the catalogue window, which needs no
    // member.
    list << SearchField {
        "catalogue search",
        [products](Fixture &fx) {
            products(fx);
            return Open("Tshangpindangan");
        },
        [](QWidget *w, const QString &text) {
            // The search column is set to the product name before the text is typed, so the query
            // runs against the names the products were seeded with.
            qobject_cast<QComboBox *>(Child(w, "columnBox"))->setCurrentText("商品名称");
            Enter(w, "searchEdit", text);
            Click(w, "searchButton");
        },
        [](QWidget *w) { return GridColumnCells(w->findChild<RecordGrid *>(), "商品名称"); }
    };
    // Here each card M<i> has value i as its category and nothing else, so the category query
    // alone decides which cards are found.
    list << SearchField { "member list by category",
                          [](Fixture &fx) {
                              const QStringList values = SearchedValues();
                              for (int i = 0; i < values.size(); ++i)
                                  fx.exec("insert into 会员卡信息 (会员卡号, 卡类别) values (?, ?)",
                                          { QString("M%1").arg(i), values[i] });
                              return Open("Tquanbuhuiyuan");
                          },
                          [](QWidget *w, const QString &text) {
                              // The value goes into the category box by Enter rather than
                              // PasteInto, then the category query button runs the search.
                              Enter(w, "categoryBox", text);
                              Click(w, "categoryQueryButton");
                          },
                          [](QWidget *w) {
                              const QStringList values = SearchedValues();
                              QStringList found;
                              for (const QString &card :
                                   GridColumnCells(w->findChild<RecordGrid *>(), "会员卡号"))
                                  found << values.value(card.mid(1).toInt());
                              return found;
                          },
                          true };
    // Record filters and history quick finds compare for equality.
    const QList<QPair<QString, QString>> recordWindows { { "journal filter", "Txiangxijilu" },
                                                         { "consumption filter", "Txiaofeijilu" } };
    // One case for each of the journal filter and the consumption filter, with the same seeding
    // and steps.
    for (const auto &[label, windowClass] : recordWindows) {
        const QString cls = windowClass;
        list << SearchField {
            label,
            [cls](Fixture &fx) {
                // Each save has a number of its own, as the server's unique index demands.
                int number = 0;
                for (const QString &v : SearchedValues()) {
                    // The numbers count up from 1 and are zero-padded to ten digits: the first
                    // value gets 0000000001, the second 0000000002.
                    const QString no = QString::number(++number).rightJustified(10, '0');
                    // Every value is stored both as a journal row and as a consumption row, so
                    // each window finds the same names.
                    fx.exec("insert into 流水记录 (编号, 会员卡号, 会员姓名, 增减积分, 日期) "
                            "values (?, 'x', ?, 1, '2026-03-01')",
                            { no, v });
                    fx.exec("insert into 消费记录 (编号, 会员卡号, 会员姓名, 数量, 日期) values "
                            "(?, 'x', ?, 1, '2026-03-01')",
                            { no, v });
                }
                return Open(cls);
            },
            [](QWidget *w, const QString &text) {
                qobject_cast<QComboBox *>(Child(w, "columnBox"))->setCurrentText("会员姓名");
                // Clicking allDatesBox lifts the date limit so the fixed 2026-03-01 rows are in
                // range.
                Click(w, "allDatesBox");
                Enter(w, "valueEdit", text);
                Click(w, "queryButton");
            },
            [](QWidget *w) { return GridColumnCells(w->findChild<RecordGrid *>(), "会员姓名"); },
            true
        };
    }
    // The two history windows share the same steps and differ only in the table they read.
    const QList<QPair<QString, QString>> historyWindows {
        { "loss history find", "Tkoutoujilu" }, { "replacement history find", "Tguashilishi" }
    };
    for (const auto &[label, windowClass] : historyWindows) {
        const QString cls = windowClass;
        list << SearchField {
            label,
            [cls](Fixture &fx) {
                // Each value is written both as a loss report and as a replacement. The card
                // numbers are fixed, so only the name tells the rows apart.
                for (const QString &v : SearchedValues()) {
                    fx.exec("insert into 口头挂失记录 (会员卡号, 会员姓名) values ('x', ?)", { v });
                    fx.exec("insert into 挂失记录 (旧卡号, 新卡号, 会员姓名) values ('x', 'y', ?)",
                            { v });
                }
                return Open(cls);
            },
            [](QWidget *w, const QString &text) {
                qobject_cast<QComboBox *>(Child(w, "columnBox"))->setCurrentText("会员姓名");
                Enter(w, "valueEdit", text);
                // These windows run their find on Return in the value edit rather than through a
                // query button.
                Return(w, "valueEdit");
            },
            [](QWidget *w) { return GridColumnCells(w->findChild<RecordGrid *>(), "会员姓名"); },
            true
        };
    }
    return list;
}

// Builds an entry action that pastes into the named child. It returns what the field shows
// afterwards, which can differ from the pasted text when the field filters its input.
static NumberField::Entry PasteField(const QString &field)
{
    return [field](QWidget *w, const QString &text) -> std::optional<QString> {
        QWidget *f = Child(w, field);
        PasteInto(f, text);
        return FieldText(f);
    };
}

// Types into a basket cell through its editor and commits it with Enter.
static NumberField::Entry PasteBasketCell(int column)
{
    // The cell editor is located through the focus widget, so the focus and the current cell must
    // be set before editItem opens it.
    return [column](QWidget *w, const QString &text) -> std::optional<QString> {
        auto *basket = w->findChild<BasketGrid *>();
        basket->setFocus();
        basket->setCurrentCell(0, column);
        basket->editItem(basket->item(0, column));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // No line editor in focus means the cell could not be edited; the case then gets no shown
        // value.
        if (!editor)
            return std::nullopt;
        PasteInto(editor, text);
        const QString shown = editor->text();
        QTest::keyClick(editor, Qt::Key_Return);
        // Processes events so the commit from Return has reached the cell before it is compared.
        QCoreApplication::processEvents();
        // The cell is what the line stores; it must show what the editor accepted.
        if (basket->cellText(0, column) != shown) {
            qWarning("basket cell %s, editor %s", qPrintable(basket->cellText(0, column)),
                     qPrintable(shown));
            // A mismatch is logged with both texts, and the case gets no shown value.
            return std::nullopt;
        }
        return shown;
    };
}

// Each NumberField names a case, a setup, an entry action that returns what the window accepted, a
// save action and a reader of the stored value.
QList<NumberField> NumberFields()
{
    QList<NumberField> list;
    const auto category = [](Fixture &fx) {
        // The 自动变卡 flag is set before the category window opens.
        fx.exec("update 自动变卡 set 自动变卡 = '是'");
        Widget w = Open("Tleibie");
        Click(w.get(), "newButton");
        Enter(w.get(), "nameEdit", "新卡");
        return w;
    };
    const QList<QPair<QString, QString>> categoryColumns { { "ratioEdit", "积分比例" },
                                                           { "discountEdit", "折扣" },
                                                           { "thresholdEdit", "自动变卡下限" } };
    // One case per numeric category column, each found by the category name 新卡 that the setup
    // typed.
    for (const auto &[field, column] : categoryColumns) {
        const QString statement
            = QString("select \"%1\" from 卡类别 where 卡类别 = '新卡'").arg(column);
        list << NumberField { "category " + field, category, PasteField(field),
                              [](QWidget *w) { Click(w, "saveButton"); },
                              [statement] { return StoredText(statement); } };
    }
    // The referral bonus reader has no filter, so it reads the single 引荐积分 row.
    list << NumberField { "referral bonus", [](Fixture &) { return Open("Tyinjianjifen"); },
                          PasteField("bonusEdit"), [](QWidget *w) { Click(w, "confirmButton"); },
                          [] { return StoredText("select 引荐积分 from 引荐积分"); } };
    // Ratio 1 and no discount: the journal points are the amount itself.
    const auto journalPoints = [] { return StoredText("select abs(增减积分) from 流水记录"); };
    const auto purchase = [](Fixture &fx) {
        SmallShop(fx);
        Widget w = Open("Tzengjiajifen");
        LookUp(w.get(), "8001");
        return w;
    };
    // Wraps purchase and adds product SP001, so the basket has a row 0 for the cell cases.
    const auto purchaseWithProduct = [purchase](Fixture &fx) {
        Widget w = purchase(fx);
        AddProduct(w.get(), "SP001");
        return w;
    };
    const auto confirm = [](QWidget *w) { Click(w, "confirmButton"); };
    list << NumberField { "purchase amount", purchase, PasteField("amountEdit"), confirm,
                          journalPoints };
    // Row 0 is the SP001 line added by purchaseWithProduct; the price is read back as the
    // consumption amount.
    list << NumberField { "basket price", purchaseWithProduct, PasteBasketCell(BasketGrid::Price),
                          confirm, [] { return StoredText("select 消费金额 from 消费记录"); } };
    // The quantity is pasted into the same row 0 and read back from 数量.
    list << NumberField { "basket quantity", purchaseWithProduct,
                          PasteBasketCell(BasketGrid::Quantity), confirm,
                          [] { return StoredText("select 数量 from 消费记录"); } };
    list << NumberField { "exchange difference",
                          [](Fixture &fx) {
                              SmallShop(fx);
                              Widget w = Open("Ttuihuo");
                              LookUp(w.get(), "8001");
                              // Switches the return window to an exchange before adding the
                              // product, so the difference field applies.
                              Click(w.get(), "exchangeButton");
                              AddProduct(w.get(), "SP001");
                              return w;
                          },
                          PasteField("discountedEdit"), confirm, journalPoints };
    const auto redemption = [](Fixture &fx) {
        SmallShop(fx);
        Widget w = Open("Tduihuan");
        LookUp(w.get(), "8001");
        return w;
    };
    // journalPoints reads abs(增减积分), so a deduction stored as -10 reads back as 10, the points the
    // operator entered.
    list << NumberField { "redeemed points", redemption, PasteField("pointsEdit"), confirm,
                          journalPoints };
    list << NumberField { "redeemed cash",
                          [redemption](Fixture &fx) {
                              Widget w = redemption(fx);
                              Click(w.get(), "cashButton");
                              // Redeeming for cash starts from 10 points entered by hand, then the
                              // cash amount under test is pasted.
                              Enter(w.get(), "pointsEdit", "10");
                              return w;
                          },
                          PasteField("cashEdit"), confirm,
                          [] { return StoredText("select 返现金 from 流水记录"); } };
    // The product is found by its name 新品, since the price under test is the value being read.
    list << NumberField {
        "catalogue price",
        [](Fixture &) {
            Widget w = Open("Tshangpindangan");
            Click(w.get(), "newButton");
            Enter(w.get(), "categoryBox", "类");
            Enter(w.get(), "codeEdit", "P1");
            Enter(w.get(), "nameEdit", "新品");
            return w;
        },
        PasteField("priceEdit"), [](QWidget *w) { Click(w, "saveButton"); },
        [] { return StoredText("select 预设单价 from 商品档案 where 商品名称 = '新品'"); }
    };
    // Returns the number cases in the order they were added.
    return list;
}
