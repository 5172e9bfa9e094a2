/*
 * Reads and writes binary PGM and derives new pictures from one held as a flat byte array, where
 * pixel (x, y) sits at y * width + x. The operations return a new picture and leave their source
 * as it was. They index without checks, so pixels must hold width * height bytes.
 */
#include "GreyPicture.h"

#include <algorithm>
#include <sstream>

namespace {
constexpr int kNearWhite = 200;
}

GreyPicture GreyPicture::FromPgm(const std::string& pgm) {
    std::istringstream in(pgm);
    std::string magic;
    int maxValue = 0;
    GreyPicture picture;
    in >> magic >> picture.width >> picture.height >> maxValue;
    // One whitespace byte ends the header; skipping more would swallow leading pixels whose value
    // equals a whitespace character.
    in.get();
    const auto size = size_t(std::max(picture.width, 0)) * size_t(std::max(picture.height, 0));
    if (magic != "P5" || maxValue != 255 || size == 0) return {};
    picture.pixels.resize(size);
    in.read(reinterpret_cast<char*>(picture.pixels.data()), std::streamsize(size));
    if (size_t(in.gcount()) != size) return {};
    return picture;
}

std::string GreyPicture::Pgm() const {
    std::string pgm = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    pgm.append(pixels.begin(), pixels.end());
    return pgm;
}

GreyPicture GreyPicture::TurnedClockwise() const {
    GreyPicture turned{height, width, std::vector<uint8_t>(pixels.size())};
    // In a picture 3 wide and 2 high, the top left pixel lands at index 0 * 2 + 1, the top right
    // of the turned one.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            turned.pixels[size_t(x) * size_t(height) + size_t(height - 1 - y)] =
                pixels[size_t(y) * size_t(width) + size_t(x)];
    return turned;
}

GreyPicture GreyPicture::Trimmed() const {
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[size_t(y) * size_t(width) + size_t(x)] < kNearWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // With no pixel below kNearWhite, right is still -1 and the result is an empty picture.
    if (right < 0) return {};
    GreyPicture part{right - left + 1, bottom - top + 1, {}};
    for (int y = top; y <= bottom; ++y)
        part.pixels.insert(part.pixels.end(), pixels.begin() + (y * width + left),
                           pixels.begin() + (y * width + right + 1));
    return part;
}

GreyPicture GreyPicture::ScaledTo(int newWidth, int newHeight) const {
    GreyPicture scaled{newWidth, newHeight,
                       std::vector<uint8_t>(size_t(newWidth) * size_t(newHeight))};
    // The division rounds down: going from width 4 to 2, columns 0 and 1 take source columns 0 and
    // 2.
    for (int y = 0; y < newHeight; ++y)
        for (int x = 0; x < newWidth; ++x)
            scaled.pixels[size_t(y) * size_t(newWidth) + size_t(x)] =
                pixels[size_t(y * height / newHeight) * size_t(width) +
                       size_t(x * width / newWidth)];
    return scaled;
}
