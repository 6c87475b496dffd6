#include "shell/win32/fonts.h"

#include <string>

#include "shell/win32/text.h"

namespace hexlift {

HFONT CreatePlatformFont(const FontSpec& font, UINT dpi) {
    // "Arial Bold" names a weight of the Arial family, "Arial Black" a family of its own.
    std::string face = font.face;
    int weight = FW_NORMAL;
    if (face == "Arial Bold") {
        face = "Arial";
        weight = FW_BOLD;
    } else if (face == "Arial Black") {
        weight = FW_BLACK;
    }
    LOGFONTW logical{};
    logical.lfHeight = -MulDiv(font.points, int(dpi), 72);
    logical.lfWeight = weight;
    logical.lfCharSet = DEFAULT_CHARSET;
    logical.lfQuality = DEFAULT_QUALITY;
    std::wstring wide = WideFromCp1252(face);
    wide.copy(logical.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&logical);
}

}  // namespace hexlift
