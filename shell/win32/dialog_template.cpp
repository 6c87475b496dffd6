/*
 * Turns a page's control table into the binary dialog template that the dialog manager reads from
 * memory. BuildDialogTemplate writes the header with its menu, class, caption and font fields,
 * then PutControl appends one item per control in table order. Both write through a Writer, which
 * holds the result as a growing run of 16-bit words. The format carries no offsets: a field is
 * found by reading the ones before it, so the order of the writes is the format itself.
 */
#include "shell/win32/dialog_template.h"

#include <commctrl.h>

#include <cstring>
#include <string>

#include "shell/win32/text.h"

namespace hexlift {

namespace {

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kOrdinal = 0xFFFF;
constexpr WORD kDialogFontPoints = 8;
constexpr const wchar_t* kDialogFont = L"MS Shell Dlg";

class Writer {
  public:
    // T must be plain data of an even size, as the words are counted by division: both template
    // structs take 18 bytes, so 9 words.
    template <typename T>
    void Put(const T& value) {
        size_t at = words.size();
        words.resize(at + sizeof(T) / sizeof(WORD));
        std::memcpy(words.data() + at, &value, sizeof(T));
    }
    void Word(WORD value) { words.push_back(value); }
    void String(const std::wstring& text) {
        words.insert(words.end(), text.begin(), text.end());
        words.push_back(0);
    }
    // Counts from the first word: 25 words are padded to 26, 26 stay as they are.
    void AlignToDword() {
        if (words.size() % 2) words.push_back(0);
    }
    std::vector<WORD> words;
};

DWORD AlignStyle(Align align) {
    return align == Align::Center ? SS_CENTER : align == Align::Right ? SS_RIGHT : SS_LEFT;
}

void PutControl(Writer& out, const ControlTemplate& control) {
    out.AlignToDword();
    DWORD style = WS_CHILD | WS_VISIBLE;
    switch (control.kind) {
        case ControlKind::Text:
            style |= AlignStyle(control.align);
            break;
        case ControlKind::Picture:
            style |= SS_BITMAP | (control.sunkenEdge ? SS_SUNKEN : 0);
            break;
        case ControlKind::CheckBox:
            style |= BS_AUTOCHECKBOX | WS_TABSTOP;
            break;
        case ControlKind::ProgressBar:
            style |= PBS_SMOOTH | (control.sunkenEdge ? WS_BORDER : 0);
            break;
        case ControlKind::Link:
            style |= WS_TABSTOP;
            break;
    }
    DLGITEMTEMPLATE item{};
    item.style = style;
    item.x = short(control.x);
    item.y = short(control.y);
    item.cx = short(control.cx);
    item.cy = short(control.cy);
    item.id = WORD(control.id);
    out.Put(item);
    // The class field is either 0xFFFF and a predefined class's number, or a class name ending in
    // zero.
    switch (control.kind) {
        case ControlKind::CheckBox:
            out.Word(kOrdinal);
            out.Word(kButtonClass);
            break;
        case ControlKind::ProgressBar:
            out.String(PROGRESS_CLASSW);
            break;
        case ControlKind::Link:
            out.String(WC_LINK);
            break;
        default:
            out.Word(kOrdinal);
            out.Word(kStaticClass);
    }
    // A picture's title is a resource number: "bitmap136" becomes 0xFFFF, 136, and the static
    // control loads that bitmap itself.
    if (control.kind == ControlKind::Picture) {
        out.Word(kOrdinal);
        out.Word(PictureResourceId(control.text));
    } else {
        out.String(WideFromCp1252(control.text));
    }
    out.Word(0);  // no creation data
}

}  // namespace

WORD PictureResourceId(const std::string& name) {
    WORD id = 0;
    // Digits add up from left to right, 1, 13, 136; other characters are skipped wherever they
    // stand.
    for (char c : name)
        if (c >= '0' && c <= '9') id = WORD(id * 10 + (c - '0'));
    return id;
}

std::vector<WORD> BuildDialogTemplate(const DialogTemplate& dialog) {
    Writer out;
    DLGTEMPLATE header{};
    header.style = WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT | DS_3DLOOK;
    header.cdit = WORD(dialog.controls.size());
    header.cx = short(dialog.cx);
    header.cy = short(dialog.cy);
    out.Put(header);
    out.Word(0);  // no menu
    out.Word(0);  // the standard dialog class
    out.String(WideFromCp1252(dialog.caption));
    // DS_SETFONT announces this size and face; without the style they would be read as the first
    // item.
    out.Word(kDialogFontPoints);
    out.String(kDialogFont);
    for (const ControlTemplate& control : dialog.controls) PutControl(out, control);
    return out.words;
}

}  // namespace hexlift
