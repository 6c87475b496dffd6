#pragma once
// A page's window on Windows: the property page's dialog, created by the sheet from the page's
// template. It answers the page's calls with the standard controls, and hands the dialog's
// messages (clicks, control colours, the check box) to the page.
#include <windows.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "shell/page_order.h"
#include "shell/progress_state.h"
#include "shell/shell.h"

namespace hexlift {

class Win32PageWindow final : public PageWindow {
  public:
    // What a property page carries in its lParam: the page, the shell's flag that is false once
    // the wizard has ended (from then on no handler of the page runs), and the shell's page order,
    // which the sheet's activation of a page goes through.
    // Posted to the sheet by a page that waits for none of its own controls: the focus goes to the
    // button that leads on, once the page's button request has come.
    static constexpr UINT kFocusLeadingButton = WM_APP + 2;

    struct Binding {
        WizardPage* page;
        const std::atomic<bool>* running;
        PageOrder* order;
    };

    Win32PageWindow(HWND dialog, const Binding& binding);
    ~Win32PageWindow() override;
    Win32PageWindow(const Win32PageWindow&) = delete;
    Win32PageWindow& operator=(const Win32PageWindow&) = delete;

    // The property page's dialog procedure. Creates the window object on WM_INITDIALOG (whose
    // PROPSHEETPAGE carries a Binding in lParam) and deletes it with the dialog.
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    void SetText(int id, const std::string& text) override;
    std::string GetText(int id) override;
    void SetFont(int id, const FontSpec& font) override;
    void Show(int id, bool visible) override;
    void Enable(int id, bool enabled) override;
    bool IsChecked(int id) override;
    void SetRange(int id, int low, int high) override;
    void SetPos(int id, int pos) override;
    int GetPos(int id) override;
    void SetStep(int id, int step) override;
    void StepIt(int id) override;
    void Invalidate(int id) override;

  private:
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HWND Control(int id) const { return GetDlgItem(dialog, id); }
    HFONT Font(const FontSpec& font);
    void ApplyFonts();
    void ShowProgress(int id);

    HWND dialog;
    WizardPage& page;
    const std::atomic<bool>& running;
    PageOrder& order;
    std::map<int, std::string> texts;                    // as the page gave them, code page 1252
    std::map<int, FontSpec> controlFonts;                // the fonts the page set, by control
    std::map<std::pair<std::string, int>, HFONT> fonts;  // made at the window's DPI
    std::map<int, ProgressState> progress;
    std::vector<HBITMAP> pictures;  // the picture controls' bitmaps at the page's scale
};

}  // namespace hexlift
