/*
 * Paints the program's pictures in code with QPainter instead of loading image files. Toolbar
 * icons come from a table of caption to colour and glyph; a caption not in the table gets a
 * grey-blue tile showing its first character, and each icon holds a normal and a grey disabled
 * pixmap. AboutPicture paints a fixed 300x150 scene of sky, hills and a stalk of grain.
 * ProgramIcon paints a similar scene on a rounded tile in a 256-unit coordinate system scaled to
 * the requested size, and ProgramWindowIcon collects it at seven sizes.
 */
#include "icons.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// A tile's base colour and the text painted in its middle.
struct Look
{
    QColor color;
    QString glyph;
};

Look lookFor(const QString &caption)
{
    // Built once, on the first call. A caption must match a key exactly to get its colour; the
    // toolbar captions in menus.cpp are the keys here.
    static const QHash<QString, Look> looks{
        {QStringLiteral("消费积分"), {QColor(0x2e, 0x8b, 0x57), QStringLiteral("积")}},
        {QStringLiteral("退/换货减积分"), {QColor(0xd2, 0x69, 0x1e), QStringLiteral("退")}},
        {QStringLiteral("积分兑换"), {QColor(0xc0, 0x39, 0x2b), QStringLiteral("兑")}},
        {QStringLiteral("会员管理"), {QColor(0x29, 0x80, 0xb9), QStringLiteral("员")}},
        {QStringLiteral("会员查询"), {QColor(0x16, 0xa0, 0x85), QStringLiteral("查")}},
        {QStringLiteral("会员卡更换"), {QColor(0x8e, 0x44, 0xad), QStringLiteral("换")}},
        {QStringLiteral("生日提醒"), {QColor(0xe8, 0x4a, 0x8a), QStringLiteral("寿")}},
        {QStringLiteral("系统帮助"), {QColor(0x34, 0x49, 0x5e), QStringLiteral("?")}},
        {QStringLiteral("暂时离开"), {QColor(0x7f, 0x8c, 0x8d), QStringLiteral("锁")}},
        {QStringLiteral("退出"), {QColor(0x96, 0x28, 0x1b), QStringLiteral("出")}},
    };
    // Fallback for unknown captions: "abc" gets glyph "a" on the grey-blue tile, and an empty
    // caption gets no glyph at all.
    return looks.value(caption, {QColor(0x55, 0x66, 0x77), caption.left(1)});
}

QPixmap drawIcon(const Look &look, bool disabled)
{
    // 32x32, the same as the toolbar's icon size set in TMAIN::buildToolBar.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The disabled pixmap uses the same gradient and border rules as the normal one, only starting
    // from grey.
    QColor base = disabled ? QColor(0xb0, 0xb0, 0xb0) : look.color;
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, base.lighter(140));
    g.setColorAt(1, base.darker(115));
    p.setBrush(g);
    p.setPen(QPen(base.darker(150), 1));
    // The 29-pixel square starting at 1.5 keeps the 1-pixel border inside the 32-pixel pixmap.
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 7, 7);
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, look.glyph);
    return pm;
}

} // namespace

QIcon ToolbarIcon(const QString &caption)
{
    const Look look = lookFor(caption);
    QIcon icon;
    icon.addPixmap(drawIcon(look, false), QIcon::Normal);
    icon.addPixmap(drawIcon(look, true), QIcon::Disabled);
    return icon;
}

