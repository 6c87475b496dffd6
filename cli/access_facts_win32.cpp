#include "cli/access_hint.h"

namespace hexlift {

// Windows gives a HID device to every user; a refusal there is not a matter of rules or groups.
AccessFacts GatherAccessFacts() {
    return AccessFacts{};
}

}  // namespace hexlift
