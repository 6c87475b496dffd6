#include <sys/utsname.h>

#include <fstream>

#include "report/system_description.h"

namespace hexlift {

namespace {

// PRETTY_NAME of os-release, its quotes removed; empty without one.
std::string Distribution() {
    std::ifstream release("/etc/os-release");
    std::string line;
    while (std::getline(release, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        std::string name = line.substr(12);
        if (name.size() >= 2 && (name.front() == '"' || name.front() == '\''))
            name = name.substr(1, name.size() - 2);
        return name;
    }
    return {};
}

}  // namespace

std::string OperatingSystem() {
    // uname's nodename is the computer's name: it stays out.
    utsname names{};
    std::string text = ::uname(&names) == 0
                           ? std::string(names.sysname) + " " + names.release + " " + names.machine
                           : std::string("unknown");
    const std::string distribution = Distribution();
    if (!distribution.empty()) text += ", " + distribution;
    return text;
}

}  // namespace hexlift
