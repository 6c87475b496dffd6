// The connect page's plan in the Windows shell's font: a bootloader row with one tab where its
// neighbours have two.
#include <gtest/gtest.h>
#include <windows.h>

#include "shell/win32/dialog_template.h"
#include "shell/win32/tab_columns.h"
#include "testkit/win32/look_check.h"

namespace hexlift {
namespace {

constexpr const wchar_t* kPlan =
    L"Current bootloader version:\t\t1.1\nCurrent firmware version:\t\t1.2.0\n\n"
    L"Upgrade bootloader to version:\t1.2\nUpgrade firmware to version:\t\t1.3.0";

// A text in a page of its own, in the dialog font at the screen's scale.
class Plan {
  public:
    explicit Plan(const wchar_t* text) {
        parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1200, 700, nullptr,
                                 nullptr, nullptr, nullptr);
        const DialogTemplate page{
            1, "Plan", 317, 143, {{1053, ControlKind::Text, Align::Left, "", 7, 7, 300, 120}}};
        std::vector<WORD> words = BuildDialogTemplate(page);
        dialog = CreateDialogIndirectParamW(
            nullptr, reinterpret_cast<DLGTEMPLATE*>(words.data()), parent,
            [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
        EnableWindow(dialog, TRUE);
        ShowWindow(dialog, SW_SHOW);
        control = GetDlgItem(dialog, 1053);
        SetWindowTextW(control, text);
    }
    ~Plan() { DestroyWindow(parent); }
    HWND parent, dialog, control;
};

// The platform's tab stops give the bootloader's row its value a column early, and the check says
// so; drawn in columns, every value starts in one column, clear of its label.
TEST(TabColumns, TheCheckCatchesAValueOutOfItsColumnAndColumnsAlignIt) {
    Plan plan(kPlan);
    std::vector<std::string> faults = TextsRunningIntoTheirValues(plan.dialog);
    EXPECT_FALSE(faults.empty());
    for (const std::string& fault : faults)
        std::printf("with the platform's stops: %s\n", fault.c_str());
    DrawInColumns(plan.control);
    EXPECT_EQ(TextsRunningIntoTheirValues(plan.dialog), std::vector<std::string>{});
    std::vector<TabbedLine> lines = TabbedLines(plan.control);
    ASSERT_EQ(lines.size(), 4u);
    for (const TabbedLine& line : lines) EXPECT_EQ(line.valueX, lines.front().valueX);
}

// Where the platform's stops line the values up, the columns draw them where they were.
TEST(TabColumns, ValuesThatLineUpStayWhereThePlatformPutsThem) {
    Plan plan(L"Current bootloader version:\t\t1.1\nCurrent firmware version:\t\t1.2.0");
    std::vector<TabbedLine> platform = TabbedLines(plan.control);
    DrawInColumns(plan.control);
    std::vector<TabbedLine> columns = TabbedLines(plan.control);
    ASSERT_EQ(platform.size(), 2u);
    ASSERT_EQ(columns.size(), 2u);
    for (size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(columns[i].valueX, platform[i].valueX) << i;
}

}  // namespace
}  // namespace hexlift
