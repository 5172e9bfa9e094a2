// Base of the decoders for text encodings of binary data (ASCIIHex, ASCII85),
// which skip whitespace between the characters they decode.
#pragma once

#include "Stream.h"

class TvqTextDecode : public TvqDecode {
public:
    using TvqDecode::TvqDecode;

protected:
    // The next source byte that is not PDF whitespace (0, 9, 10, 12, 13, 32);
    // -1 at the end of the source.
    int NextNonWhitespace() {
        for (;;) {
            const int c = source_.ReadByte();
            if (c != 0 && c != 9 && c != 10 && c != 12 && c != 13 && c != 32) return c;
        }
    }
};
