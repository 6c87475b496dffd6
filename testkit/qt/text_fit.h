#pragma once
// Whether every text of a window fits the box it is drawn in, at the scale the window is shown
// with: font metrics change with the scale, the boxes only grow in proportion.
#include <QWidget>
#include <string>
#include <vector>

namespace hexlift {

// One line per visible control whose text is wider than its box (or, for the wrapping statics,
// runs past its foot), naming the control and both sizes. Empty when everything fits.
std::vector<std::string> TextsOutsideTheirBoxes(const QWidget& window);

}  // namespace hexlift
