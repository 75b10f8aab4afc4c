/*
 * A modal dialog that cannot be dismissed and reports the opening's index build as it runs. The
 * constructor builds a fixed message label, a step label and a progress bar with no text. Each
 * showProgress call rewrites the step label and the bar from one OpeningProgress report. reject
 * and closeEvent keep Esc and the window's close request from ending it.
 */
#include "openingprogress.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// With CustomizeWindowHint and only WindowTitleHint, Qt shows a title bar without close, minimise
// or maximise buttons.
OpeningProgressWindow::OpeningProgressWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("openingProgress"));
    setWindowTitle(QStringLiteral("系统提示"));
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(message(), this);
    text->setObjectName(QStringLiteral("messageLabel"));
    m_step = new QLabel(this);
    m_step->setObjectName(QStringLiteral("stepLabel"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("stepBar"));
    m_bar->setTextVisible(false);
    layout->addWidget(text);
    layout->addWidget(m_step);
    layout->addWidget(m_bar);
    setMinimumWidth(420);
}

QString OpeningProgressWindow::message()
{
    return QStringLiteral("正在为数据库建立索引，第一次打开需要几分钟，请稍候……");
}

void OpeningProgressWindow::showProgress(const OpeningProgress &progress)
{
    // Whole seconds split into minutes and zero-padded seconds: elapsedMs 125400 gives 125 s,
    // shown as 2 and 05.
    const qint64 seconds = progress.elapsedMs / 1000;
    const QString elapsed = QStringLiteral("已用时 %1 分 %2 秒")
                                .arg(seconds / 60)
                                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // done counts finished steps, so the running step is done + 1. For example, done 2 of 5 shows
    // step 3 of 5; once done reaches steps the completed text shows instead.
    if (progress.done < progress.steps)
        m_step->setText(QStringLiteral("第 %1 步，共 %2 步（%3）    %4")
                            .arg(progress.done + 1)
                            .arg(progress.steps)
                            .arg(progress.table, elapsed));
    else
        m_step->setText(QStringLiteral("共 %1 步，已完成    %2").arg(progress.steps).arg(elapsed));
    // The range is set on every call because each report carries its own step count; the bar is
    // full when done equals steps.
    m_bar->setRange(0, progress.steps);
    m_bar->setValue(progress.done);
}

QString OpeningProgressWindow::stepText() const
{
    return m_step->text();
}

// Nothing to cancel: the program works on the indexes only, and a build ended halfway starts
// again at the next opening.
void OpeningProgressWindow::reject() { }

void OpeningProgressWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open whatever asked it to close.
    event->ignore();
}
