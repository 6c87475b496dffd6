#pragma once
// A picture of a top-level window as a user sees it. Offscreen windows have no frame, so the
// classic title bar (icon, caption, close box) is drawn on.
#include <QImage>
#include <QWidget>

namespace hexlift {

QImage WindowWithTitleBar(QWidget& window);

}  // namespace hexlift
