#pragma once
// Where the welcome page's link leads: the guide that comes with the program, where the platform's
// package puts it. One definition per platform (help_link_*.cpp, chosen by the build).

namespace hexlift {

// The link control's markup, <a href="target">label</a>.
extern const char* const kHelpLinkMarkup;

}  // namespace hexlift
