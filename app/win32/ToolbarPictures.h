// The tool bar's pictures, drawn by make_icons.py at 16, 24 and 32 pixels
// (100, 150 and 200 per cent) with their opacity, one strip a size in the
// resources.
#pragma once

#include <windows.h>

#include <commctrl.h>

// The size of the pictures drawn for dpi: the largest of the drawn sizes
// that is not above 16 pixels scaled to dpi, so a picture is never stretched.
int ToolbarPictureSize(UINT dpi);
// The resource of the strip of pictures drawn at size.
int ToolbarStripResource(int size);
// The count pictures of the strip drawn for dpi, in an image list of
// 32-bit pictures that keeps their opacity; nullptr when it cannot be made.
HIMAGELIST LoadToolbarPictures(HINSTANCE instance, UINT dpi, int count);
