/*
 * Grabs the window's client area and paints it into a larger image, with a raised border and a
 * gradient title bar around it. Layout is in device-independent pixels throughout; only the
 * image's own size is multiplied by the scale, and the painter maps between the two. The client
 * picture goes on last, below the title bar.
 */
#include "frame/qt/screenshot.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

#include "frame/qt/fonts.h"

namespace hexlift {

namespace {
constexpr int kBorder = 3;
constexpr int kTitleHeight = 22;
}  // namespace

QImage WindowWithTitleBar(QWidget& window) {
    // Drawn in the window's pixels, at the scale of the screen it is on.
    QPixmap client = window.grab();
    // At scale 2 a 400 x 300 client arrives as an 800 x 600 pixmap. The layout counts it as 400 x
    // 300, so the image is 406 x 331 units, or 812 x 662 pixels.
    qreal scale = client.devicePixelRatio();
    QSize clientSize = client.deviceIndependentSize().toSize();
    int width = clientSize.width() + 2 * kBorder;
    // Three borders: above the title bar, between it and the client, and below the client.
    int height = clientSize.height() + kTitleHeight + 3 * kBorder;
    QImage image(QSize(width, height) * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    QPalette palette = window.palette();
    painter.fillRect(QRect(0, 0, width, height), palette.color(QPalette::Window));
    // Raised outer edge.
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(0, 0, width - 1, 0);
    painter.drawLine(0, 0, 0, height - 1);
    painter.setPen(palette.color(QPalette::Shadow));
    painter.drawLine(width - 1, 0, width - 1, height - 1);
    painter.drawLine(0, height - 1, width - 1, height - 1);

    QRect title(kBorder, kBorder, width - 2 * kBorder, kTitleHeight);
    QLinearGradient gradient(title.topLeft(), title.topRight());
    gradient.setColorAt(0, QColor(0x0A, 0x24, 0x6A));
    gradient.setColorAt(1, QColor(0xA6, 0xCA, 0xF0));
    painter.fillRect(title, gradient);
    QApplication::windowIcon().paint(&painter, title.x() + 3, title.y() + 3, 16, 16);
    QFont font = PlatformFont({"Arial Bold", 9});
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(title.adjusted(24, 0, -30, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     window.windowTitle());
    // Close box.
    QRect close(title.right() - 19, title.y() + 3, 16, 15);
    painter.fillRect(close, palette.color(QPalette::Button));
    painter.setPen(palette.color(QPalette::Shadow));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height, hence the shrinking.
    painter.drawRect(close.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::black, 1.6));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawLine(close.topLeft() + QPointF(4.5, 4), close.bottomRight() - QPointF(4.5, 4));
    painter.drawLine(QPointF(close.right() - 4.5, close.top() + 4),
                     QPointF(close.left() + 4.5, close.bottom() - 4));
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.drawPixmap(kBorder, kBorder * 2 + kTitleHeight, client);
    return image;
}

}  // namespace hexlift
