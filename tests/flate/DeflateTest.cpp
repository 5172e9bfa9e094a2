// The Flate encoder: zlib deflate at level 1, byte for byte, into the
// filter stream's source (strings) or into a target's platform stream (the
// whole source platform stream).
#include <gtest/gtest.h>

#include "FlateTestSupport.h"

namespace {

std::string Level1(const std::string& data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.data()), data.size(), 1);
    out.resize(size);
    return out;
}

TEST(Deflate, EncodeStringWritesZlibLevel1ToTheSource) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{70000}, size_t{1} << 20}) {
        const std::string data = TestData(size, 1, static_cast<uint32_t>(size));
        auto target = std::make_shared<PlatformMemoryStream>();
        auto stream = MakeStream<TvqFlateStream>(MakeStream<TvqMemoryStream>(target, 0, 0, false));
        const int written = stream->WriteString(data);
        EXPECT_EQ(target->Bytes(), Level1(data)) << size;
        EXPECT_EQ(written, static_cast<int>(target->Bytes().size())) << size;
        EXPECT_EQ(Inflate(target->Bytes()), data) << size;
    }
}

TEST(Deflate, EncodeToCompressesTheWholeSourceAtTheTargetsPosition) {
    const std::string data = TestData(300000, 1, 4);
    auto source = std::make_shared<PlatformMemoryStream>(data);
    auto stream = MakeStream<TvqFlateStream>(MakeStream<TvqMemoryStream>(source, 0, 0, false));
    source->Seek(1234, SeekOrigin::soBeginning); // the encoder starts at the first byte anyway

    auto target = std::make_shared<PlatformMemoryStream>(std::string("prefix"));
    auto targetStream = MakeStream<TvqMemoryStream>(target, 0, 0, false);
    target->Seek(0, SeekOrigin::soEnd);
    const int size = stream->EncodeTo(*targetStream, 0);
    EXPECT_EQ(target->Bytes(), "prefix" + Level1(data));
    EXPECT_EQ(size, static_cast<int>(target->Bytes().size()));
}

} // namespace
