// The whole wizard against a device that the fuzzer plays: which versions and info text it
// reports, and for every frame the host sends, how it answers (properly, late, twice, not at
// all, with any frame or bytes) or whether it goes away for a while, on the deterministic
// scheduler. A run that claims more than the device told it, that does not end within the bounds
// of the product's timers, or whose finish page starts the device when it should not (or not
// when it should) aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "link/bootloader_link.h"
#include "link/frame_codec.h"
#include "link/message_frame.h"
#include "tests/campaign/run_driver.h"

namespace hexlift {
namespace {

class Input {
  public:
    Input(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool Empty() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }

  private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

const char* const kInfoTexts[] = {
    "System=R482 Version=1.4_161207 Manufacturer=Quenzel",
    "System=R482 Version=1.3_150320 Manufacturer=Quenzel",
    "System=Bootloader_Agent Version=100.1 Manufacturer=Quenzel",
    "",
};
const uint8_t kVersions[][2] = {{1, 2}, {1, 1}, {100, 1}, {0, 5}, {99, 1}, {1, 0}};

// The device side. Runs on the worker's timeline (Write, Read) and the user-interface thread
// (Enumerate, Open, Close); one mutex keeps its state.
class FuzzDevice final : public HidBackend {
  public:
    explicit FuzzDevice(Input& input) : input(input) {
        const uint8_t* chosen = kVersions[input.Byte() % std::size(kVersions)];
        version[0] = chosen[0];
        version[1] = chosen[1];
        info = kInfoTexts[input.Byte() % std::size(kInfoTexts)];
    }

    Clock* clock = nullptr;  // the rig's, set once the rig exists

    std::vector<HidInterface> Enumerate() override {
        std::lock_guard lock(mutex);
        if (!Present()) return {};
        return {HidInterface{Path(), kBootloaderVendorId, kBootloaderProductId}};
    }
    HidOpenResult Open(const std::string& path, std::unique_ptr<HidHandle>& handle) override {
        std::lock_guard lock(mutex);
        if (!Present() || path != Path()) return HidOpenResult::NotFound;
        decoder = FrameDecoder{};
        handle = std::make_unique<Opened>(instance);
        return HidOpenResult::Opened;
    }
    void Close(std::unique_ptr<HidHandle>) override {}
    bool Write(HidHandle& handle, const uint8_t (&report)[65]) override {
        std::lock_guard lock(mutex);
        if (!Usable(handle)) return false;
        decoder.DecodeBytes(report + 1, 64);
        if (decoder.rxComplete) {
            decoder.rxComplete = false;
            React(std::vector<uint8_t>(decoder.rxFrame, decoder.rxFrame + decoder.rxLength - 2));
        }
        return true;
    }
    int Read(HidHandle& handle, uint8_t (&data)[64], uint32_t timeoutMs) override {
        const uint32_t deadline = clock->TickCount() + timeoutMs;
        for (;;) {
            uint32_t wait;
            {
                std::lock_guard lock(mutex);
                if (!Usable(handle)) return -1;
                const uint32_t now = clock->TickCount();
                if (!queue.empty() && queue.front().ready <= now) {
                    std::memcpy(data, queue.front().bytes, 64);
                    queue.pop_front();
                    return 64;
                }
                if (now >= deadline) return 0;
                wait = deadline - now;
                if (!queue.empty()) wait = std::min(wait, queue.front().ready - now);
            }
            clock->Sleep(std::max<uint32_t>(wait, 1));
        }
    }
    void SetRemovalReceiver(std::function<void(const std::string&)>) override {}

    // What the device claimed: CRCs in answers of code 4, version answers, info texts.
    std::set<uint16_t> claimedCrcs;
    bool claimedCurrentBootloader = false;
    bool claimedCurrentFirmware = false;

  private:
    struct Report {
        uint32_t ready;
        uint8_t bytes[64];
    };

    bool Present() const { return clock->TickCount() >= awayUntil; }
    // A handle is the device's instance (its enumeration) that it was opened on.
    struct Opened final : HidHandle {
        explicit Opened(uint64_t instance) : instance(instance) {}
        uint64_t instance;
    };
    bool Usable(HidHandle& handle) const {
        return static_cast<Opened&>(handle).instance == instance && Present();
    }
    std::string Path() const { return "/fuzz/hidraw" + std::to_string(instance); }

    void Away(uint32_t ms) {
        awayUntil = clock->TickCount() + ms;
        ++instance;  // it comes back as a new interface
        queue.clear();
    }