QPixmap AboutPicture()
{
    // Left unfilled because the sky gradient below covers the whole rectangle.
    QPixmap pm(300, 150);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 150);
    sky.setColorAt(0, QColor(0x7e, 0xc8, 0xe3));
    sky.setColorAt(1, QColor(0xe8, 0xf6, 0xd8));
    p.fillRect(pm.rect(), sky);
    // Green hills and a stalk of grain: the shop's "green grain ridge".
    QPainterPath hills;
    hills.moveTo(0, 150);
    hills.cubicTo(60, 70, 140, 130, 200, 95);
    hills.cubicTo(240, 75, 280, 90, 300, 80);
    hills.lineTo(300, 150);
    hills.closeSubpath();
    p.fillPath(hills, QColor(0x3f, 0x9b, 0x4b));
    p.setPen(QPen(QColor(0xc8, 0x9b, 0x2c), 3));
    p.drawLine(150, 140, 160, 40);
    p.setBrush(QColor(0xe0, 0xb8, 0x40));
    // Five pairs of grain ellipses, each pair 14 pixels lower and 1.5 pixels further left, 7
    // pixels either side of the stalk: i = 0 gives centres (151, 50) and (165, 50), i = 4 gives
    // (145, 106) and (159, 106).
    for (int i = 0; i < 5; ++i) {
        p.drawEllipse(QPointF(158 - i * 1.5 - 7, 50 + i * 14), 6, 3);
        p.drawEllipse(QPointF(158 - i * 1.5 + 7, 50 + i * 14), 6, 3);
    }
    return pm;
}

QImage ProgramIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 48 the scale is 0.1875, so the 240-unit tile becomes 45 pixels wide.
    p.scale(size / 256.0, size / 256.0); // drawn on a 256 grid
    QPainterPath tile;
    tile.addRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    // Sky, hills and grains are clipped to the rounded tile, so nothing shows past its corners.
    p.setClipPath(tile);
    QLinearGradient sky(0, 8, 0, 248);
    sky.setColorAt(0, QColor(0x7e, 0xc8, 0xe3));
    sky.setColorAt(1, QColor(0xe8, 0xf6, 0xd8));
    p.fillRect(QRectF(8, 8, 240, 240), sky);
    QPainterPath farHill;
    farHill.moveTo(8, 200);
    farHill.cubicTo(70, 150, 150, 190, 248, 140);
    farHill.lineTo(248, 248);
    farHill.lineTo(8, 248);
    farHill.closeSubpath();
    p.fillPath(farHill, QColor(0x6c, 0xb8, 0x5a));
    QPainterPath hill;
    hill.moveTo(8, 230);
    hill.cubicTo(80, 170, 170, 240, 248, 196);
    hill.lineTo(248, 248);
    hill.lineTo(8, 248);
    hill.closeSubpath();
    p.fillPath(hill, QColor(0x3f, 0x9b, 0x4b));
    // The stalk bends a little under its ear; grains are big enough to read at 48 pixels.
    const QColor straw(0xb8, 0x86, 0x1c);
    p.setPen(QPen(straw, 10, Qt::SolidLine, Qt::RoundCap));
    QPainterPath stalk;
    stalk.moveTo(118, 236);
    stalk.quadTo(124, 140, 150, 52);
    p.setBrush(Qt::NoBrush);
    p.drawPath(stalk);
    p.setPen(QPen(straw.darker(125), 3));
    p.setBrush(QColor(0xf0, 0xc2, 0x3c));
    for (int i = 0; i < 5; ++i) {
        // Grain i sits at (150 - 5.5i, 60 + 26i), so i = 4 is at (128, 164); each side is shifted
        // 17 units and tilted 35 degrees away from the other.
        const QPointF at(150 - i * 5.5, 60 + i * 26);
        for (int side : {-1, 1}) {
            p.save();
            p.translate(at + QPointF(side * 17, 0));
            p.rotate(side * -35);
            p.drawEllipse(QPointF(0, 0), 19, 10);
            p.restore();
        }
    }
    // Clipping is turned off first so that the outer half of the 4-unit outline, which lies
    // outside the tile path, is drawn as well.
    p.setClipping(false);
    p.setPen(QPen(QColor(0x2c, 0x6e, 0x35), 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
    return image;
}

QIcon ProgramWindowIcon()
{
    QIcon icon;
    // Each size is painted separately from the 256-unit drawing instead of being scaled down from
    // one image; QIcon then picks among these pixmaps by size.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(ProgramIcon(size)));
    return icon;
}
