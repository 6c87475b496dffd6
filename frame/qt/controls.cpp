/*
 * Draws texts, pictures and check boxes by hand or through the widget style. Text and check box
 * call their colour query during each paint, so a changed colour appears at the next repaint and
 * nothing has to be pushed to the control. A disabled control ignores that colour and keeps the
 * palette's disabled look.
 */
#include "frame/qt/controls.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace hexlift {

namespace {
constexpr qreal kTightestPitch = 0.85;  // of the font's line height
}  // namespace

QColor ToQColor(Colour colour) {
    // Red sits in the lowest byte: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

StaticText::StaticText(QWidget* parent, Align align, ColourQuery query)
    : QWidget(parent), colour(std::move(query)) {
    alignment = align == Align::Center  ? Qt::AlignHCenter
                : align == Align::Right ? Qt::AlignRight
                                        : Qt::AlignLeft;
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StaticText::SetText(const QString& newText) {
    text = newText;
    // Layout is done in paintEvent, so a repaint is all that new text needs.
    update();
}

void StaticText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    std::optional<Colour> asked = colour();
    painter.setPen(asked && isEnabled()
                       ? ToQColor(*asked)
                       : palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                         QPalette::WindowText));
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WordWrap);
    // Tab stops every eight average characters, as static texts expand tabs.
    option.setTabStopDistance(8 * QFontMetricsF(font()).averageCharWidth());
    QString shown = text;
    // QTextLayout handles a single paragraph and breaks lines at the separator character, not at a
    // newline.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font(), this);
    layout.setTextOption(option);
    // A text set in a larger font than its box was laid out for may need a line more than the
    // box holds: its lines then move closer together, rather than the last one being cut off.
    qreal lineHeight = QFontMetricsF(font()).height();
    // Lays the text out from the start and returns its line count. The pitch moves lines but does
    // not affect where they wrap, so the count from the first pass still holds for a second one.
    auto layOut = [&](qreal pitch) {
        int count = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width());
            line.setPosition(QPointF(0, count++ * pitch));
        }
        layout.endLayout();
        return count;
    };
    int lines = layOut(lineHeight);
    // Spreads the lines so that the last one ends at the bottom edge. With a line height of 20,
    // three lines need 60; in a box of 56 the pitch becomes (56 - 20) / 2 = 18 and the last line
    // spans 36 to 56. In a box of 50 the result would be 15, so the floor of 17 applies and the
    // text still runs over by 4. Requiring more than one line also avoids a division by zero.
    if (lines > 1 && lines * lineHeight > height())
        layOut(std::max(kTightestPitch * lineHeight, (height() - lineHeight) / (lines - 1)));
    layout.draw(&painter, QPointF(0, 0));
}

StaticPicture::StaticPicture(QWidget* parent, const QPixmap& image, bool sunkenEdge)
    : QWidget(parent), pixmap(image), edge(sunkenEdge ? 1 : 0) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The edge adds a pixel on every side: a 100 by 40 picture makes a 102 by 42 widget.
    resize(pixmap.width() + 2 * edge, pixmap.height() + 2 * edge);
}

void StaticPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(edge, edge, pixmap);
    if (!edge) return;
    QRect r = rect().adjusted(0, 0, -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

CheckBox::CheckBox(QWidget* parent, ColourQuery query)
    : QCheckBox(parent), colour(std::move(query)) {}

void CheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only this paint's option is recoloured; changing the widget's own palette here would ask for
    // another repaint.
    if (std::optional<Colour> asked = colour(); asked && isEnabled())
        option.palette.setColor(QPalette::WindowText, ToQColor(*asked));
    painter.drawControl(QStyle::CE_CheckBox, option);
}

}  // namespace hexlift
