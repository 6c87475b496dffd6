/*
 * Plays a user through the wizard with a QtUser, waits until the run reaches the wanted moment,
 * then saves the wizard and the device panel as one PNG. The wizard's state is read from the
 * sheet's session and link, while each step forward goes through its controls. A wait that times
 * out or a run that fails ends in false, with no file written.
 */
#include "demo/demo_screenshot.h"

#include <QImage>
#include <QPainter>

#include "pages/control_ids.h"
#include "testkit/qt/qt_user.h"
#include "testkit/qt/screenshot.h"

namespace hexlift {

namespace {

constexpr int kGap = 16;
const QColor kDesktop(0x3A, 0x6E, 0xA5);

// Both pictures are aligned at the top, with a gap around and between them: 500x400 beside 300x600
// gives 848x632.
QImage SideBySide(const QImage& left, const QImage& right) {
    QImage image(kGap * 3 + left.width() + right.width(),
                 kGap * 2 + std::max(left.height(), right.height()), QImage::Format_RGB32);
    image.fill(kDesktop);
    QPainter painter(&image);
    painter.drawImage(kGap, kGap, left);
    painter.drawImage(kGap * 2 + left.width(), kGap, right);
    return image;
}

}  // namespace

bool SaveDemoScreenshot(QtShell& shell, CHexliftSheet& sheet, DevicePanel& panel,
                        const std::string& path, DemoMoment moment) {
    QtUser user(shell);
    user.Wait(150);
    user.PressNext();
    user.Wait(150);
    user.ClickControl(ids::information::kConfirmCheck);
    user.Wait(150);
    user.PressNext();
    user.Wait(150);
    const UpgradeSession& session = sheet.session;
    bool there = user.WaitUntil(
                     [&] {
                         return sheet.session.searchState() == SearchState::Connected &&
                                user.Buttons().nextEnabled;
                     },
                     15000) &&
                 user.PressNext() &&
                 user.WaitUntil(
                     [&] {
                         // A failed run ends the wait too, so that it does not last the full 180
                         // s; the check after the wait turns it down.
                         if (moment == DemoMoment::End)
                             return (session.state() == ProgrammingStep::Done ||
                                     session.state() == ProgrammingStep::Failed) &&
                                    user.Buttons().nextEnabled;
                         int32_t done = 0, total = 0;
                         sheet.link.GetProgress(done, total);
                         // At least two fifths of the bootloader's programming: with a total of
                         // 1000, from 400 on. Without total > 0, 0 of 0 would pass.
                         return session.phase() == ImageSlot::Bootloader &&
                                session.state() == ProgrammingStep::Programming && total > 0 &&
                                done * 5 >= total * 2;
                     },
                     moment == DemoMoment::End ? 180000 : 40000);
    if (!there) return false;
    if (moment == DemoMoment::End && session.state() != ProgrammingStep::Done) return false;
    user.Wait(400);  // a progress tick
    // The panel's own timer may have left its labels up to a tick old.
    panel.Refresh();
    return SideBySide(WindowWithTitleBar(*shell.Window()), WindowWithTitleBar(panel))
        .save(QString::fromStdString(path), "PNG");
}

}  // namespace hexlift
