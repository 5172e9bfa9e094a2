// Every Flate stream of the corpus inflates through our inflater to exactly
// what zlib's inflate gives. The streams are found by a plain byte scan (the
// dictionary between "obj" and "stream" names /FlateDecode and no other
// filter); streams zlib itself cannot inflate (encrypted data, damage) are
// skipped.
#include <gtest/gtest.h>

#include "FlateTestSupport.h"
#include "RawStreams.h"
#include "TestSupport.h"

namespace {

TEST(FlateCorpus, InflatesLikeZlib) {
    int checked = 0;
    for (const auto& corpus : CorpusFiles()) {
        const std::string file = ReadFileBytes(corpus.path);
        for (const auto& stream : FlateStreams(file)) {
            std::string expected;
            if (!ZlibInflate(stream.data, expected)) continue;
            ASSERT_EQ(Inflate(stream.data), expected)
                << corpus.file << ", stream keyword at offset " << stream.offset;
            ++checked;
        }
    }
    EXPECT_GT(checked, 500) << "the scan found too few Flate streams";
    std::cout << checked << " corpus streams checked\n";
}

} // namespace
