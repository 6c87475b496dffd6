#pragma once
// Two texts that differ at most in the case of their letters: Windows' interface paths change
// case between its own calls, and its file paths and user names are compared without it.
#include <algorithm>
#include <cctype>
#include <string_view>

namespace hexlift {

inline bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace hexlift
