#pragma once
// The table of texts compiled into the program; the build generates it from the .hex files.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hexlift {

struct EmbeddedResource {
    std::string_view type;
    uint32_t id;
    std::string_view bytes;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;

}  // namespace hexlift
