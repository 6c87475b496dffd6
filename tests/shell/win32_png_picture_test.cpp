// The front panel at twice its size comes from a PNG among the program's resources: it must come
// out as the same picture as the one at its own size, right side up and in its colours, not as a
// stand-in that the page would quietly stretch from the small one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "shell/win32/png_picture.h"

namespace hexlift {
namespace {

constexpr WORD kFrontPanel = 136;
constexpr WORD kFrontPanelDoubled = 1136;

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> bgrx;  // top row first
    int Channel(int x, int y, int shift) const { return (bgrx[y * width + x] >> shift) & 0xFF; }
};

Pixels Read(HBITMAP bitmap) {
    BITMAP size{};
    GetObjectW(bitmap, sizeof size, &size);
    Pixels out{size.bmWidth, size.bmHeight,
               std::vector<uint32_t>(size_t(size.bmWidth) * size_t(size.bmHeight))};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = out.width;
    info.bmiHeader.biHeight = -out.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, UINT(out.height), out.bgrx.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return out;
}

TEST(PngPicture, TheDoubledFrontPanelIsTheFrontPanelAtTwiceItsSize) {
    HINSTANCE self = GetModuleHandleW(nullptr);
    HBITMAP doubled = LoadPngPicture(self, kFrontPanelDoubled);
    ASSERT_NE(doubled, nullptr);
    auto single = static_cast<HBITMAP>(
        LoadImageW(self, MAKEINTRESOURCEW(kFrontPanel), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(single, nullptr);
    const Pixels big = Read(doubled);
    const Pixels small = Read(single);
    DeleteObject(doubled);
    DeleteObject(single);
    ASSERT_EQ(big.width, 2 * small.width);
    ASSERT_EQ(big.height, 2 * small.height);
    // Each 2 x 2 block, averaged, against its pixel: the two are rendered apart and differ by a
    // fraction of a step on average; upside down the picture differs by about 30, with red and
    // blue swapped by about 10.
    long difference = 0;
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int shift : {0, 8, 16}) {
                int sum = big.Channel(2 * x, 2 * y, shift) + big.Channel(2 * x + 1, 2 * y, shift) +
                          big.Channel(2 * x, 2 * y + 1, shift) +
                          big.Channel(2 * x + 1, 2 * y + 1, shift);
                difference += std::abs(sum / 4 - small.Channel(x, y, shift));
            }
    const double perChannel = double(difference) / (3.0 * small.width * small.height);
    EXPECT_LT(perChannel, 2.0);
}

TEST(PngPicture, NoneWhereThereIsNoSuchPicture) {
    EXPECT_EQ(LoadPngPicture(GetModuleHandleW(nullptr), 4242), nullptr);
    EXPECT_EQ(LoadPngPicture(GetModuleHandleW(nullptr), kFrontPanel), nullptr);  // a bitmap
}

}  // namespace
}  // namespace hexlift
