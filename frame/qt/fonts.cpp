#include "frame/qt/fonts.h"

#include "frame/dialog_units.h"

namespace hexlift {

namespace {
constexpr const char* kSansFamily = "Liberation Sans";
}

QFont PlatformFont(const FontSpec& spec) {
    QFont font(kSansFamily);
    font.setPixelSize(PointsToPixels(spec.points));
    if (spec.face == "Arial Bold")
        font.setWeight(QFont::Bold);
    else if (spec.face == "Arial Black")
        font.setWeight(QFont::Black);  // Liberation Sans has no black cut: its boldest is taken
    return font;
}

QFont DialogFont() {
    return PlatformFont({"MS Shell Dlg", 8});
}

}  // namespace hexlift
