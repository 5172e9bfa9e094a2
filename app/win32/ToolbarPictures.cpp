/*
 * Chooses the strip of pictures for a DPI and cuts it into an image list that the caller has to
 * destroy.
 */
#include "ToolbarPictures.h"

#include "Resources.h"

int ToolbarPictureSize(UINT dpi) {
    // At 144 DPI 16 pixels become 24 and take that strip; at 120 DPI they become 20 and stay with
    // 16.
    const int wanted = MulDiv(16, int(dpi), 96);
    return wanted >= 32 ? 32 : wanted >= 24 ? 24 : 16;
}

int ToolbarStripResource(int size) {
    return size == 32 ? IDB_TOOLBAR32 : size == 24 ? IDB_TOOLBAR24 : IDB_TOOLBAR16;
}

HIMAGELIST LoadToolbarPictures(HINSTANCE instance, UINT dpi, int count) {
    const int size = ToolbarPictureSize(dpi);
    // A section keeps the strip's 32 bits, opacity and all.
    auto* strip =
        static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(ToolbarStripResource(size)),
                                        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!strip) return nullptr;
    HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32, count, 0);
    // The list copies the strip, which can then be deleted.
    if (images) ImageList_Add(images, strip, nullptr);
    DeleteObject(strip);
    return images;
}
