// huiyuanjifen-shots DIR [--database CONNINFO]: renders every window offscreen, filled with
// sample data, to PNG; the sample shop is a new file, or the tables of an empty database on a
// server.
#include "seeder.h"

#include "app/application.h"
#include "app/guanyufrm.h"
#include "app/mainfrm.h"
#include "app/menus.h"
#include "app/openingprogress.h"
#include "app/program.h"
#include "cards/guashifrm.h"
#include "cards/koutoufrm.h"
#include "common/basefolder.h"
#include "common/scripteddialogs.h"
#include "common/reportpreview.h"
#include "common/session.h"
#include "common/shell.h"
#include "data/dm1frm.h"
#include "data/memberpanel.h"
#include "data/sql.h"
#include "members/daoruhuiyuanfrm.h"
#include "members/jifenchaxunfrm.h"
#include "operators/guaqifrm.h"
#include "operators/login.h"
#include "operators/xiugaicaozuoyuanfrm.h"
#include "points/daorushangpinfrm.h"
#include "points/duihuanfrm.h"
#include "points/productpicker.h"
#include "points/tuihuofrm.h"
#include "points/zengjiajifenfrm.h"
#include "receipts/reportlayouts.h"
#include "receipts/reportreceipt.h"
#include "records/recordgrid.h"
#include "stats/chartpanel.h"
#include "stats/jingyingtongjifrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTextStream>

#include <algorithm>

