/*
 * Keeps the simulated flash as two byte arrays behind one address translation: Locate turns a
 * device address into a pointer into program or boot, and the other operations run over
 * consecutive bytes from there. Erase clips its range to the flashes, while Program, Crc and Read
 * take theirs as lying within one flash, which a caller establishes with AreaOf.
 */
#include "sim/sim_flash.h"

#include <algorithm>

#include "device/crc16.h"

namespace hexlift {

AddressRange Intersect(const AddressRange& a, const AddressRange& b) {
    AddressRange r{std::max(a.begin, b.begin), std::min(a.end, b.end)};
    // Disjoint inputs give end below begin, so [0, 5) and [8, 9) would be {8, 5}; that becomes {0,
    // 0}.
    return r.Empty() ? AddressRange{} : r;
}

FlashArea AreaOf(const AddressRange& range) {
    auto within = [&](const AddressRange& area) {
        // Both ends are exclusive, hence <=. A range from 0x9D006FF0 to 0x9D007010 fits neither
        // area and yields None.
        return range.begin >= area.begin && range.end <= area.end && !range.Empty();
    };
    if (within(kBootloaderProgramRange) || within(kBootFlashRange)) return FlashArea::Bootloader;
    if (within(kApplicationRange)) return FlashArea::Application;
    return FlashArea::None;
}

const uint8_t* SimFlash::Locate(uint32_t address) const {
    if (address >= kSimFlashBase && address - kSimFlashBase < kSimFlashSize)
        return &program[address - kSimFlashBase];
    if (address >= kSimBootFlashBase && address - kSimBootFlashBase < kSimBootFlashSize)
        return &boot[address - kSimBootFlashBase];
    return nullptr;
}

uint8_t* SimFlash::Locate(uint32_t address) {
    return const_cast<uint8_t*>(static_cast<const SimFlash*>(this)->Locate(address));
}

void SimFlash::Erase(const AddressRange& range) {
    for (const AddressRange& flash :
         {AddressRange{kSimFlashBase, kSimFlashBase + kSimFlashSize}, kBootFlashRange}) {
        AddressRange part = Intersect(range, flash);
        if (part.Empty()) continue;
        uint8_t* first = Locate(static_cast<uint32_t>(part.begin));
        std::fill(first, first + (part.end - part.begin), 0xFF);
    }
}

bool SimFlash::Program(uint32_t address, const uint8_t* data, size_t count) {
    bool erased = true;
    uint8_t* cell = Locate(address);
    for (size_t i = 0; i < count; ++i) {
        // Tested before the AND changes the cell: 0xF0 programmed with 0x3C becomes 0x30 and the
        // call returns false.
        if (cell[i] != 0xFF) erased = false;
        cell[i] &= data[i];
    }
    return erased;
}

uint16_t SimFlash::Crc(uint32_t start, uint32_t length) const {
    return Crc16(Locate(start), length);
}

std::vector<uint8_t> SimFlash::Read(uint32_t start, uint32_t length) const {
    const uint8_t* first = Locate(start);
    return std::vector<uint8_t>(first, first + length);
}

std::string SimFlash::InfoText() const {
    const uint8_t* text = Locate(kSimInfoTextAddress);
    std::string info;
    while (info.size() < kMaxInfoTextBytes && text[info.size()] != 0 && text[info.size()] != 0xFF)
        info.push_back(static_cast<char>(text[info.size()]));
    return info;
}

}  // namespace hexlift
