#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

// Our own toolbar pictures and about-box picture, drawn rather than shipped.
QIcon ToolbarIcon(const QString &caption);
QPixmap AboutPicture();

// The program's own icon (window, launcher, menu): the about picture's green hills and stalk
// of grain on a rounded tile, drawn at any size.
QImage ProgramIcon(int size);
QIcon ProgramWindowIcon();
