/*
 * Composes a picture of a window with a drawn frame, and offers a dark palette for the
 * application. WindowWithTitleBar grabs the window, paints outline, header, title, icon and close
 * button around it, and places the grab last. Its colours are mixed from the window's own palette,
 * so the frame follows whichever palette is set.
 */
#include "testkit/qt/screenshot.h"

#include <QApplication>
#include <QPainter>

namespace hexlift {

namespace {
// Both sizes are in device-independent pixels; the image's pixel ratio scales them.
constexpr int kTitleHeight = 30;
constexpr int kCloseSize = 20;

// A shade between two colours: part 0 is a, 1 is b.
QColor Mix(const QColor& a, const QColor& b, qreal part) {
    // Each channel moves linearly: from white to black, part 0.35 gives 0.65. Alpha is not carried
    // over, so the result is opaque.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * part,
                            a.greenF() + (b.greenF() - a.greenF()) * part,
                            a.blueF() + (b.blueF() - a.blueF()) * part);
}
}  // namespace

QImage WindowWithTitleBar(QWidget& window) {
    // Drawn in the window's pixels, at the scale of the screen it is on.
    QPixmap client = window.grab();
    qreal scale = client.devicePixelRatio();
    QSize clientSize = client.deviceIndependentSize().toSize();
    // One pixel of outline on each side: a 400 x 300 window gives 402 x 332, which at scale 1.5 is
    // an image of 603 x 498 pixels.
    int width = clientSize.width() + 2;
    int height = clientSize.height() + kTitleHeight + 2;
    QImage image(QSize(width, height) * scale, QImage::Format_RGB32);
    // Set before the painter is created, so that all drawing below uses device-independent
    // coordinates.
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    const QPalette palette = window.palette();
    const QColor face = palette.color(QPalette::Window);
    const QColor ink = palette.color(QPalette::WindowText);
    // A thin outline, and a header a shade off the window's face, as desktops draw them.
    painter.fillRect(QRect(0, 0, width, height), Mix(face, ink, 0.35));
    QRect title(1, 1, width - 2, kTitleHeight);
    painter.fillRect(title, Mix(face, ink, 0.07));

    QFont font = QApplication::font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    // 36 pixels are kept free on both sides, enough for the icon and the close button; equal
    // margins keep the title centred.
    painter.drawText(title.adjusted(kCloseSize + 16, 0, -kCloseSize - 16, 0), Qt::AlignCenter,
                     window.windowTitle());
    QApplication::windowIcon().paint(&painter, title.x() + 8, title.y() + 7, 16, 16);

    // The close button: a cross on a round shade, at the header's end.
    QRectF close(title.right() - kCloseSize - 6, title.y() + (kTitleHeight - kCloseSize) / 2.0,
                 kCloseSize, kCloseSize);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Mix(face, ink, 0.15));
    painter.drawEllipse(close);
    painter.setPen(QPen(ink, 1.5));
    // 20 * 0.34 is 6.8, so the cross runs from 6.8 to 13.2 within the circle.
    const qreal inset = kCloseSize * 0.34;
    painter.drawLine(close.topLeft() + QPointF(inset, inset),
                     close.bottomRight() - QPointF(inset, inset));
    painter.drawLine(close.topRight() + QPointF(-inset, inset),
                     close.bottomLeft() + QPointF(inset, -inset));
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.drawPixmap(1, 1 + kTitleHeight, client);
    return image;
}

void UseDarkPalette() {
    const QColor window(0x35, 0x35, 0x35), base(0x2A, 0x2A, 0x2A), text(0xEE, 0xEE, 0xEE);
    // The arguments are, in order, window text, button, light, dark, mid, text, bright text, base
    // and window.
    QPalette palette(text, window, QColor(0x4A, 0x4A, 0x4A), QColor(0x20, 0x20, 0x20),
                     QColor(0x2C, 0x2C, 0x2C), text, Qt::white, base, window);
    palette.setColor(QPalette::Shadow, QColor(0x14, 0x14, 0x14));
    palette.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x7A, 0xB7, 0xFF));
    // Comes after the constructor, which gives all colour groups the same values; only disabled
    // text turns grey.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(palette);
}

}  // namespace hexlift
