#include "shell/qt/fonts.h"

#include "shell/dialog_units.h"

namespace hexlift {

namespace {
constexpr const char* kSansFamily = "Liberation Sans";
}

QFont PlatformFont(const FontSpec& requested) {
    QFont font(kSansFamily);
    font.setPixelSize(PointsToPixels(requested.points));
    if (requested.face == "Arial Bold")
        font.setWeight(QFont::Bold);
    else if (requested.face == "Arial Black")
        font.setWeight(QFont::Black);  // Liberation Sans has no black cut: its boldest is taken
    return font;
}

QFont DialogFont() {
    return PlatformFont({"MS Shell Dlg", 8});
}

}  // namespace hexlift
