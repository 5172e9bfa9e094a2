// The inflater: block types, the zlib header, the symbols only the fixed code
// has, cut and corrupt data, bulk and byte reads, and zlib as the oracle.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "FlateTestSupport.h"
#include "Limits.h"

namespace {

const std::string kHeader("\x78\x01", 2);

// A zlib stream around the deflate bits; the trailer's value is not checked.
std::string Wrap(const BitWriter& bits, bool trailer = true) {
    return kHeader + bits.Bytes() + (trailer ? std::string(4, '\0') : "");
}

// Deflate bits that start with a final block header of the given type.
BitWriter BlockHeader(uint32_t type) {
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(type, 2);
    return w;
}

// A final dynamic block header with its code counts.
BitWriter DynamicHeader(int literals, int distances, int codeLengths) {
    BitWriter w = BlockHeader(2);
    w.Bits(static_cast<uint32_t>(literals - 257), 5);
    w.Bits(static_cast<uint32_t>(distances - 1), 5);
    w.Bits(static_cast<uint32_t>(codeLengths - 4), 4);
    return w;
}

// A final fixed-code block of the given symbols; pairs of (length symbol,
// distance symbol) follow the length symbols in the list.
struct FixedSymbol {
    int symbol;
    int distance = -1;
};
std::string FixedBlock(std::initializer_list<FixedSymbol> symbols, bool endOfBlock = true,
                       bool trailer = true) {
    BitWriter w = BlockHeader(1);
    for (const auto& s : symbols) {
        w.Fixed(s.symbol);
        if (s.distance >= 0) w.FixedDistance(s.distance);
    }
    if (endOfBlock) w.Fixed(256);
    return Wrap(w, trailer);
}

// A dynamic block with 288 literal/length codes (lengths: 'a' 2, 256 2,
// 286 1) and one distance code, whose code lengths start with a 16 (a repeat
// of the initial previous length 0). Data: 'a', then 286 at distance 1.
std::string DynamicBlockWith286() {
    BitWriter w = DynamicHeader(288, 1, 18);
    // In the transmitted order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1:
    // 0, 1, 2, 16, 17, 18 get 3 bits (codes 000 001 010 011 100 101).
    const int clLengths[18] = {3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3};
    for (int l : clLengths)
        w.Bits(static_cast<uint32_t>(l), 3);
    auto zeros = [&](int count) { // with 18s of up to 138
        for (; count > 0; count -= std::min(count, 138)) {
            w.Code(5, 3);
            w.Bits(static_cast<uint32_t>(std::min(count, 138) - 11), 7);
        }
    };
    w.Code(3, 3); // 16: three times the previous length, 0
    w.Bits(0, 2);
    zeros(94);    // 3..96
    w.Code(2, 3); // 'a': 2
    zeros(158);   // 98..255
    w.Code(2, 3); // 256: 2
    zeros(29);    // 257..285
    w.Code(1, 3); // 286: 1
    w.Code(0, 3); // 287: 0
    w.Code(1, 3); // distance 0: 1
    // Codes: 286 -> 0, 'a' -> 10, 256 -> 11; distance 0 -> 0.
    w.Code(2, 2);
    w.Code(0, 1);
    w.Code(0, 1);
    w.Code(3, 2);
    return Wrap(w);
}

struct InflateCase {
    const char* name;
    std::string input;
    std::string expected;
};

const std::string kNineBitBytes(5, '\xc8');

std::vector<InflateCase> InflateCases() {
    return {
        {"stored", kHeader + std::string("\x01\x05\x00\xfa\xffhello", 10), "hello"},
        {"stored, wrong complement", kHeader + std::string("\x01\x05\x00\x00\x00hello", 10),
         "hello"},
        {"stored, cut inside", kHeader + std::string("\x01\x0a\x00\xf5\xffhel", 8), "hel"},
        {"stored, cut in its length", kHeader + std::string("\x01\x05", 2), ""},
        {"two stored blocks",
         kHeader + std::string("\x00\x02\x00\xfd\377ab\x01\x01\x00\xfe\377c", 13), "abc"},
        {"header check fails", std::string("\x78\x9d\x01\x05\x00\xfa\xffhello", 12), ""},
        {"method 7", std::string("\x77\x09\x01\x05\x00\xfa\xffhello", 12), ""},
        {"preset dictionary", std::string("\x78\x20\x01\x05\x00\xfa\xffhello", 12), ""},
        {"window size not looked at", std::string("\xf8\x00\x01\x05\x00\xfa\xffhello", 12),
         "hello"},
        {"empty input", "", ""},
        {"header only", kHeader, ""},
        {"block type 3", Wrap(BlockHeader(3)), ""},
        {"distance 1 length 10", FixedBlock({{'X'}, {264, 0}}), std::string(11, 'X')},
        {"length symbol 286", FixedBlock({{'a'}, {286, 0}}), std::string(259, 'a')},
        {"length symbol 287", FixedBlock({{'a'}, {287, 0}}), std::string(259, 'a')},
        {"distance symbol 30 ends the data", FixedBlock({{'a'}, {'b'}, {257, 30}, {'c'}}), "ab"},
        {"distance symbol 31 ends the data", FixedBlock({{'a'}, {'b'}, {257, 31}, {'c'}}), "ab"},
        {"reference before the start reads zeros", FixedBlock({{'a'}, {257, 4}}),
         std::string("a\0\0\0", 4)},
        {"data without end of block", FixedBlock({{'a'}, {'b'}}, false, false), "ab"},
        // 3 header bits and five 9-bit literals end on a byte boundary; the
        // 8-bit literal after them ends the input with fewer bits than the
        // longest fixed code, and is decoded all the same.
        {"cut before the trailer keeps the last code",
         FixedBlock({{200}, {200}, {200}, {200}, {200}, {'A'}}, false, false), kNineBitBytes + "A"},
        {"the same with its trailer", FixedBlock({{200}, {200}, {200}, {200}, {200}, {'A'}}),
         kNineBitBytes + "A"},
        {"dynamic: 288 codes, leading 16, symbol 286", DynamicBlockWith286(),
         std::string(259, 'a')},
        {"dynamic: 31 distance codes", Wrap(DynamicHeader(257, 31, 19)), ""},
    };
}

TEST(Inflate, EdgeCases) {
    for (const auto& c : InflateCases()) {
        auto stream = MakeStream<TvqFlateStream>(BoundedSource(c.input));
        EXPECT_EQ(RewindAndRead(*stream), c.expected) << c.name;
        EXPECT_EQ(RewindAndRead(*stream), c.expected) << c.name << " (read again after a rewind)";
        EXPECT_EQ(stream->ReadByte(), -1) << c.name;
    }
}

TEST(Inflate, NothingBeforeTheFirstRewind) {
    auto stream = MakeStream<TvqFlateStream>(BoundedSource(ZlibCompress("abc")));
    EXPECT_EQ(stream->ReadByte(), -1);
    EXPECT_EQ(RewindAndRead(*stream), "abc");
    EXPECT_EQ(stream->StreamKind(), skFlate);
    EXPECT_EQ(stream->Size(), 0);
}

// zlib output of every kind: levels 0 to 9, the strategies, data of sizes
// around the window and block limits.
TEST(Inflate, RoundTripThroughZlib) {
    struct Setting {
        int level;
        int strategy;
    };
    const Setting settings[] = {{0, Z_DEFAULT_STRATEGY},
                                {1, Z_DEFAULT_STRATEGY},
                                {6, Z_DEFAULT_STRATEGY},
                                {9, Z_FILTERED},
                                {6, Z_HUFFMAN_ONLY},
                                {6, Z_RLE},
                                {6, Z_FIXED}};
    const size_t sizes[] = {0,     1,     2,     3,     7,     100,   258,    259,    1000,
                            32767, 32768, 32769, 65535, 65536, 65537, 100000, 300001, 2000000};
    uint32_t seed = 1;
    for (size_t size : sizes)
        for (int kind = 0; kind < 3; ++kind)
            for (const auto& s : settings) {
                const std::string data = TestData(size, kind, seed++);
                ASSERT_EQ(Inflate(ZlibCompress(data, s.level, s.strategy)), data)
                    << "size " << size << " kind " << kind << " level " << s.level << " strategy "
                    << s.strategy;
            }
}

// Flushes and level changes in mid-stream put stored blocks (some empty)
// after dynamic ones, with whole bytes already taken into the bit buffer.
TEST(Inflate, StoredBlocksAfterCompressedOnes) {
    const std::string data = TestData(400000, 1, 7) + TestData(100000, 0, 8);
    z_stream z{};
    deflateInit(&z, 9);
    std::string out(deflateBound(&z, data.size()) + 4096, '\0');
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int flushes[] = {Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_BLOCK, Z_PARTIAL_FLUSH, Z_NO_FLUSH};
    size_t at = 0;
    for (int i = 0; at < data.size(); ++i) {
        const size_t piece = std::min<size_t>(data.size() - at, 777 + 5000 * (i % 7));
        if (i % 5 == 2) deflateParams(&z, i % 3 == 0 ? 0 : 9, Z_DEFAULT_STRATEGY);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + at));
        z.avail_in = static_cast<uInt>(piece);
        at += piece;
        deflate(&z, at == data.size() ? Z_FINISH : flushes[i % 5]);
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    EXPECT_EQ(Inflate(out), data);
}

