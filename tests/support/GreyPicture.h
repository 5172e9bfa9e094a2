// Grey-scale pictures as the renderers write them (binary PGM), and what the
// comparisons of a page with another drawn turned or scaled need: a quarter
// turn, the white border trimmed, a change of size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // row by row, top first

    // The picture of PGM bytes (P5, 8 bits); an empty one when they are none.
    static GreyPicture FromPgm(const std::string& pgm);
    std::string Pgm() const;
    // Turned a quarter clockwise, as a page with /Rotate 90 more shows.
    GreyPicture TurnedClockwise() const;
    // The smallest part holding every pixel darker than near white.
    GreyPicture Trimmed() const;
    // Scaled to the size, each pixel taken from the nearest one.
    GreyPicture ScaledTo(int width, int height) const;
};
