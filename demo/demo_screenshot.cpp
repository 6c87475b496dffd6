#include "demo/demo_screenshot.h"

#include <QImage>
#include <QPainter>
#include <functional>

#include "frame/qt/screenshot.h"
#include "pages/control_ids.h"

namespace hexlift {

namespace {

constexpr uint32_t kSliceMs = 20;
constexpr int kGap = 16;
const QColor kDesktop(0x3A, 0x6E, 0xA5);

bool RunUntil(QtFrame& frame, const std::function<bool()>& done, uint32_t maxMs) {
    for (uint32_t waited = 0; !done(); waited += kSliceMs) {
        if (waited >= maxMs) return false;
        frame.ProcessEvents(kSliceMs);
    }
    return true;
}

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

bool SaveDemoScreenshot(QtFrame& frame, CHexliftSheet& sheet, DevicePanel& panel,
                        const std::string& path, DemoMoment moment) {
    frame.ProcessEvents(150);
    frame.PressNext();
    frame.ProcessEvents(150);
    frame.ClickControl(ids::information::kConfirmCheck);
    frame.ProcessEvents(150);
    frame.PressNext();
    frame.ProcessEvents(150);
    CProgramming& programming = sheet.programmingPage;
    bool there =
        RunUntil(
            frame,
            [&] { return sheet.connectPage.connectState == 1 && frame.Buttons().nextEnabled; },
            15000) &&
        frame.PressNext() &&
        RunUntil(
            frame,
            [&] {
                if (moment == DemoMoment::End)
                    return (programming.state == ProgrammingStep::Done ||
                            programming.state == ProgrammingStep::Failed) &&
                           frame.Buttons().nextEnabled;
                int32_t done = 0, total = 0;
                sheet.link.GetProgress(done, total);
                return programming.phase == ImageSlot::Bootloader &&
                       programming.state == ProgrammingStep::Programming && total > 0 &&
                       done * 5 >= total * 2;
            },
            moment == DemoMoment::End ? 180000 : 40000);
    if (!there) return false;
    if (moment == DemoMoment::End && programming.state != ProgrammingStep::Done) return false;
    frame.ProcessEvents(400);  // a progress tick
    panel.Refresh();
    return SideBySide(WindowWithTitleBar(*frame.Window()), WindowWithTitleBar(panel))
        .save(QString::fromStdString(path), "PNG");
}

}  // namespace hexlift
