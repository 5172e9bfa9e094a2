/*
 * Checks the run-length filter both ways: a table of encoded strings, some of them cut short, must
 * decode to exact bytes, and the encoder's output must decode back to its input without growing
 * past a fixed bound.
 */
#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "RunLengthDecode.h"

using namespace std::string_literals;

TEST(RunLengthDecode, DecodesTable) {
    // A length byte n up to 127 copies the next n + 1 bytes; from 129 on it repeats the next byte
    // 257 - n times, so \xFE gives 257 - 254 = 3. 128 ends the data.
    const struct {
        const char* what;
        std::string input;
        std::string decoded;
    } cases[] = {
        {"literal then repeat run",
         "\x02"
         "abc\xFE"
         "x\x80"s,
         "abcxxx"},
        {"longest literal run", "\x7F"s + std::string(128, 'L') + "\x80", std::string(128, 'L')},
        {"longest repeat run", "\x81q\x80"s, std::string(128, 'q')},
        {"shortest repeat run", "\xFFq\x80"s, "qq"},
        {"nothing after the end byte is read",
         "\x00"
         "a\x80\x00"
         "b"s,
         "a"},
        {"missing end byte",
         "\x01"
         "ab"s,
         "ab"},
        {"empty data", "\x80"s, ""},
        {"empty source", "", ""},
        {"cut literal run: missing bytes are 255",
         "\x03"
         "a"s,
         "a\xFF\xFF\xFF"},
        {"cut repeat run: the missing byte is 255", "\xFE"s, "\xFF\xFF\xFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode<TvqRunLengthStream>(c.input), c.decoded) << c.what;
}

TEST(RunLengthDecode, EncoderRoundTrips) {
    EXPECT_EQ(Encode<TvqRunLengthStream>("abcxxx"), "\x02"
                                                    "abc\xFE"
                                                    "x\x80"s);
    for (const auto& input : RoundTripInputs()) {
        const std::string encoded = Encode<TvqRunLengthStream>(input);
        EXPECT_EQ(Decode<TvqRunLengthStream>(encoded), input);
        // Allows one length byte per 128 input bytes, one for a shorter last run, and the end
        // byte: 129 literals need 129 + 2 + 1 = 132.
        EXPECT_LE(encoded.size(), input.size() + input.size() / 128 + 2) << "runs stay compact";
    }
}
