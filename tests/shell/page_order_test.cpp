/*
 * Checks the order in which pages are shown, using pages that do little but count activations and
 * accept or refuse to show. Pages are added first; Activate then asks a page and makes it current
 * only if it agrees, and Following gives the next page left in the order.
 */
#include "shell/page_order.h"

#include <gtest/gtest.h>

namespace hexlift {
namespace {

class Page final : public WizardPage {
  public:
    explicit Page(bool shows = true) : shows(shows) {}
    const DialogTemplate& Template() const override { return layout; }
    bool OnSetActive() override {
        ++activations;
        return shows;
    }

    bool shows;
    int activations = 0;
    DialogTemplate layout{};
};

TEST(PageOrder, NextFollowsTheOrderLessTheRemovedPagesAndEndsAfterTheLast) {
    Page a, b, c;
    PageOrder order;
    for (Page* page : {&a, &b, &c}) order.Add(*page);
    EXPECT_EQ(order.First(), &a);
    EXPECT_EQ(order.Following(), nullptr);  // nothing on display yet
    ASSERT_TRUE(order.Activate(a));
    EXPECT_EQ(order.Remove(b), std::optional<size_t>(1));  // where the platform's list has it
    EXPECT_EQ(order.Following(), &c);
    ASSERT_TRUE(order.Activate(c));
    EXPECT_EQ(order.Following(), nullptr);
    order.End();
    EXPECT_EQ(order.Current(), nullptr);
}

TEST(PageOrder, ThePageOnDisplayAndAPageNotInTheOrderStay) {
    Page a, b, stranger;
    PageOrder order;
    order.Add(a);
    order.Add(b);
    ASSERT_TRUE(order.Activate(b));
    // Removal fails for the page on display just as for one that was not added, and the list keeps
    // both its pages.
    EXPECT_EQ(order.Remove(b), std::nullopt);
    EXPECT_EQ(order.Remove(stranger), std::nullopt);
    EXPECT_EQ(order.Pages(), (std::vector<WizardPage*>{&a, &b}));
}

TEST(PageOrder, APageThatRefusesToShowLeavesThePageOnDisplay) {
    Page shown, refusing(false);
    PageOrder order;
    order.Add(shown);
    order.Add(refusing);
    ASSERT_TRUE(order.Activate(shown));
    EXPECT_FALSE(order.Activate(refusing));
    // The page was asked once, so it was its own answer that kept it from display.
    EXPECT_EQ(refusing.activations, 1);
    EXPECT_EQ(order.Current(), &shown);
}

}  // namespace
}  // namespace hexlift