    void React(const std::vector<uint8_t>& message) {
        const uint8_t code = message[0];
        const uint32_t now = clock->TickCount();
        // Once the input is used up the device answers at once and properly, so that runs end.
        const uint8_t act = input.Empty() ? 0 : input.Byte();
        switch (act % 10) {
            case 0:
            case 1:
                Answer(code, Proper(message), now);
                break;
            case 2:  // late, mostly within the command's time-out
                Answer(code, Proper(message), now + input.Byte() * 8u);
                break;
            case 3:  // late, often after the command's time-out
                Answer(code, Proper(message), now + input.Byte() * 64u);
                break;
            case 4:  // no answer
                break;
            case 5: {  // any frame
                std::vector<uint8_t> payload(input.Byte() % 48);
                for (uint8_t& b : payload) b = input.Byte();
                Answer(input.Byte(), payload, now + input.Byte());
                break;
            }
            case 6:  // answered twice
                Answer(code, Proper(message), now);
                Answer(code, Proper(message), now + input.Byte() * 4u);
                break;
            case 7: {  // bytes without a frame
                Report report{now + input.Byte(), {}};
                for (uint8_t& b : report.bytes) b = input.Byte();
                queue.push_back(report);
                break;
            }
            case 8:  // goes away for a while, then comes back as a new interface
                Away(input.Byte() * 40u);
                break;
            default:  // a jump, whatever the command: it re-enumerates after a while
                Answer(code, Proper(message), now);
                if (code == CmdJumpToApp) Away(input.Byte() * 20u);
                break;
        }
    }

    std::vector<uint8_t> Proper(const std::vector<uint8_t>& message) {
        switch (message[0]) {
            case CmdReadBootInfo:
                return {version[0], version[1]};
            case CmdReadFirmwareInfo: {
                std::vector<uint8_t> text(info.begin(), info.end());
                text.push_back(0);
                return text;
            }
            case CmdReadCrc:
                // The CRC the host expects: the device agrees with it (or, when the input says
                // so, does not).
                if (message.size() >= 11) {
                    const uint8_t flip = input.Empty() ? 0 : input.Byte() & 1;
                    return {uint8_t(message[9] ^ flip), message[10]};
                }
                return {};
            default:
                return {};
        }
    }

    void Answer(uint8_t code, const std::vector<uint8_t>& payload, uint32_t ready) {
        if (code == CmdReadCrc && payload.size() >= 2)
            claimedCrcs.insert(uint16_t(payload[0] | payload[1] << 8));
        if (code == CmdReadBootInfo && payload.size() >= 2 && payload[0] == 1 && payload[1] == 2)
            claimedCurrentBootloader = true;
        if (code == CmdReadFirmwareInfo &&
            std::string(payload.begin(), payload.end()).find("Version=1.4_161207") !=
                std::string::npos)
            claimedCurrentFirmware = true;
        const std::vector<uint8_t> frame = MessageFrame(code, payload);
        for (size_t offset = 0; offset < frame.size(); offset += 64) {
            Report report{ready, {}};
            std::memcpy(report.bytes, frame.data() + offset,
                        std::min<size_t>(64, frame.size() - offset));
            queue.push_back(report);
        }
    }

    Input& input;
    std::mutex mutex;
    uint8_t version[2];
    std::string info;
    uint64_t instance = 1;
    uint32_t awayUntil = 0;
    FrameDecoder decoder;
    std::deque<Report> queue;
};

[[noreturn]] void Violated(const char* invariant, const campaign::RunResult& run) {
    std::fprintf(stderr, "invariant %s violated: %s\n", invariant, campaign::Summary(run).c_str());
    std::abort();
}

}  // namespace
}  // namespace hexlift

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace hexlift;
    Input input(data, size);
    FuzzDevice device(input);
    scenario::Rig rig(1, device);
    rig.loop.SetShortcutWaits(true);
    device.clock = &rig.loop;
    campaign::RunHooks hooks;
    hooks.connectBoundMs = 60000;  // a device that never identifies keeps the page waiting
    campaign::RunResult run = campaign::DriveWizard(rig, hooks);
    if (!run.connected) return 0;

    // (b) Once the plan is shown, every step ends within the bound of its timers.
    if (!run.ended) Violated("(b) ends", run);
    // (a) No verdict the device did not earn.
    const PlanKind plan = rig.sheet->session.plan().kind;
    const BootloaderLink& link = rig.sheet->link;
    auto claimed = [&](const HexImage& image) { return device.claimedCrcs.count(image.crc) > 0; };
    if (run.verdict == campaign::kSucceeded) {
        bool earned = claimed(link.FirmwareImage());
        if (plan != PlanKind::FirmwareOnly) earned = earned && claimed(link.BootloaderImage());
        if (plan == PlanKind::Full) earned = earned && claimed(link.AgentImage());
        if (!earned) Violated("(a) success without the device's CRCs", run);
    } else if (run.verdict == campaign::kNotNecessary) {
        if (!device.claimedCurrentBootloader || !device.claimedCurrentFirmware ||
            !claimed(link.FirmwareImage()))
            Violated("(a) not necessary for a device that did not say it was current", run);
    }
    // (c) The start command exactly after a success.
    if (run.startCommands != (run.Succeeded() ? 1 : 0)) Violated("(c) start command", run);
    return 0;
}
