#include "common/childwindow.h"
#include "common/dialogs.h"
#include "common/reportpreview.h"
#include "maintenance/zhenglifrm.h"
#include "members/yinjianjifenfrm.h"
#include "operators/caozuorenyuanfrm.h"
#include "support/fixture.h"
#include "support/testmain.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>

namespace {

enum class Host { Alone, MdiFrame, MainWindow };
enum class Closed { Window, Frame, Main };

// The window under test, shown alone or as a document of a main window.
struct Shown
{
    QPointer<QWidget> window;
    QPointer<QMdiSubWindow> frame;
    std::unique_ptr<QMainWindow> main;

    QWidget *target(Closed closed) const
    {
        switch (closed) {
        case Closed::Window:
            return window;
        case Closed::Frame:
            return frame;
        case Closed::Main:
            return main.get();
        }
        return nullptr;
    }
};

Shown show(QWidget *window, Host host)
{
    Shown s;
    s.window = window;
    if (host == Host::Alone) {
        window->show();
    } else {
        s.main = std::make_unique<QMainWindow>();
        auto *area = new QMdiArea(s.main.get());
        s.main->setCentralWidget(area);
        s.frame = area->addSubWindow(window);
        s.main->resize(1024, 768);
        s.main->show();
        s.frame->show();
    }
    return s;
}

struct ClosedUnderDialog
{
    QPointer<QWidget> dialog; // the modal dialog that was showing when the window was closed
    QByteArray dialogClass; // and its class
    bool outlived = false; // still there a moment after its window was told to close
};

// Runs ask, which opens a modal dialog, and closes target as soon as the dialog shows.
ClosedUnderDialog closeUnderModalDialog(QWidget *target, const std::function<void()> &ask)
{
    QPointer<QWidget> closing = target;
    ClosedUnderDialog result;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (result.dialogClass.isEmpty()) {
            if (modal && modal->isVisible() && closing) {
                result.dialog = modal;
                result.dialogClass = modal->metaObject()->className();
                closing->close();
            }
            return;
        }
        // Answered here, or the test would hang.
        if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            result.outlived = true;
            dialog->reject();
        }
    });
    poll.start();
    ask();
    return result;
}

} // namespace

Q_DECLARE_METATYPE(Host)
Q_DECLARE_METATYPE(Closed)

class TestDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void closeWindowUnderItsMessageBox_data();
    void closeWindowUnderItsMessageBox();
    void closeWindowUnderItsPrintPreview();
};

void TestDialogs::closeWindowUnderItsMessageBox_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Host>("host");
    QTest::addColumn<Closed>("closed");
    // The refusal is a child of the window itself; the questions of the cleanup and the
    // operator list belong to the window's main window.
    QTest::newRow("refusal, window closed") << "referral" << Host::Alone << Closed::Window;
    QTest::newRow("refusal, frame closed") << "referral" << Host::MdiFrame << Closed::Frame;
    QTest::newRow("question, window closed") << "operators" << Host::Alone << Closed::Window;
    QTest::newRow("question, frame closed") << "cleanup" << Host::MdiFrame << Closed::Frame;
    QTest::newRow("question, main window closed") << "cleanup" << Host::MdiFrame << Closed::Main;
}

// A screen reader or an automation tool can close a window while its message box waits for
// an answer. The box goes at once, answered as cancelled, nothing the question guarded is
// done, and the window closes after the code that asked has finished.
void TestDialogs::closeWindowUnderItsMessageBox()
{
    QFETCH(QString, window);
    QFETCH(Host, host);
    QFETCH(Closed, closed);
    Fixture fx;
    fx.exec("insert into 操作员 (操作员, 姓名) values ('0002', '李四')");
    fx.exec("insert into 挂失记录 (旧卡号, 日期) values ('A1', '2020-01-01')");
    Dialogs::install(nullptr); // the real message boxes

    QWidget *made = nullptr;
    std::function<void()> ask;
    if (window == "referral") {
        auto *w = new Tyinjianjifen;
        w->bonusEdit()->clear();
        ask = [w] { w->confirmButton()->click(); };
        made = w;
    } else if (window == "operators") {
        auto *w = new Tcaozuorenyuan;
        ask = [w] {
            w->operatorGrid()->setCurrentCell(1, 0);
            w->deleteButton()->click();
        };
        made = w;
    } else {
        auto *w = new Tzhengli;
        ask = [w] { w->confirmButton()->click(); };
        made = w;
    }
    Shown shown = show(made, host);
    QVERIFY(QTest::qWaitForWindowExposed(made->window()));
    QPointer<QWidget> target = shown.target(closed);

    const ClosedUnderDialog result = closeUnderModalDialog(target, ask);
    QCOMPARE(result.dialogClass, QByteArray("QMessageBox"));
    QVERIFY(!result.outlived);
    QTRY_VERIFY(result.dialog.isNull());
    QTRY_VERIFY(closed == Closed::Main ? !shown.main->isVisible() : shown.window.isNull());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The closing answered the question with "cancel".
    QCOMPARE(fx.count("操作员"), 2);
    QCOMPARE(fx.count("挂失记录"), 1);
}

// The print preview is a dialog of its window too.
void TestDialogs::closeWindowUnderItsPrintPreview()
{
    QPointer<QWidget> window = new ChildWindow(nullptr, QPoint(0, 0), QSize(300, 200));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    bool painted = false;
    const ClosedUnderDialog result = closeUnderModalDialog(window, [&] {
        ReportPreview::show(window, QStringLiteral("打印预览"),
                            [&](QPrinter *) { painted = true; });
    });
    QCOMPARE(result.dialogClass, QByteArray("QPrintPreviewDialog"));
    QVERIFY(!result.outlived);
    QVERIFY(painted);
    QTRY_VERIFY(result.dialog.isNull());
    QTRY_VERIFY(window.isNull());
}

HYJF_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
