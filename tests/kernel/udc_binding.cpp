/*
 * Plugs a USB gadget into its device controller and pulls it out again by writing the configfs UDC
 * attribute: the controller's name binds, a bare newline unbinds. Both directions share one write
 * helper, which leaves the reason in error when it fails, and bound changes only after a write
 * that succeeded.
 */
#include "tests/kernel/udc_binding.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hexlift::kernel_test {

UdcBinding::UdcBinding(std::string udcFile, std::string controller)
    : udcFile(std::move(udcFile)), controller(std::move(controller)) {}

bool UdcBinding::Bind() {
    if (!WriteUdc(controller + "\n")) return false;
    bound = true;
    return true;
}

bool UdcBinding::Unbind() {
    if (!WriteUdc("\n")) return false;
    bound = false;
    return true;
}

// One write(2) of the whole value: configfs takes an attribute's value from a single write.
bool UdcBinding::WriteUdc(const std::string& value) {
    const int fd = open(udcFile.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        error = udcFile + ": " + std::strerror(errno);
        return false;
    }
    const ssize_t written = write(fd, value.data(), value.size());
    // Kept before close, which may overwrite errno.
    const int writeErrno = errno;
    close(fd);
    if (written != static_cast<ssize_t>(value.size())) {
        error = udcFile + ": " + std::strerror(writeErrno);
        return false;
    }
    return true;
}

}  // namespace hexlift::kernel_test