namespace {

// Runs the event loop five times so pending layout and paint work is done before a picture is
// taken.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The statistics window reads its figures on worker threads, and record grids count their
// footers there: wait for them.
void waitForFigures(QWidget *w)
{
    // Only the statistics window reports isComputing. For any other widget, only its record grids
    // are checked.
    auto *stats = qobject_cast<Tjingyingtongji *>(w);
    const auto busy = [w, stats] {
        if (stats && stats->isComputing())
            return true;
        // A null widget has no grids, so busy() is then false at once.
        const QList<RecordGrid *> grids = w ? w->findChildren<RecordGrid *>() : QList<RecordGrid *>();
        return std::any_of(grids.begin(), grids.end(), [](const RecordGrid *g) { return g->isCounting(); });
    };
    QElapsedTimer clock;
    clock.start();
    // Waits at most 60 seconds, then takes the picture anyway.
    while (busy() && clock.elapsed() < 60000) {
        // Lets the workers' results arrive. The sleep keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
}

// Writes DIR/NAME.png and reports it on stdout. It returns false only when the image could not be
// saved, and callers AND the result into ok, so one failure makes the exit code 1.
bool save(QWidget *w, const QString &dir, const QString &name)
{
    waitForFigures(w);
    settle();
    const QString file = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool ok = w->grab().save(file);
    QTextStream(stdout) << (ok ? "wrote " : "FAILED ") << file << "\n";
    return ok;
}

// Shows a report preview without blocking, long enough to take its picture.
class ShotPreview : public PreviewProvider
{
public:
    // ok is the caller's flag, not owned here. The caller keeps it alive while the preview runs.
    ShotPreview(QString dir, QString name, bool *ok)
        : m_dir(std::move(dir)), m_name(std::move(name)), m_ok(ok)
    {
    }
    // Builds the print preview as a modeless dialog, takes its picture and closes it.
    // PrintReportReceipt therefore returns without waiting for an operator.
    void preview(QWidget *parent, const QString &title, const ReportPainter &paint) override
    {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(title);
        // paint is captured by reference. That holds because the dialog is closed before preview
        // returns.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter *p) { paint(p); });
        dialog.resize(900, 700);
        dialog.show();
        // The paper is a metre long: show its width, where the receipt is.
        if (auto *view = dialog.findChild<QPrintPreviewWidget *>())
            view->fitToWidth();
        *m_ok &= save(&dialog, m_dir, m_name);
        dialog.close();
    }

private:
    QString m_dir;
    QString m_name;
    bool *m_ok;
};

// Shoots the latest purchase and the latest redemption. Zero-padded journal numbers make max(编号)
// the newest one.
void shootReportReceipts(QWidget *parent, const QString &out, bool *ok)
{
    const QString purchase = Sql::text(Sql::scalar(QStringLiteral("select max(编号) from 消费记录")));
    const QString redemption = Sql::text(Sql::scalar(
        QStringLiteral("select max(编号) from 流水记录 where 增减原因 = ?"), {QStringLiteral("兑换积分")}));
    const struct
    {
        QString name;
        ReportLayout layout;
        QString number;
    } reports[] = {{QStringLiteral("ReportReceipt"), PurchaseReportLayout(), purchase},
                   {QStringLiteral("ReportReceiptRedemption"), RedemptionReportLayout(), redemption}};
    for (const auto &r : reports) {
        // A report whose number comes back empty is skipped.
        if (r.number.isEmpty())
            continue;
        // The journal row with the same number gives the card, and for a purchase that number is
        // shared with its consumption lines.
        const QString card = Sql::text(
            Sql::scalar(QStringLiteral("select 会员卡号 from 流水记录 where 编号 = ?"), {r.number}));
        ShotPreview shot(out, r.name, ok);
        // The provider is installed only for this call and removed right after, so later previews
        // are not captured. shot lives only for this iteration.
        ReportPreview::install(&shot);
        PrintReportReceipt(parent, r.layout, card, r.number);
        ReportPreview::install(nullptr);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Set before Application is constructed, because the platform is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    // DatabaseArgument reads the --database value. The loop below strips both of its forms,
    // leaving only the output folder.
    const QString database = DatabaseArgument(app.arguments());
    QStringList folders = app.arguments().mid(1);
    // "--database X" removes two entries. The argument that moves into slot i is then checked for
    // the "=" form before i advances.
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (folders.at(i) == QLatin1String("--database"))
            folders.remove(i, 2);
        if (i < folders.size() && folders.at(i).startsWith(QLatin1String("--database=")))
            folders.remove(i);
    }
    // Exactly one argument must remain, and it must not be an option.
    if (folders.size() != 1 || folders.first().startsWith(QLatin1Char('-'))) {
        QTextStream(stderr) << "usage: huiyuanjifen-shots DIR [--database CONNINFO]\n";
        return 2;
    }
    const QString out = QDir(folders.first()).absolutePath();
    QDir().mkpath(out);
    // The picture comes from the ready-to-run folder, or from an installed copy's data.
    QString dist = QCoreApplication::applicationDirPath();
    if (const QString installed = BaseFolder::installedData(dist); !installed.isEmpty())
        dist = installed;

    // The temporary folder becomes the program's base folder, with its database, image and backup
    // folders, and is removed when main returns.
    QTemporaryDir base;
    QDir(base.path()).mkpath(QStringLiteral("database"));
    QDir(base.path()).mkpath(QStringLiteral("image"));
    QDir(base.path()).mkpath(QStringLiteral("backup"));
    QFile::copy(QDir(dist).filePath(QStringLiteral("image/海岸.jpg")),
                QDir(base.path()).filePath(QStringLiteral("image/海岸.jpg")));
    BaseFolder::setPath(base.path());

    // Collects the texts of the program's dialogs, printed here when start-up fails.
    ScriptedDialogs dialogs;
    RegisterAllWindows();
    // The data module SeedDatabase opens. It is closed before startUp opens the database again.
    TDM1 dm;
    QString error;
    SeedOptions options;
    // A small shop: 60 members give the minimum of 30 products, so SP00002 and SP00007 exist. Card
    // 8800000005 (member 4) is neither the replaced card (member 1) nor the one reported lost
    // (member 2).
    options.members = 60;
    options.journal = 600;
    // The program's start below chooses the same database: --database stands among its
    // arguments.
    const DatabaseLocation location = database.isEmpty() ? DatabaseLocation::file(BaseFolder::databasePath())
                                                         : DatabaseLocation::parse(database);
    if (!SeedDatabase(location, options, &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    dm.close();

    bool ok = true;
    TMAIN mainWindow;
    // Start-up is expected to pass only the login form through this runner, so the dialog is cast
    // to Tloginform. It is shown, shot, then logged in by a click, and its result is returned
    // instead of running a modal loop.
    TMAIN::modalRunner() = [&](QDialog *d) {
        auto *login = static_cast<Tloginform *>(d);
        login->show();
        ok &= save(login, out, QStringLiteral("Tloginform"));
        login->loginButtonClick();
        login->hide();
        return login->result();
    };
    // Any result but Running prints the collected dialog texts and exits with 1.
    if (mainWindow.startUp() != TMAIN::StartResult::Running) {
        QTextStream(stderr) << "start-up failed: " << dialogs.texts().join(QLatin1Char(' ')) << "\n";
        return 1;
    }
    mainWindow.resize(1024, 768);
    mainWindow.show();
    // Both timers are stopped so they cannot change the window between shots.
    mainWindow.reminderTimer()->stop();
    mainWindow.shopNameTimer()->stop();
    ok &= save(&mainWindow, out, QStringLiteral("TMAIN"));

    Tguanyu about;
    about.show();
    ok &= save(&about, out, QStringLiteral("Tguanyu"));
    about.close();

    OpeningProgressWindow opening;
    // The progress window gets one fixed state rather than a real database opening.
    opening.showProgress({2, 5, QStringLiteral("消费记录"), true, 83000});
    opening.show();
    ok &= save(&opening, out, QStringLiteral("OpeningProgressWindow"));
    opening.hide();

    // Opens each menu item's window in turn, waits for its figures, shoots the whole main window
    // and closes it. Items without a registered window class are skipped.
    for (const MenuItemEntry &entry : MenuItems()) {
        if (entry.windowClass.isEmpty() || !WindowRegistry::hasWindow(entry.windowClass))
            continue;
        waitForFigures(mainWindow.openChildWindow(entry.title, entry.windowClass));
        ok &= save(&mainWindow, out, entry.windowClass);
        mainWindow.clientArea()->closeAllSubWindows();
        settle();
    }
    // Dialogs that other windows open rather than a menu item.
    for (const QString &dialogClass : {QStringLiteral("Txiugai")}) {
        if (!WindowRegistry::hasWindow(dialogClass))
            continue;
        // Created by the registry with the main window as parent, then deleted after its shot.
        QWidget *dialog = WindowRegistry::create(dialogClass, &mainWindow);
        dialog->show();
        ok &= save(dialog, out, dialogClass);
        delete dialog;
    }
    // Windows that no menu item opens by itself.
    mainWindow.openChildWindow(QStringLiteral("操作人员设置"), QStringLiteral("Tcaozuorenyuan"));
    mainWindow.openChildWindow(QStringLiteral("新增操作人员"), QStringLiteral("Txinzengcaozuorenyuan"));
    ok &= save(&mainWindow, out, QStringLiteral("Txinzengcaozuorenyuan"));
    mainWindow.clientArea()->closeAllSubWindows();
    settle();

    // The seeded operator 0002 is the one whose details are shown.
    Txiugaicaozuoyuan *modify = Txiugaicaozuoyuan::instance();
    modify->setOperatorCode(QStringLiteral("0002"));
    modify->show();
    ok &= save(modify, out, QStringLiteral("Txiugaicaozuoyuan"));
    modify->hide();

    Tguaqi lock;
    lock.show();
    ok &= save(&lock, out, QStringLiteral("Tguaqi"));
    // Types the current operator's password and leaves, so the second shot shows the window after
    // that step.
    lock.passwordEdit()->setText(CurrentOperatorPassword());
    lock.leaveButtonClick();
    ok &= save(&lock, out, QStringLiteral("Tguaqi-locked"));
    lock.hide();

    shootReportReceipts(&mainWindow, out, &ok);

    // A purchase being entered: a member read by card and two products in the basket.
    if (auto *purchase = qobject_cast<Tzengjiajifen *>(
            mainWindow.openChildWindow(QStringLiteral("购物或换货增加积分"), QStringLiteral("Tzengjiajifen")))) {
        // The fifth seeded card. Its member and both product codes exist in the seeded data.
        purchase->memberPanel()->cardEdit()->setText(QStringLiteral("8800000005"));
        purchase->memberPanel()->LookUpCard();
        for (const QString &code : {QStringLiteral("SP00002"), QStringLiteral("SP00007")}) {
            purchase->productPicker()->searchEdit()->setText(code);
            purchase->productPicker()->searchButtonClick();
            purchase->productPicker()->pickGridDoubleClick();
        }
        ok &= save(&mainWindow, out, QStringLiteral("Tzengjiajifen-purchase"));
        // 王 is one of the seeded surnames, so the search gives a pick list.
        purchase->memberPanel()->nameEdit()->setText(QStringLiteral("王"));
        purchase->memberPanel()->SearchMembers(MemberPanel::SearchColumn::Name);
        ok &= save(&mainWindow, out, QStringLiteral("Tzengjiajifen-search"));
        mainWindow.clientArea()->closeAllSubWindows();
        settle();
    }


    // Record windows again, with their rows listed the way an operator lists them.
    struct Listing
    {
        QString windowClass, title;
        QStringList ticks;
        QString button;
    };
    const QList<Listing> listings{
        {QStringLiteral("Txiangxijilu"), QStringLiteral("会员积分增减历史记录"),
         {QStringLiteral("allDatesBox"), QStringLiteral("allMembersBox")}, QStringLiteral("queryButton")},
        {QStringLiteral("Txiaofeijilu"), QStringLiteral("查询会员消费记录"),
         {QStringLiteral("allDatesBox"), QStringLiteral("allMembersBox")}, QStringLiteral("queryButton")},
        {QStringLiteral("Tguashilishi"), QStringLiteral("会员卡更换历史记录"), {}, QStringLiteral("showAllButton")},
        {QStringLiteral("Tkoutoujilu"), QStringLiteral("会员卡挂失记录"), {}, QStringLiteral("showAllButton")},
        {QStringLiteral("Tquanbuhuiyuan"), QStringLiteral("全部会员信息"), {}, QStringLiteral("showAllButton")},
        {QStringLiteral("Tshengri"), QStringLiteral("会员生日提醒"), {}, QStringLiteral("fiveDayButton")},
    };
    for (const Listing &l : listings) {
        if (!WindowRegistry::hasWindow(l.windowClass))
            continue;
        QWidget *w = mainWindow.openChildWindow(l.title, l.windowClass);
        for (const QString &tick : l.ticks)
            if (auto *box = w->findChild<QCheckBox *>(tick))
                box->setChecked(true);
        if (auto *button = w->findChild<QPushButton *>(l.button))
            button->click();
        // The "-rows" suffix keeps these shots from overwriting the menu pass's pictures of the
        // same windows.
        ok &= save(&mainWindow, out, l.windowClass + QStringLiteral("-rows"));
        mainWindow.clientArea()->closeAllSubWindows();
        settle();
    }
    // The member query with a member shown, then with a search's pick list.
    if (auto *query = qobject_cast<Tjifenchaxun *>(
            mainWindow.openChildWindow(QStringLiteral("会员查询"), QStringLiteral("Tjifenchaxun")))) {
        query->memberPanel()->cardEdit()->setText(QStringLiteral("8800000005"));
        query->memberPanel()->LookUpCard();
        ok &= save(&mainWindow, out, QStringLiteral("Tjifenchaxun-member"));
        query->memberPanel()->nameEdit()->setText(QStringLiteral("王"));
        query->memberPanel()->SearchMembers(MemberPanel::SearchColumn::Name);
        ok &= save(&mainWindow, out, QStringLiteral("Tjifenchaxun-search"));
        mainWindow.clientArea()->closeAllSubWindows();
        settle();
    }
    // An exchange being entered: the goods brought back and a note.
    if (auto *returns = qobject_cast<Ttuihuo *>(
            mainWindow.openChildWindow(QStringLiteral("退/换货减积分"), QStringLiteral("Ttuihuo")))) {
        returns->memberPanel()->cardEdit()->setText(QStringLiteral("8800000005"));
        returns->memberPanel()->LookUpCard();
        returns->productPicker()->searchEdit()->setText(QStringLiteral("SP00002"));
        returns->productPicker()->searchButtonClick();
        returns->productPicker()->pickGridDoubleClick();
        returns->exchangeButton()->setChecked(true);
        returns->noteEdit()->setText(QStringLiteral("尺码不合适，换大一号"));
        ok &= save(&mainWindow, out, QStringLiteral("Ttuihuo-exchange"));
        mainWindow.clientArea()->closeAllSubWindows();
        settle();
    }

    // A redemption ready to save: a member admitted and the points typed.
    if (auto *redemption = qobject_cast<Tduihuan *>(
            mainWindow.openChildWindow(QStringLiteral("积分兑换"), QStringLiteral("Tduihuan")))) {
        redemption->memberPanel()->cardEdit()->setText(QStringLiteral("8800000005"));
        redemption->memberPanel()->LookUpCard();
        redemption->pointsEdit()->setText(QStringLiteral("50"));
        redemption->giftEdit()->setText(QStringLiteral("保温杯一只"));
        ok &= save(&mainWindow, out, QStringLiteral("Tduihuan-gift"));
        mainWindow.clientArea()->closeAllSubWindows();
        settle();
    }

    // A card about to be reported lost, and one about to be replaced by a new number.
    if (auto *loss = qobject_cast<Tkoutou *>(
            mainWindow.openChildWindow(QStringLiteral("会员卡挂失及取消"), QStringLiteral("Tkoutou")))) {
        loss->memberPanel()->cardEdit()->setText(QStringLiteral("8800000005"));
        loss->memberPanel()->LookUpCard();
        ok &= save(&mainWindow, out, QStringLiteral("Tkoutou-member"));
        mainWindow.clientArea()->closeAllSubWindows();
        settle();
    }
    if (auto *replacement = qobject_cast<Tguashi *>(
            mainWindow.openChildWindow(QStringLiteral("会员卡更换"), QStringLiteral("Tguashi")))) {
        replacement->memberPanel()->cardEdit()->setText(QStringLiteral("8800000005"));
        replacement->memberPanel()->LookUpCard();
        // 8800009999 is beyond the 60 seeded card numbers.
        replacement->newCardEdit()->setText(QStringLiteral("8800009999"));
        ok &= save(&mainWindow, out, QStringLiteral("Tguashi-member"));
        mainWindow.clientArea()->closeAllSubWindows();
        settle();
    }

    // Imports: a file with good and bad rows in the preview, then the summary after the import.
    {
        // The rows vary on purpose. They include a category not among the seeded ones (白金卡), an
        // impossible date, points written as text, card 9900000001 twice, and 8800000005, which is
        // already seeded.
        QFile members(QDir(base.path()).filePath(QStringLiteral("会员资料.csv")));
        members.open(QIODevice::WriteOnly);
        members.write(QStringLiteral(
                          "会员卡号,会员姓名,性别,身份证号,卡类别,固定电话,手机号码,地址,起用日期,积分\r\n"
                          "9900000001,赵明,男,110101198504120031,金卡,,13911112222,北京市海淀区,2019-03-15,1250.5\r\n"
                          "9900000002,钱丽,女,,普通卡,010-66778899,,北京市西城区,2021/7/1,80\r\n"
                          "8800000005,孙强,男,,银卡,,13600001111,,2020-01-02,300\r\n"
                          "9900000003,李芳,女,,白金卡,,,,2022-05-06,0\r\n"
                          "9900000004,周杰,男,,普通卡,,,,2023/13/45,12\r\n"
                          "9900000005,吴敏,女,,普通卡,,,,2023-02-01,一百\r\n"
                          "0009900006,郑浩,男,320102199002300011,,,,,,\r\n"
                          "9900000001,赵明,男,,金卡,,,,,\r\n"
                          "6222020200112233445,王芳,女,,钻石卡,,18800001111,上海市浦东新区,2018-11-11,26800\r\n")
                          .toUtf8());
        members.close();
        if (auto *import = qobject_cast<Tdaoruhuiyuan *>(
                mainWindow.openChildWindow(QStringLiteral("导入会员资料"), QStringLiteral("Tdaoruhuiyuan")))) {
            import->openFile(members.fileName());
            // Shot once with the file loaded, then again after the import has run.
            ok &= save(&mainWindow, out, QStringLiteral("Tdaoruhuiyuan-preview"));
            import->importButtonClick();
            ok &= save(&mainWindow, out, QStringLiteral("Tdaoruhuiyuan-summary"));
            mainWindow.clientArea()->closeAllSubWindows();
            settle();
        }
        // SP00002 already exists, one row lacks its category and one price is text. Only the
        // preview is shot, with no import.
        QFile products(QDir(base.path()).filePath(QStringLiteral("商品.csv")));
        products.open(QIODevice::WriteOnly);
        products.write(QStringLiteral("商品编号,商品名称,所属类别,单位,预设单价\r\n"
                                      "SP00002,加厚毛巾,日用,条,15\r\n"
                                      "SP90001,燕麦片,食品,袋,12.8\r\n"
                                      "SP90002,矿泉水,饮料,瓶,2\r\n"
                                      "SP90003,保温杯,,个,59\r\n"
                                      "SP90004,雨伞,日用,把,三十\r\n")
                           .toUtf8());
        products.close();
        if (auto *import = qobject_cast<Tdaorushangpin *>(
                mainWindow.openChildWindow(QStringLiteral("导入商品档案"), QStringLiteral("Tdaorushangpin")))) {
            import->openFile(products.fileName());
            ok &= save(&mainWindow, out, QStringLiteral("Tdaorushangpin-preview"));
            mainWindow.clientArea()->closeAllSubWindows();
            settle();
        }
    }

    // The business statistics of this year, chart by chart.
    if (auto *stats = qobject_cast<Tjingyingtongji *>(
            mainWindow.openChildWindow(QStringLiteral("经营统计"), QStringLiteral("Tjingyingtongji")))) {
        // Waits for the first figures, then again after switching to this year, before any tab is
        // shot.
        waitForFigures(stats);
        stats->yearButton->click();
        waitForFigures(stats);
        for (int tab = 0; tab < stats->chartTabs->count(); ++tab) {
            stats->chartTabs->setCurrentIndex(tab);
            // Each tab is taken to be a ChartPanel. Its object name names the picture.
            auto *panel = static_cast<ChartPanel *>(stats->chartTabs->widget(tab));
            ok &= save(&mainWindow, out, QStringLiteral("Tjingyingtongji-") + panel->objectName());
        }
        mainWindow.clientArea()->closeAllSubWindows();
        settle();
    }

    // mainWindow lives on the stack. With this attribute cleared, a close during teardown does not
    // delete it.
    mainWindow.setAttribute(Qt::WA_DeleteOnClose, false);
    // Exits with 1 if any picture failed to save.
    return ok ? 0 : 1;
}
