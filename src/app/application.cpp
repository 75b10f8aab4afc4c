#include "application.h"

#include "icons.h"

#include "common/apptexts.h"
#include "common/dialogs.h"
#include "data/sql.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QThreadPool>
#include <QTranslator>

#include <exception>

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(AppTexts::ApplicationTitle);
    // The desktop links the windows to the launcher by this name (the package's desktop entry).
    setDesktopFileName(QStringLiteral(HYJF_APP_ID));
    setWindowIcon(ProgramWindowIcon());
    ApplyAppStyle(*this);
    InstallQtTranslations(*this);
}

Application::~Application()
{
    // Reads still running on worker threads (a grid's footer, the statistics) use connections
    // that Qt's own clean-up closes as the application object goes: they end first.
    QThreadPool::globalInstance()->waitForDone();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError &e) {
        showError(e.text());
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("未知错误"));
    }
    return false;
}

void Application::showError(const QString &text)
{
    Dialogs::message(AppTexts::ApplicationTitle, text, MsgIcon::Error);
}

bool InstallQtTranslations(QCoreApplication &app)
{
    // Qt's own dialogs (files, print, print preview) speak the program's language, whatever
    // the system's locale says.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void ApplyAppStyle(QApplication &app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("宋体"));
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    app.setFont(font);
    app.setStyleSheet(QStringLiteral(
        "QMainWindow, QDialog { background: #eef3f7; }"
        "QToolBar { background: #dfe9f2; border-bottom: 1px solid #9fb6c9; spacing: 2px; }"
        // The main window's captioned buttons only: Qt's own tool bars (the print preview's has
        // twenty icons) must keep their natural width to fit a 1024-pixel screen.
        "QToolBar#toolBar QToolButton { color: #1f3f9f; font-weight: bold; min-width: 60px; "
        "padding: 2px; }"
        "QToolBar#toolBar QToolButton:disabled { color: #8a94a6; }"
        "QMenuBar { background: #dfe9f2; }"
        "QStatusBar { background: #dfe9f2; }"
        "QStatusBar QLabel { border: 1px solid #9fb6c9; padding: 0 2px; }"
        "QPushButton { padding: 3px 12px; }"
        "QGroupBox { font-weight: bold; }"
        // A password shows one "*" for each character, not the style's dot.
        "QLineEdit { lineedit-password-character: 42; }"));
}
