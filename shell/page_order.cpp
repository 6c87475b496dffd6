/*
 * Looks pages up by address in a list of pointers it does not own.
 */
#include "shell/page_order.h"

#include <algorithm>

namespace hexlift {

std::optional<size_t> PageOrder::Remove(const WizardPage& page) {
    auto it = std::find(pages.begin(), pages.end(), &page);
    if (it == pages.end() || &page == current) return std::nullopt;
    const auto position = size_t(it - pages.begin());
    pages.erase(it);
    return position;
}

WizardPage* PageOrder::Following() const {
    // Before the first activation current is null, matches no entry, and the answer is null, not
    // the first page.
    auto it = std::find(pages.begin(), pages.end(), current);
    if (it == pages.end() || std::next(it) == pages.end()) return nullptr;
    return *std::next(it);
}

bool PageOrder::Activate(WizardPage& page) {
    if (!page.OnSetActive()) return false;
    current = &page;
    return true;
}

}  // namespace hexlift
