#pragma once
// A page's dialog template in the platform's own binary form, built in memory from the table the
// page gives (the same table the other shells lay out), so that each layout is written once.
#include <windows.h>

#include <vector>

#include "shell/shell.h"

namespace hexlift {

// Static texts, the picture, the check box, the progress bar and the link as the platform's
// standard controls; the dialog font is "MS Shell Dlg" 8 pt, the caption the page's title.
// The words are DWORD-aligned from the first; pass data() as the page's template.
std::vector<WORD> BuildDialogTemplate(const DialogTemplate& dialog);

// A picture control's bitmap: "bitmap136" is resource 136; 0 when the name holds no number.
WORD PictureResourceId(const std::string& name);

}  // namespace hexlift
