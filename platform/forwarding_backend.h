#pragma once
// A HID backend that stands in front of another and passes every call on: the base of the
// decorators that decide only what is found and opened (the stand-in guard, the lock against a
// second copy, the command line's choice of device). They override Enumerate and Open.
#include <memory>

#include "platform/hid_backend.h"

namespace hexlift {

class ForwardingBackend : public HidBackend {
  public:
    explicit ForwardingBackend(std::shared_ptr<HidBackend> inner) : inner(std::move(inner)) {}

    std::vector<HidInterface> Enumerate() override { return inner->Enumerate(); }
    HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) override {
        return inner->Open(path, handle);
    }
    void Close(std::unique_ptr<HidHandle> handle) override { inner->Close(std::move(handle)); }
    bool Write(HidHandle& handle, const uint8_t (&report)[65]) override {
        return inner->Write(handle, report);
    }
    int Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) override {
        return inner->Read(handle, data, timeoutMs);
    }
    void SetRemovalReceiver(std::function<void(const std::string& path)> receiver) override {
        inner->SetRemovalReceiver(std::move(receiver));
    }

  protected:
    const std::shared_ptr<HidBackend> inner;
};

}  // namespace hexlift
