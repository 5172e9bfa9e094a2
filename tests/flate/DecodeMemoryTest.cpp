// Decompression bombs fail against the decode limit without ever holding
// much more than the limit: the largest single allocation made while a bomb
// is read or written again stays below 1.2 times the limit.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "FakeDocument.h"
#include "FixturePdf.h"
#include "FlateTestSupport.h"
#include "Leafwright.h"
#include "ObjectStream.h"
#include "PDStream.h"

namespace {

std::atomic<bool> tracking{false};
std::atomic<size_t> largest{0};

} // namespace

// Not inlined: the compiler must not pair malloc and free across them.
[[gnu::noinline]] void* operator new(size_t size) {
    if (tracking.load(std::memory_order_relaxed)) {
        size_t seen = largest.load(std::memory_order_relaxed);
        while (size > seen && !largest.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

// The nothrow form too (the standard library's sorting takes its buffer so),
// so every block the replaced delete frees came from malloc.
[[gnu::noinline]] void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

[[gnu::noinline]] void operator delete(void* block) noexcept {
    std::free(block);
}

[[gnu::noinline]] void operator delete(void* block, size_t) noexcept {
    std::free(block);
}

namespace {

constexpr int64_t kLimit = 16 << 20;

// The largest single allocation that the call makes.
template <class Call> size_t LargestAllocationOf(Call call) {
    largest = 0;
    tracking = true;
    try {
        call();
    } catch (...) {
        tracking = false;
        throw;
    }
    tracking = false;
    return largest;
}

// Runs the test body with the decode limit lowered to kLimit.
class DecodeMemory : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = TvqPDStream::DecodeLimit();
        TvqPDStream::SetDecodeLimit(kLimit);
    }
    void TearDown() override { TvqPDStream::SetDecodeLimit(saved_); }

private:
    int64_t saved_ = 0;
};

// A file whose object 5 is a Flate stream of the data, with the extra
// dictionary entries.
std::string FileWithStream(const std::string& entries, const std::string& data) {
    FixturePdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.Stream(5, "/Filter /FlateDecode " + entries, ZlibCompress(data, 9));
    return pdf.Finish("/Root 1 0 R");
}

} // namespace

TEST_F(DecodeMemory, ObjectStreamBombFailsHoldingLessThanTheLimit) {
    const std::string head = "6 0 ";
    FakeDocument file(FileWithStream("/Type /ObjStm /N 1 /First 4",
                                     head + "<< /A 1 >>" + std::string(64 << 20, ' ')));
    const size_t peak = LargestAllocationOf([&] {
        try {
            TvqObjectStream objects(file.XRef(), 5);
            ADD_FAILURE() << "no error";
        } catch (const ExStreamTooLarge& error) {
            EXPECT_EQ(error.ObjectNumber(), 5);
        }
    });
    EXPECT_LT(peak, kLimit * 6 / 5);
}

TEST_F(DecodeMemory, StreamBombWrittenAgainFailsHoldingLessThanTheLimit) {
    FakeDocument file(FileWithStream("", std::string(64 << 20, '\0')));
    auto* stream = file.ObjectByNumber(5)->As<TvqPDStream>();
    ASSERT_NE(stream, nullptr);
    const size_t peak = LargestAllocationOf([&] {
        EXPECT_THROW(stream->EncodeForWrite(), ExStreamTooLarge);
        EXPECT_THROW(stream->DecodedBytes(), ExStreamTooLarge);
    });
    EXPECT_LT(peak, kLimit * 6 / 5);
}

TEST_F(DecodeMemory, DataBelowTheLimitIsDeliveredWhole) {
    // Longer than a piece, so it is counted before it is read.
    std::string data;
    for (int i = 0; data.size() < (3u << 20); ++i)
        data += std::to_string(i) + " ";
    FakeDocument file(FileWithStream("", data));
    auto* stream = file.ObjectByNumber(5)->As<TvqPDStream>();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->DecodedBytes(), data);
    EXPECT_EQ(Inflate(stream->EncodeForWrite()), data);
}
