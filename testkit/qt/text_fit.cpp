/*
 * Measures the text of each visible control below a window and reports those that outgrow their
 * widget. The walk takes in nested children; NeededRoom gives each control's need, which is then
 * compared with its actual width and height. A needed height of zero means that only the width is
 * judged. Kinds of control that NeededRoom doesn't know yield nullopt and are passed over.
 */
#include "testkit/qt/text_fit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <cmath>

#include "shell/qt/controls.h"

namespace hexlift {

namespace {

// Rounding of fractional metrics at scaled screens; a text may touch its box's edge.
constexpr qreal kSlack = 0.5;

// The room a control's text needs, or nothing for a control without text.
std::optional<QSizeF> NeededRoom(const QWidget& control) {
    if (auto* text = dynamic_cast<const StaticText*>(&control)) return text->TextExtent();
    if (auto* box = qobject_cast<const QCheckBox*>(&control))
        return QSizeF(box->sizeHint().width(), 0);
    if (auto* button = qobject_cast<const QPushButton*>(&control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        int margins = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        // The ampersand marks the mnemonic and takes no room: "&Next" is measured as "Next".
        QString shown = QString(button->text()).remove(QLatin1Char('&'));
        return QSizeF(button->fontMetrics().horizontalAdvance(shown) + margins, 0);
    }
    if (auto* label = qobject_cast<const QLabel*>(&control)) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        // A label that wraps its words needs the height of its lines at its own width.
        if (!label->wordWrap()) return QSizeF(document.idealWidth(), 0);
        // Even with lines broken at this width, idealWidth exceeds it when a single word is too
        // long, so a wrapping label can fail on width too.
        document.setTextWidth(label->width());
        return QSizeF(document.idealWidth(), document.size().height());
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> TextsOutsideTheirBoxes(const QWidget& window) {
    std::vector<std::string> outside;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // Asks whether the control would show if window did, so a window not yet on screen can be
        // checked too.
        if (!control->isVisibleTo(&window)) continue;
        std::optional<QSizeF> needed = NeededRoom(*control);
        if (!needed) continue;
        // In a box 100 wide, a need of 100.5 passes and 100.6 is reported.
        bool wide = needed->width() > control->width() + kSlack;
        bool deep = needed->height() > control->height() + kSlack;
        if (!wide && !deep) continue;
        QString name = control->parentWidget()->objectName() + "/" + control->objectName();
        outside.push_back(QStringLiteral("%1: text %2 x %3 in a box of %4 x %5")
                              .arg(name)
                              .arg(std::ceil(needed->width()))
                              .arg(std::ceil(needed->height()))
                              .arg(control->width())
                              .arg(control->height())
                              .toStdString());
    }
    return outside;
}

}  // namespace hexlift
