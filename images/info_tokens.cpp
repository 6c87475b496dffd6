// The keyword tokens of an info text, the images' own as well as the one a device reports.
#include <array>
#include <string>
#include <string_view>

#include "images/hex_image.h"

namespace hexlift {

namespace {

// A byte test rather than find_first_of: an image without an info text gives one token of the
// erased flash's 0xFF bytes, megabytes long.
bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

void ApplyInfoTokens(std::string_view text, std::string& version, std::string& system,
                     std::string& manufacturer) {
    const std::array<std::pair<std::string_view, std::string*>, 3> keywords{{
        {"Version=", &version},
        {"System=", &system},
        {"Manufacturer=", &manufacturer},
    }};
    size_t end = 0;
    while (end < text.size()) {
        size_t begin = end;
        while (begin < text.size() && IsWhiteSpace(text[begin])) ++begin;
        end = begin;
        while (end < text.size() && !IsWhiteSpace(text[end])) ++end;
        const std::string_view token = text.substr(begin, end - begin);
        for (const auto& [keyword, field] : keywords) {
            if (token.starts_with(keyword)) {
                field->assign(token.substr(keyword.size()));
                break;
            }
        }
    }
}

}  // namespace hexlift
