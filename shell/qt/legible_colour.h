#pragma once
// The pages ask for their texts in fixed colours (a red warning, a green success), chosen for a
// light grey dialog. The desktop's palette may be lighter or dark; a colour is drawn as asked when
// it stands out from the background enough to be read (WCAG AA: a contrast of 4.5:1), and
// otherwise darker or lighter in the same hue until it does.
#include <QColor>

namespace hexlift {

inline constexpr double kLegibleContrast = 4.5;

// WCAG's contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// wanted, or the nearest colour of its hue that reaches kLegibleContrast on background.
QColor LegibleOn(const QColor& wanted, const QColor& background);

}  // namespace hexlift