// ReadByte, PeekByte and bulk reads of any size deliver the same bytes.
TEST(Inflate, ByteAndBulkReadsAgree) {
    const std::string data = TestData(200000, 1, 3);
    auto stream = MakeStream<TvqFlateStream>(BoundedSource(ZlibCompress(data, 9)));
    stream->Rewind();
    std::string byBytes;
    for (int b; (b = stream->PeekByte()) >= 0; byBytes.push_back(static_cast<char>(b)))
        ASSERT_EQ(stream->ReadByte(), b);
    EXPECT_EQ(byBytes, data);

    stream->Rewind();
    std::mt19937 rng(5);
    std::string bulk;
    std::vector<uint8_t> buffer(70000);
    for (int n; (n = stream->ReadBytes(buffer.data(), static_cast<int>(rng() % 70000))) > 0 ||
                stream->PeekByte() >= 0;)
        bulk.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(n));
    EXPECT_EQ(bulk, data);
}

// A stream cut anywhere delivers a prefix of its data: every code the cut
// left whole, which is what zlib gets out of the same bytes.
TEST(Inflate, CutStreamsDeliverAPrefix) {
    const std::string data = TestData(6000, 1, 11) + TestData(300, 0, 12);
    for (int level : {0, 9}) {
        const std::string compressed = ZlibCompress(data, level);
        for (size_t cut = 0; cut <= compressed.size(); ++cut) {
            const std::string ours = Inflate(compressed.substr(0, cut));
            std::string zlibs;
            ZlibInflate(compressed.substr(0, cut), zlibs);
            ASSERT_EQ(ours, data.substr(0, ours.size())) << "cut at " << cut;
            ASSERT_EQ(ours.size(), zlibs.size()) << "cut at " << cut;
        }
    }
}

