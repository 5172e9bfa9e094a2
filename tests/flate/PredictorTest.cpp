// The PNG and TIFF predictors behind the inflater, and the parameters that
// drop them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "FlateTestSupport.h"
#include "Limits.h"

namespace {

// PNG-filters rows of rowBytes bytes; row r gets tags[r % tags.size()]
// (tags of 5 and more leave the row as it is).
std::string PngEncode(const std::string& data, int rowBytes, int pixelBytes,
                      const std::vector<int>& tags) {
    // The data has to be a whole number of rows and tags must not be empty: row[i] is read for
    // each i below rowBytes, and r is taken modulo tags.size().
    std::string out;
    std::string above(static_cast<size_t>(rowBytes), '\0');
    for (size_t r = 0; r * static_cast<size_t>(rowBytes) < data.size(); ++r) {
        const std::string row =
            data.substr(r * static_cast<size_t>(rowBytes), static_cast<size_t>(rowBytes));
        const int tag = tags[r % tags.size()];
        out.push_back(static_cast<char>(tag));
        for (int i = 0; i < rowBytes; ++i) {
            const int left = i >= pixelBytes ? static_cast<uint8_t>(row[i - pixelBytes]) : 0;
            const int up = static_cast<uint8_t>(above[i]);
            const int upLeft = i >= pixelBytes ? static_cast<uint8_t>(above[i - pixelBytes]) : 0;
            int prediction = 0;
            if (tag == 1) prediction = left;
            if (tag == 2) prediction = up;
            if (tag == 3) prediction = (left + up) / 2;
            if (tag == 4) {
                const int p = left + up - upLeft;
                const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
                // Ties go to left, then up, then upLeft, and the decoder must break them the same
                // way. With left 10, up 20 and upLeft 10, p is 20 and the distances are 10, 0 and
                // 10, so up wins.
                prediction = pa <= pb && pa <= pc ? left : pc < pb ? upLeft : up;
            }
            // The cast keeps the difference modulo 256: 3 less a prediction of 5 is stored as 254,
            // and 254 + 5 wraps back to 3.
            out.push_back(static_cast<char>(static_cast<uint8_t>(row[i]) - prediction));
        }
        // This is the unfiltered row, because a decoder predicts from bytes it has already
        // restored.
        above = row;
    }
    return out;
}

// Samples of up to 64 bits, most significant bit first.
uint64_t GetSample(const std::string& row, int64_t bit, int width) {
    uint64_t v = 0;
    for (int i = 0; i < width; ++i, ++bit)
        v = v << 1 |
            ((static_cast<uint8_t>(row[static_cast<size_t>(bit / 8)]) >> (7 - bit % 8)) & 1);
    return v;
}

// Writes from the last bit back to the first, so value bits above width are dropped and
// neighbouring bits stay. A 4-bit sample at bit 6 ends in the top two bits of the next byte.
void SetSample(std::string& row, int64_t bit, int width, uint64_t value) {
    for (int i = width - 1; i >= 0; --i, value >>= 1) {
        char& byte = row[static_cast<size_t>((bit + i) / 8)];
        const int shift = 7 - static_cast<int>((bit + i) % 8);
        byte = static_cast<char>((byte & ~(1 << shift)) | (value & 1) << shift);
    }
}

TEST(Predictor, PngRowsUndoTheirTags) {
    struct Layout {
        int columns, colors, bits;
    };
    for (const Layout l :
         {Layout{13, 3, 8}, Layout{9, 2, 16}, Layout{13, 1, 4}, Layout{40, 1, 1}}) {
        // Rounded up, so that pixels narrower than a byte take the whole byte before as left: 4
        // bits give 1.
        const int pixelBytes = (l.colors * l.bits + 7) / 8;
        const int rowBytes = (l.columns * l.colors * l.bits + 7) / 8;
        const std::string image = TestData(static_cast<size_t>(rowBytes) * 12, 0, 9);
        const std::string filtered =
            PngEncode(image, rowBytes, pixelBytes, {0, 1, 2, 3, 4, 7, 4, 3, 2, 1});
        // The tag, not the predictor number, chooses each row's method.
        for (int predictor : {10, 12, 15, 99})
            EXPECT_EQ(Inflate(ZlibCompress(filtered), predictor, l.columns, l.colors, l.bits),
                      image)
                << "predictor " << predictor << " columns " << l.columns << " bits " << l.bits;
    }
}

TEST(Predictor, PngRowsThatEndEarly) {
    // The explicit length keeps the leading zero byte, the tag of the first row. The second row
    // has tag 2 and adds 1 to each byte above, turning abcde into bcdef.
    const std::string rows = std::string("\0abcde\2\1\1\1\1\1", 12);
    struct Case {
        const char* name;
        std::string raw;
        std::string expected;
    };
    // In the last case two bytes of 1 turn "bc" into "cd", and "def" stays from the row above.
    const Case cases[] = {
        {"6 bytes in, 5 out per row", rows, "abcdebcdef"},
        {"a last tag without data adds no row", rows + std::string(1, '\x02'), "abcdebcdef"},
        {"a short row keeps the rest of the row above", rows + std::string("\x02\x01\x01", 3),
         "abcdebcdefcddef"},
    };
    for (const auto& c : cases) {
        auto stream = MakeStream<TvqFlateStream>(BoundedSource(ZlibCompress(c.raw)), 8, 1, 5, 12);
        EXPECT_EQ(RewindAndRead(*stream), c.expected) << c.name;
        EXPECT_EQ(RewindAndRead(*stream), c.expected) << c.name << " (after a rewind)";
        // Serving the first byte takes the whole first row from the inflated data, so the raw read
        // lands on the next row's tag.
        stream->Rewind();
        EXPECT_EQ(stream->PeekByte(), 'a');
        EXPECT_EQ(stream->ReadByte(), 'a');
        EXPECT_EQ(stream->ReadRawByte(), 2) << "raw bytes bypass the predictor: the next tag";
    }
}

// Horizontal differencing at 8 bits and at other widths (samples most
// significant bits first, running sums per component, pad bits kept).
TEST(Predictor, TiffUndoesDifferences) {
    for (int bits : {1, 2, 4, 5, 8, 12, 16, 40}) {
        for (int colors : {1, 3}) {
            const int columns = 7;
            const int rowBytes = (columns * colors * bits + 7) / 8;
            const int rows = 6;
            std::mt19937 rng(static_cast<uint32_t>(bits * 10 + colors));
            std::string image, encoded;
            for (int r = 0; r < rows; ++r) {
                std::string row(static_cast<size_t>(rowBytes), '\0');
                for (auto& c : row)
                    c = static_cast<char>(rng()); // samples and pad bits
                // Starting from a copy keeps the first pixel and the pad bits, which the loop
                // below does not write.
                std::string diff = row;
                const uint64_t mask = (uint64_t{1} << bits) - 1;
                for (int s = colors; s < columns * colors; ++s) {
                    const int64_t at = int64_t{s} * bits;
                    const int64_t before = at - int64_t{colors} * bits;
                    // Both samples come from row, as the decoder adds to restored samples. The
                    // mask wraps the result: at 4 bits, 3 - 5 becomes 14, and 14 + 5 is 3 modulo
                    // 16.
                    SetSample(diff, at, bits,
                              (GetSample(row, at, bits) - GetSample(row, before, bits)) & mask);
                }
                image += row;
                encoded += diff;
            }
            EXPECT_EQ(Inflate(ZlibCompress(encoded), 2, columns, colors, bits), image)
                << bits << " bits, " << colors << " colors";
        }
    }
}

TEST(Predictor, InvalidParametersDropThePredictor) {
    // With 3 columns of one 8-bit color this would decode to the bytes 1, 2, 3; getting all four
    // back shows that no predictor ran.
    const std::string raw = std::string("\x02\x01\x02\x03", 4);
    struct Case {
        const char* name;
        int columns, colors, bits;
    };
    // 2^28 columns of 4 colors at 8 bits make 2^33 bits. In the last case the row's data alone
    // equals the limit, which is refused already.
    const Case cases[] = {
        {"no columns", 0, 1, 8},
        {"negative colors", 3, -1, 8},
        {"no bits", 3, 1, 0},
        {"samples overflow 32 bits", 1 << 28, 4, 8},
        {"a row longer than the limit", static_cast<int>(vqLimits::kMaxPredictorRowBytes), 1, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Inflate(ZlibCompress(raw), 12, c.columns, c.colors, c.bits), raw) << c.name;
    EXPECT_EQ(Inflate(ZlibCompress(raw), 1, 3, 1, 8), raw) << "predictor 1 is none";
}

} // namespace
