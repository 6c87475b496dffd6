#pragma once
// The gadget's place on the USB device controller: binding it is plugging the cable in, unbinding
// it pulling the cable out. The kernel of the same machine sees both as a real device coming and
// going (a disconnect, a new enumeration, a new hidraw node).
#include <string>

namespace hexlift::kernel_test {

class UdcBinding {
  public:
    // udcFile: the gadget's UDC attribute in configfs; controller: the name written into it.
    UdcBinding(std::string udcFile, std::string controller);
    // Both return false, with errno's text in error, when the kernel refused.
    bool Bind();
    bool Unbind();
    bool Bound() const { return bound; }
    const std::string& Error() const { return error; }

  private:
    bool WriteUdc(const std::string& value);

    std::string udcFile;
    std::string controller;
    bool bound = false;
    std::string error;
};

}  // namespace hexlift::kernel_test
