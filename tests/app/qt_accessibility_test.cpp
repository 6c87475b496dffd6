// What a screen reader finds on each page: the accessibility tree that Qt hands to AT-SPI. A
// change of a text is announced as a change of the accessible name of its control; Qt's offscreen
// platform has no accessibility bridge to carry the event, so the tests follow the name itself.
#include <gmock/gmock.h>

#include <QAccessible>
#include <ostream>
#include <vector>

#include "pages/control_ids.h"
#include "qt_upgrade_fixture.h"

namespace hexlift {
namespace {

struct Node {
    QAccessible::Role role;
    std::string name;
    bool operator==(const Node&) const = default;
};

void PrintTo(const Node& node, std::ostream* out) {
    *out << "{role " << node.role << ", \"" << node.name << "\"}";
}

std::string Name(QAccessibleInterface* item) {
    return item->text(QAccessible::Name).toStdString();
}

// What a user can reach: the visible items under the window, depth first.
void Walk(QAccessibleInterface* parent, std::vector<Node>& nodes) {
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface* child = parent->child(i);
        if (!child || child->state().invisible) continue;
        nodes.push_back({child->role(), Name(child)});
        Walk(child, nodes);
    }
}

class AccessibilityTest : public QtUpgradeTest {
  protected:
    QAccessibleInterface* Window() { return QAccessible::queryAccessibleInterface(shell.Window()); }
    // The tree of the page on display, after checking what every page has: the dialog named by
    // the page's caption, and no control without a name or with a mnemonic's ampersand in it.
    std::vector<Node> Tree(const std::string& caption) {
        EXPECT_EQ(Window()->role(), QAccessible::Dialog);
        EXPECT_EQ(Name(Window()), caption);
        std::vector<Node> nodes;
        Walk(Window(), nodes);
        for (const Node& node : nodes) {
            if (node.role == QAccessible::Client || node.role == QAccessible::Border ||
                node.role == QAccessible::ProgressBar)
                continue;
            EXPECT_FALSE(node.name.empty()) << "role " << node.role;
            EXPECT_EQ(node.name.find('&'), std::string::npos) << node.name;
        }
        return nodes;
    }
    // The value of the page's visible progress bar as a screen reader reads it.
    std::pair<int, int> ProgressValue() {
        std::vector<QAccessibleInterface*> open{Window()};
        while (!open.empty()) {
            QAccessibleInterface* item = open.back();
            open.pop_back();
            if (item->role() == QAccessible::ProgressBar && !item->state().invisible)
                return {item->valueInterface()->currentValue().toInt(),
                        item->valueInterface()->maximumValue().toInt()};
            for (int i = 0; i < item->childCount(); ++i) open.push_back(item->child(i));
        }
        return {-1, -1};
    }
    bool Next() {
        user.Wait(50);
        return user.PressNext() && (user.Wait(100), true);
    }
};

using testing::Contains;
using testing::IsSupersetOf;
using testing::Not;

constexpr int kConnect = 108, kConnectStatus = ids::connect::kStatusLabel;

const Node kBack{QAccessible::Button, "< Back"};
const Node kNext{QAccessible::Button, "Next >"};
const Node kFinish{QAccessible::Button, "Finish"};
const Node kCancel{QAccessible::Button, "Cancel"};

TEST_F(AccessibilityTest, EveryPageOfAFirmwareUpgrade) {
    Prepare(StartingState::OlderFirmware);
    Start();
    std::vector<Node> welcome = Tree("R-482-6 Firmware Upgrader");
    EXPECT_THAT(
        welcome,
        IsSupersetOf({Node{QAccessible::StaticText, "Firmware Upgrader for Quenzel R-482-6"},
                      Node{QAccessible::Graphic,
                           "Front panel of the R-482-6; the SHIFT key is at the bottom "
                           "right"},
                      Node{QAccessible::StaticText, "V1.1 (FW: 1.4_161207, BTL: 1.2)"},
                      Node{QAccessible::StaticText, "Hexlift README"}, kBack, kNext, kCancel}));
    EXPECT_THAT(welcome, Not(Contains(kFinish)));

    ASSERT_TRUE(Next());
    EXPECT_THAT(
        Tree("R-482-6 Firmware Upgrader - Information"),
        IsSupersetOf({Node{QAccessible::CheckBox, "Ok,  I understand this. Let us proceed!"},
                      Node{QAccessible::StaticText,
                           "Please do NOT power-off your R-482-6 during the upgrade!\nYou "
                           "will be informed when the update is finished.\n\nTo exit the "
                           "bootloader mode after the upgrade simply power-off and "
                           "power-on your R-482-6."}}));
    ASSERT_TRUE(user.ClickControl(ids::information::kConfirmCheck));

    // Connect: the status line is one item whose name follows the status.
    device.Unplug();
    ASSERT_TRUE(Next());
    user.Wait(600);
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(
        Control(ids::connect::kDialog, ids::connect::kStatusLabel));
    EXPECT_EQ(Name(status), "Connecting the R-482-6");
    EXPECT_THAT(Tree("R-482-6 Firmware Upgrader - Connect"),
                Contains(Node{QAccessible::StaticText, "Connecting the R-482-6"}));
    EXPECT_EQ(ProgressValue().second, 10);
    device.Plug();
    ASSERT_TRUE(RunUntil([&] { return user.Buttons().nextEnabled; }));
    const std::string connected = "Perfect! Your R-482-6 is now successfully connected.";
    EXPECT_EQ(Name(status), connected);
    EXPECT_THAT(Tree("R-482-6 Firmware Upgrader - Connect"),
                Contains(Node{QAccessible::StaticText, connected}));

    ASSERT_TRUE(Next());
    ASSERT_TRUE(RunUntil([&] { return user.Buttons().nextEnabled; }));
    EXPECT_THAT(Tree("R-482-6 Firmware Upgrader - Programming"),
                IsSupersetOf({Node{QAccessible::StaticText, "1 of 1 (Firmware): Done"},
                              Node{QAccessible::StaticText, "Verifying:"},
                              Node{QAccessible::StaticText, "OK"}}));
    EXPECT_EQ(ProgressValue(), std::make_pair(1, 1));

    ASSERT_TRUE(Next());
    std::vector<Node> finish = Tree("R-482-6 Firmware Upgrader - Finished");
    EXPECT_THAT(finish, IsSupersetOf({Node{QAccessible::StaticText,
                                           "Congratulations!\nThe upgrade was successful."},
                                      kFinish, kCancel}));
    EXPECT_THAT(finish, Not(Contains(kNext)));
}

}  // namespace
}  // namespace hexlift