// Data that inflates beyond the 32-bit byte counts ends at the cap.
TEST(Inflate, DecodedSizeIsCapped) {
    // 'a', then pairs of length 258 at distance 1 (13 bits each); the header,
    // the literal and one pair fill three bytes, and eight pairs 13 bytes.
    BitWriter prefix = BlockHeader(1);
    prefix.Fixed('a');
    prefix.Fixed(285);
    prefix.FixedDistance(0);
    BitWriter pattern;
    for (int i = 0; i < 8; ++i) {
        pattern.Fixed(285);
        pattern.FixedDistance(0);
    }
    ASSERT_EQ(prefix.Bytes().size(), 3u);
    ASSERT_EQ(pattern.Bytes().size(), 13u);
    std::string input = kHeader + prefix.Bytes();
    const int64_t patterns = vqLimits::kMaxDecodedBytes / (8 * 258) + 1000;
    input.reserve(input.size() + static_cast<size_t>(patterns) * 13);
    for (int64_t i = 0; i < patterns; ++i)
        input += pattern.Bytes();

    auto stream = MakeStream<TvqFlateStream>(BoundedSource(input));
    stream->Rewind();
    std::vector<uint8_t> buffer(1 << 20);
    int64_t total = 0;
    for (int n; (n = stream->ReadBytes(buffer.data(), static_cast<int>(buffer.size()))) > 0;)
        total += n;
    EXPECT_GE(total, vqLimits::kMaxDecodedBytes);
    EXPECT_LT(total, vqLimits::kMaxDecodedBytes + (1 << 20));
    EXPECT_LT(total, INT32_MAX);
}

