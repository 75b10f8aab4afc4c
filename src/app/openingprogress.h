#pragma once

#include "data/schemaupgrade.h"

#include <QDialog>

class QLabel;
class QProgressBar;

// Shown while the opening builds indexes an older program's large database lacks, which takes
// minutes: without it the clerk sees a program that does not start, and ends it. It has
// nothing to press and does not close until the opening is done.
class OpeningProgressWindow : public QDialog
{
    Q_OBJECT
public:
    explicit OpeningProgressWindow(QWidget *parent = nullptr);

    void showProgress(const OpeningProgress &progress);
    QString stepText() const;

    // The message above the steps.
    static QString message();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_step = nullptr;
    QProgressBar *m_bar = nullptr;
};
