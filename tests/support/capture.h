#pragma once

#include "common/reportpreview.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// Report previews a test opens, caught instead of shown: their titles and painters.
class CapturedPreviews : public PreviewProvider
{
public:
    CapturedPreviews() { ReportPreview::install(this); }
    ~CapturedPreviews() override { ReportPreview::install(nullptr); }
    void preview(QWidget *, const QString &title, const ReportPainter &paint) override
    {
        titles << title;
        painters << paint;
    }
    QStringList titles;
    QList<ReportPainter> painters;
};

// A file's whole content; empty when it cannot be read.
inline QByteArray ReadFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
