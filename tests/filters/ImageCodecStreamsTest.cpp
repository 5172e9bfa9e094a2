/*
 * Feeds the same bytes to four image codec streams and checks that each passes them on unchanged,
 * names its own kind, exposes its plain source and accepts no writes.
 */
#include <gtest/gtest.h>

#include "FilterTestSupport.h"
#include "ImageCodecStreams.h"

// Image data is never decoded: each codec stream delivers its source bytes
// unchanged and tells its kind.
TEST(ImageCodecStreams, DeliverTheirSourceBytes) {
    const std::string jpeg = "\xFF\xD8\xFF\xE0 image bytes \xFF\xD9";
    const struct {
        TvqStreamRef stream;
        TvqStreamKind kind;
    } cases[] = {
        {MakeStream<TvqCCITTStream>(MemoryStreamOf(jpeg)), skCCITTFax},
        {MakeStream<TvqDCTStream>(MemoryStreamOf(jpeg)), skDCT},
        {MakeStream<TvqJBIG2Stream>(MemoryStreamOf(jpeg)), skJBIG2},
        {MakeStream<TvqJPXStream>(MemoryStreamOf(jpeg)), skJPX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.stream->StreamKind(), c.kind);
        EXPECT_EQ(Decoded(*c.stream), jpeg);
        // The unchecked cast is valid only while every stream in the table derives from
        // TvqFilterStream, so a new case must too.
        auto* filter = static_cast<TvqFilterStream*>(c.stream.get());
        EXPECT_EQ(filter->Source()->StreamKind(), skPlain);
        EXPECT_EQ(filter->WriteString("x"), 0) << "nothing encodes with an image codec";
    }
}
