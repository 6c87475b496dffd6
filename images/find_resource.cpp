/*
 * Scans the compiled-in table in order; the first entry matching both type and id wins, and no
 * match gives an empty view.
 */
#include "images/embedded_resources.h"
#include "images/hex_image.h"

namespace hexlift {

std::string_view FindEmbeddedResource(std::string_view type, uint32_t id) {
    for (size_t i = 0; i < kEmbeddedResourceCount; ++i) {
        const EmbeddedResource& resource = kEmbeddedResources[i];
        if (resource.type == type && resource.id == id) {
            return resource.bytes;
        }
    }
    return {};
}

}  // namespace hexlift
