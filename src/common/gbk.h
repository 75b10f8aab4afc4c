#pragma once

#include <QByteArray>
#include <QString>

// GBK is the code page of the settings file and of receipt printers.
namespace Gbk {
// Characters GBK cannot encode become "?". So does "€": code page 936 gives it the single
// byte 0x80, which GB18030 readers and printers take as the lead byte of the next character.
QByteArray encode(const QString &text);
// Line by line: a line that is valid UTF-8 and not plain GBK text (a line added with a Linux
// editor) is read as UTF-8, every other line as GBK.
QString decode(const QByteArray &bytes);
// Width in single-byte columns: what a receipt printer spends on the text.
int byteLength(const QString &text);
} // namespace Gbk
