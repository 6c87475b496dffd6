#pragma once
// The stand-in guard's notice on the wizard's window, where the person running it sees it from
// the start.
#include <string>

#include "shell/shell.h"
#include "upgrade/standin_guard.h"

namespace hexlift {

inline StandinGuard::Notice NoticeOn(WizardShell& shell) {
    return [&shell](const std::string& mark, const std::string& text) {
        shell.ShowNotice(mark, text);
    };
}

}  // namespace hexlift