// The two-level table decodes exactly like the one flat table of 2^maxLength
// entries that the canonical assignment fills in order, later codes
// overwriting earlier ones: for complete, incomplete and over-subscribed sets.
TEST(Inflate, HuffmanTableMatchesTheFlatTable) {
    std::mt19937 rng(42);
    std::vector<uint32_t> payload(288);
    for (uint32_t s = 0; s < 288; ++s)
        payload[s] = TvqFlateHuffManTab::Entry(TvqFlateHuffManTab::kOpLiteral, s);
    for (int round = 0; round < 600; ++round) {
        const int n = round % 3 == 0 ? 19 : round % 3 == 1 ? 30 : 288;
        const int density = 1 + static_cast<int>(rng() % 8); // 1 in density symbols has a code
        const int longest = 1 + static_cast<int>(rng() % 15);
        std::vector<uint8_t> lengths(static_cast<size_t>(n));
        for (auto& l : lengths)
            l = rng() % density == 0 ? static_cast<uint8_t>(1 + rng() % longest) : 0;

        int maxLength = 0;
        for (uint8_t l : lengths)
            maxLength = std::max<int>(maxLength, l);
        std::vector<std::pair<int, int>> flat(size_t{1} << maxLength, {0, 0});
        uint32_t code = 0;
        for (int len = 1; len <= maxLength; ++len, code <<= 1)
            for (int s = 0; s < n; ++s) {
                if (lengths[static_cast<size_t>(s)] != len) continue;
                uint32_t r = 0;
                for (int i = 0; i < len; ++i)
                    r |= ((code >> i) & 1) << (len - 1 - i);
                for (size_t i = r; i < flat.size(); i += size_t{1} << len)
                    flat[i] = {len, s};
                ++code;
            }

        for (int rootLimit : {7, 8, 10}) {
            TvqFlateHuffManTab table;
            table.Build(lengths.data(), n, payload.data(), rootLimit);
            ASSERT_EQ(table.MaxLength(), maxLength);
            for (size_t i = 0; i < flat.size(); ++i) {
                const uint32_t e = table.Lookup(i);
                if (flat[i].first == 0) {
                    ASSERT_EQ(TvqFlateHuffManTab::Op(e), TvqFlateHuffManTab::kOpError)
                        << "round " << round << " index " << i;
                } else {
                    ASSERT_EQ(static_cast<int>(TvqFlateHuffManTab::Length(e)), flat[i].first)
                        << "round " << round << " index " << i;
                    ASSERT_EQ(static_cast<int>(TvqFlateHuffManTab::Value(e)), flat[i].second)
                        << "round " << round << " index " << i;
                }
            }
        }
    }
}

} // namespace
