// The window's pictures in the resources: the tool bar's strip for each DPI,
// drawn at its size with its opacity, and the program's icon up to 256 pixels.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstring>

#include "OptionTable.h"
#include "Resources.h"
#include "ToolbarPictures.h"

namespace {
TEST(Win32PicturesTest, EachDpiTakesTheStripDrawnForIt) {
    const struct {
        UINT dpi;
        int size;
    } cases[] = {{96, 16}, {120, 16}, {144, 24}, {168, 24}, {192, 32}, {288, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(ToolbarPictureSize(c.dpi), c.size);
        HIMAGELIST images = LoadToolbarPictures(GetModuleHandleW(nullptr), c.dpi, kToolIconCount);
        ASSERT_NE(images, nullptr);
        int width = 0, height = 0;
        ImageList_GetIconSize(images, &width, &height);
        EXPECT_EQ(width, c.size);
        EXPECT_EQ(height, c.size);
        EXPECT_EQ(ImageList_GetImageCount(images), kToolIconCount);
        ImageList_Destroy(images);
    }
}

// Each strip is one picture of its size per icon, 32 bits with an opacity:
// clear around the pictures, opaque inside, partly opaque at slanted edges.
TEST(Win32PicturesTest, StripsAreDrawnAtTheirSizeWithTheirOpacity) {
    for (const int size : {16, 24, 32}) {
        SCOPED_TRACE(size);
        auto* strip = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr),
                                                      MAKEINTRESOURCEW(ToolbarStripResource(size)),
                                                      IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ASSERT_NE(strip, nullptr);
        DIBSECTION section = {};
        ASSERT_EQ(GetObjectW(strip, sizeof section, &section), int(sizeof section));
        EXPECT_EQ(section.dsBm.bmWidth, size * kToolIconCount);
        EXPECT_EQ(section.dsBm.bmHeight, size);
        ASSERT_EQ(section.dsBm.bmBitsPixel, 32);
        const auto* pixels = static_cast<const unsigned char*>(section.dsBm.bmBits);
        int clear = 0, opaque = 0, partly = 0;
        for (int i = 0; i < section.dsBm.bmWidth * section.dsBm.bmHeight; ++i) {
            const unsigned char alpha = pixels[i * 4 + 3];
            (alpha == 0 ? clear : alpha == 255 ? opaque : partly)++;
        }
        EXPECT_GT(clear, 0);
        EXPECT_GT(opaque, 0);
        EXPECT_GT(partly, 0);
        DeleteObject(strip);
    }
}

TEST(Win32PicturesTest, ProgramIconHasA256PixelPngPicture) {
    HMODULE program = GetModuleHandleW(nullptr);
    HRSRC group = FindResourceW(program, MAKEINTRESOURCEW(IDI_VELLUMO), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    auto* directory = static_cast<BYTE*>(LockResource(LoadResource(program, group)));
    ASSERT_NE(directory, nullptr);
    // The directory's entries give 0 for a width of 256.
    const int id = LookupIconIdFromDirectoryEx(directory, TRUE, 256, 256, LR_DEFAULTCOLOR);
    HRSRC picture = FindResourceW(program, MAKEINTRESOURCEW(id), RT_ICON);
    ASSERT_NE(picture, nullptr);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(program, picture)));
    ASSERT_GE(SizeofResource(program, picture), 24u);
    EXPECT_EQ(std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8), 0);
    const auto big = [](const BYTE* at) {
        return (at[0] << 24) | (at[1] << 16) | (at[2] << 8) | at[3];
    };
    EXPECT_EQ(big(bytes + 16), 256); // the width and height in the header
    EXPECT_EQ(big(bytes + 20), 256);
}
} // namespace
