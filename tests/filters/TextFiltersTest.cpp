// ASCIIHex and ASCII85: decoding tables, including damaged and unterminated
// data, and encoder round trips.
#include <gtest/gtest.h>

#include "ASCII85Decode.h"
#include "ASCIIHexDecode.h"
#include "FilterTestSupport.h"

using namespace std::string_literals;

namespace {

// Both strings are std::string, so rows written with the s suffix keep their zero bytes and the
// comparison covers the full length.
struct DecodeCase {
    const char* what;
    std::string input;
    std::string decoded;
};

} // namespace

TEST(ASCIIHexDecode, DecodesTable) {
    // Literals are split after \x00 because a hex escape swallows every hex digit behind it. The
    // end marker decides what a lone digit becomes: "4142 4>" ends in 0x40, while "41424" loses
    // its 4 and gains a zero byte.
    const DecodeCase cases[] = {
        {"pairs with spaces between", "48 65 6C 6C 6F>", "Hello"},
        {"all PDF whitespace skipped, also inside a pair",
         "4\x00"
         "8\t6\n5\f6\r"
         "C 6C6F>"s,
         "Hello"},
        {"lower and upper case digits", "a1B2fF>", "\xA1\xB2\xFF"},
        {"lone digit before the end is the high nibble", "4>", "\x40"},
        {"lone digit after pairs", "4142 4>", "AB\x40"},
        {"non-digits count as 0", "48x>", "\x48\x00"s},
        {"non-digit high nibble", "g1>", "\x01"},
        {"nothing after the end marker is read", ">4142", ""},
        {"empty data", ">", ""},
        {"missing end marker adds a byte 0", "4142", "AB\x00"s},
        {"missing end marker and empty data", "", "\x00"s},
        {"missing end marker drops a lone digit", "41424", "AB\x00"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode<TvqASCIIHexStream>(c.input), c.decoded) << c.what;
}

TEST(ASCIIHexDecode, EncoderWritesUpperCaseLinesOf64Bytes) {
    EXPECT_EQ(Encode<TvqASCIIHexStream>("\x01\xAB\xff"), "01ABFF>");
    // One byte more than a line holds, so the break shows up: 64 pairs, a carriage return, then
    // the last pair and the end marker.
    const std::string encoded = Encode<TvqASCIIHexStream>(std::string(65, '\x5a'));
    std::string lines;
    for (int i = 0; i < 64; ++i)
        lines += "5A";
    EXPECT_EQ(encoded, lines + "\r5A>");
    for (const auto& input : RoundTripInputs())
        EXPECT_EQ(Decode<TvqASCIIHexStream>(Encode<TvqASCIIHexStream>(input)), input);
}

TEST(ASCII85Decode, DecodesTable) {
    // Five characters, each minus '!', are the base-85 digits of four bytes; a final group of n
    // characters gives n - 1 bytes. Inside a group z is the plain digit 89, so "!!z!!" is 89 * 85
    // * 85 = 643025 = 0x0009CFD1. Five v are 4489875185, which less 2^32 leaves 0x0B9E0EF1.
    const DecodeCase cases[] = {
        {"z group", "z~>", "\0\0\0\0"s},
        {"partial final group", "87cURDZ~>", "Hello"},
        {"longer text", "87cURD]j7BEbo7~>", "Hello world"},
        {"whitespace and line breaks inside groups", "87c\r\nUR D\tZ\x00~>"s, "Hello"},
        {"z only at a group start", "!!z!!~>", "\x00\x09\xCF\xD1"s},
        {"z groups in a row", "zz~>", std::string(8, '\0')},
        {"characters beyond u wrap in 32 bits", "vvvvv~>", "\x0B\x9E\x0E\xF1"},
        {"a single character gives no byte", "!~>", ""},
        {"empty data", "~>", ""},
        {"nothing after the tilde is read", "~>87cUR", ""},
        {"missing end marker after a full group", "87cUR", "Hell"},
        // The missing characters of a group count as "u", whatever cut it.
        {"missing end marker after a partial group", "87cURDZ", "Hello"},
        {"empty source", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode<TvqASCII85Stream>(c.input), c.decoded) << c.what;
}

TEST(ASCII85Decode, EncoderRoundTrips) {
    EXPECT_EQ(Encode<TvqASCII85Stream>("Hello"), "87cURDZ~>");
    // Four zero bytes shrink to a single z, and the group after it starts afresh, so "Hello"
    // encodes as it does alone.
    EXPECT_EQ(Encode<TvqASCII85Stream>(std::string(4, '\0') + "Hello"), "z87cURDZ~>");
    for (const auto& input : RoundTripInputs())
        EXPECT_EQ(Decode<TvqASCII85Stream>(Encode<TvqASCII85Stream>(input)), input);
}
