#include "shell/qt/legible_colour.h"

#include <algorithm>
#include <cmath>

namespace hexlift {

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
           0.0722 * Linear(colour.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double first = Luminance(a), second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor LegibleOn(const QColor& wanted, const QColor& background) {
    if (ContrastRatio(wanted, background) >= kLegibleContrast) return wanted;
    // Towards black on a light background, towards white on a dark one, in the colour's own hue and
    // saturation; lightness is walked in small steps, so the first that reads is the nearest.
    const bool darken = Luminance(background) > 0.18;
    const QColor hsl = wanted.toHsl();
    for (int lightness = hsl.lightness(); lightness >= 0 && lightness <= 255;
         lightness += darken ? -1 : 1) {
        QColor candidate = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness);
        if (ContrastRatio(candidate, background) >= kLegibleContrast) return candidate;
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace hexlift
