/*
 * Asks a yes or no question; anything but y, Y, yes or Yes, including end of input, is a no.
 */
#include "cli/console.h"

namespace hexlift {

bool AskYes(Console& console, std::ostream& ask, const std::string& question) {
    ask << question << " [y/N] " << std::flush;
    const std::optional<std::string> answer = console.readLine();
    if (!answer) ask << "\n" << std::flush;
    return answer && (*answer == "y" || *answer == "Y" || *answer == "yes" || *answer == "Yes");
}

}  // namespace hexlift
