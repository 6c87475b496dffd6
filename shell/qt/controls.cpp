/*
 * Paints a dialog's texts, pictures and check boxes with Qt and steers the keyboard focus of its
 * links. Static texts and check boxes call their colour query on every paint; while enabled, they
 * pass its answer through LegibleOn against the window colour, and without an answer they keep the
 * palette's own. Painting and measuring a text share one layout routine, so the extent reported is
 * the extent drawn at the current size and font.
 */
#include "shell/qt/controls.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

#include "shell/qt/legible_colour.h"

namespace hexlift {

namespace {
constexpr qreal kTightestPitch = 0.85;  // of the font's line height
}  // namespace

namespace {
// The classes have no meta-object of their own, so the factory asks for them by type.
QAccessibleInterface* ControlAccessible(const QString&, QObject* object) {
    if (auto* text = dynamic_cast<StaticText*>(object))
        return new QAccessibleWidget(text, QAccessible::StaticText);
    if (auto* picture = dynamic_cast<StaticPicture*>(object))
        return new QAccessibleWidget(picture, QAccessible::Graphic);
    // Null leaves the object to Qt's other factories, so ordinary widgets keep their usual
    // accessibility.
    return nullptr;
}
}  // namespace

void InstallControlAccessibility() {
    // The initialiser of a local static runs once, so repeated calls install the factory a single
    // time; the comma supplies a value because installFactory returns none.
    static const bool installed = (QAccessible::installFactory(ControlAccessible), true);
    (void)installed;
}

Qt::Alignment ToQtAlignment(Align align) {
    return align == Align::Center  ? Qt::AlignHCenter
           : align == Align::Right ? Qt::AlignRight
                                   : Qt::AlignLeft;
}

QColor ToQColor(Colour colour) {
    // Red sits in the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

StaticText::StaticText(QWidget* parent, Align align, ColourQuery query)
    : QWidget(parent), alignment(ToQtAlignment(align)), colour(std::move(query)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StaticText::SetText(const QString& newText) {
    // An unchanged text returns early, which spares a repaint and a needless announcement.
    if (newText == text) return;
    text = newText;
    setAccessibleName(text);  // announced to screen readers as a change of the name
    update();
}

void StaticText::LayOut(QTextLayout& layout) const {
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WordWrap);
    // Tab stops every eight average characters, as static texts expand tabs.
    option.setTabStopDistance(8 * QFontMetricsF(font()).averageCharWidth());
    QString shown = text;
    // QTextLayout breaks lines at the Unicode line separator, not at a newline. The replacement
    // edits a copy, so the stored text still compares equal to the same text set again.
    layout.setText(shown.replace(QLatin1Char('\n'), QChar::LineSeparator));
    layout.setTextOption(option);
    // A text set in a larger font than its box was laid out for may need a line more than the
    // box holds: its lines then move closer together, rather than the last one being cut off.
    qreal lineHeight = QFontMetricsF(font()).height();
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
    // A single line has no pitch to tighten, and the division by lines - 1 below needs at least
    // two.
    if (lines < 2) return;
    // With three lines of height 16 in a box of 44, the last ends at 48, so the pitch becomes (44
    // - 16) / 2 = 14 and it ends at 44. In a box of 40 the pitch would be 12, but the floor of
    // 0.85 * 16 = 13.6 holds, and the foot is still cut off.
    QTextLine last = layout.lineAt(lines - 1);
    if (last.y() + last.height() > height())
        layOut(std::max(kTightestPitch * lineHeight, (height() - last.height()) / (lines - 1)));
}

QSizeF StaticText::TextExtent() const {
    QTextLayout layout(QString(), font(), this);  // metrics of the screen it is drawn on
    LayOut(layout);
    QSizeF extent;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        extent = extent.expandedTo(QSizeF(line.naturalTextWidth(), line.y() + line.height()));
    }
    return extent;
}

void StaticText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    std::optional<Colour> asked = colour();
    painter.setPen(asked && isEnabled()
                       ? LegibleOn(ToQColor(*asked), palette().color(QPalette::Window))
                       : palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                         QPalette::WindowText));
    QTextLayout layout(QString(), font(), this);  // metrics of the screen it is drawn on
    LayOut(layout);
    layout.draw(&painter, QPointF(0, 0));
}

StaticPicture::StaticPicture(QWidget* parent, const QString& resource, bool sunkenEdge,
                             const QString& description)
    : QWidget(parent),
      resource(resource),
      pixmap(QStringLiteral(":/hexlift/%1.png").arg(resource)),
      edge(sunkenEdge ? 1 : 0) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(description);
    resize(pixmap.width() + 2 * edge, pixmap.height() + 2 * edge);
}

void StaticPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (devicePixelRatioF() > 1 && !doubledLoaded) {
        doubled.load(QStringLiteral(":/hexlift/%1@2x.png").arg(resource));
        // Set even when loading fails, so a missing variant is looked for only once and the plain
        // picture is drawn from then on.
        doubledLoaded = true;
    }
    if (devicePixelRatioF() > 1 && !doubled.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The target keeps the plain picture's logical size, so the larger variant adds detail
        // without changing the layout.
        painter.drawPixmap(QRect(edge, edge, pixmap.width(), pixmap.height()), doubled);
    } else {
        painter.drawPixmap(edge, edge, pixmap);
    }
    if (!edge) return;
    QRect r = rect().adjusted(0, 0, -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

LinkLabel::LinkLabel(QWidget* parent, Align align) : QLabel(parent) {
    setTextFormat(Qt::RichText);
    setOpenExternalLinks(true);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setAlignment(ToQtAlignment(align) | Qt::AlignTop);
}

void LinkLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    bool backwards = event->reason() == Qt::BacktabFocusReason;
    // The qualified call reaches QLabel's own stepping through links, which selects one in the
    // direction of travel; an unqualified call would land in the override below and move the focus
    // away again.
    if (event->reason() == Qt::TabFocusReason || backwards) QLabel::focusNextPrevChild(!backwards);
}

bool LinkLabel::focusNextPrevChild(bool next) {
    // Skips QLabel's version, so Tab goes straight to the neighbouring widget.
    return QWidget::focusNextPrevChild(next);
}

CheckBox::CheckBox(QWidget* parent, ColourQuery query)
    : QCheckBox(parent), colour(std::move(query)) {}

void CheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the option's copy of the palette is changed; setting the widget's own during a paint
    // would trigger another update.
    if (std::optional<Colour> asked = colour(); asked && isEnabled())
        option.palette.setColor(QPalette::WindowText,
                                LegibleOn(ToQColor(*asked), palette().color(QPalette::Window)));
    painter.drawControl(QStyle::CE_CheckBox, option);
}

}  // namespace hexlift
