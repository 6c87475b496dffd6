#pragma once
// The wizard's pages in the order Next takes them, and the page on display. Every shell keeps its
// pages in one of these, so that the order, what taking a page out means and when a page counts
// as shown are the same on each platform; a shell adds only how a page comes onto its screen.
#include <cstddef>
#include <optional>
#include <vector>

#include "shell/shell.h"

namespace hexlift {

class PageOrder {
  public:
    void Add(WizardPage& page) { pages.push_back(&page); }
    // Takes page out of the order unless it is the page on display, which stays. The position it
    // had, for a platform that numbers its pages; none when it stays or was not in the order.
    std::optional<size_t> Remove(const WizardPage& page);

    const std::vector<WizardPage*>& Pages() const { return pages; }
    WizardPage* First() const { return pages.empty() ? nullptr : pages.front(); }
    // The page Next leads to from the page on display; none after the last.
    WizardPage* Following() const;
    WizardPage* Current() const { return current; }

    // The page is about to be shown, its window made: its OnSetActive decides, and a page that
    // lets itself be shown is the page on display from now on.
    bool Activate(WizardPage& page);
    // The wizard has ended: no page is on display.
    void End() { current = nullptr; }

  private:
    std::vector<WizardPage*> pages;
    WizardPage* current = nullptr;
};

}  // namespace hexlift
