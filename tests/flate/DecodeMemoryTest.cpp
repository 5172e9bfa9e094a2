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
#include "ModelDocuments.h"
#include "ObjectStream.h"
#include "PDArray.h"
#include "PDDictionary.h"
#include "PDStream.h"
#include "PeerTools.h"
#include "TestSupport.h"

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
private:
    const TvqPDStream::LimitScope limit_{kLimit};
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

// The objects of an object stream whose data goes on far past the limit
// after them are read, decoding no more than they need; an object that does
// not end within the limit fails with the limit's error, naming the object
// stream.
TEST_F(DecodeMemory, ObjectStreamBombYieldsTheObjectsWithinTheLimit) {
    const std::string beyond = std::to_string(kLimit + 100);
    for (const char fill : {' ', '\0'}) {
        const std::string filler(64 << 20, fill);
        const std::string head = "6 0 7 11 8 20 9 " + beyond + " ";
        FakeDocument file(FileWithStream("/Type /ObjStm /N 4 /First " + std::to_string(head.size()),
                                         head + "<< /A 1 >> [1 2 3] " + filler));
        const size_t peak = LargestAllocationOf([&] {
            TvqObjectStream objects(file.XRef(), 5);
            ASSERT_EQ(objects.Count(), 4);
            auto dictionary = objects.ObjectAt(0, 6);
            ASSERT_TRUE(dictionary->IsDictionary());
            EXPECT_EQ(dictionary->As<TvqPDDictionary>()->Count(), 1);
            auto array = objects.ObjectAt(1, 7);
            ASSERT_TRUE(array->IsArray());
            EXPECT_EQ(array->As<TvqPDArray>()->Count(), 3);
            // Within the limit, but what stands there runs on past it; and
            // past the limit.
            for (const int number : {8, 9}) {
                try {
                    objects.ObjectAt(number - 6, number);
                    ADD_FAILURE() << "no error for " << number;
                } catch (const ExStreamTooLarge& error) {
                    EXPECT_EQ(error.ObjectNumber(), 5);
                }
            }
        });
        EXPECT_LT(peak, kLimit * 6 / 5);
    }
}

// A file whose catalog, page tree and page sit in an object stream whose data
// expands hugely after them opens and is written again soundly.
TEST_F(DecodeMemory, DocumentInABombedObjectStreamOpensAndSaves) {
    const std::string objects[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>"};
    std::string head, body;
    for (int i = 0; i < 3; ++i) {
        head += std::to_string(i + 1) + " " + std::to_string(body.size()) + " ";
        body += objects[i] + "\n";
    }
    FixturePdf pdf;
    pdf.Stream(4,
               "/Type /ObjStm /N 3 /First " + std::to_string(head.size()) + " /Filter /FlateDecode",
               ZlibCompress(head + body + std::string(64 << 20, '\0'), 9));
    // A cross-reference stream: /W [1 4 2], object 0 free, 1 to 3 in the
    // object stream, 4 and 5 at their offsets.
    const int64_t xrefAt = pdf.Size();
    auto row = [](int type, int64_t field2, int field3) {
        std::string bytes(1, char(type));
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((field2 >> shift) & 0xFF);
        return bytes + char((field3 >> 8) & 0xFF) + char(field3 & 0xFF);
    };
    std::string rows = row(0, 0, 0xFFFF);
    for (int i = 0; i < 3; ++i)
        rows += row(2, 4, i);
    rows += row(1, pdf.OffsetOf(4), 0) + row(1, xrefAt, 0);
    pdf.Raw("5 0 obj\n<< /Type /XRef /Size 6 /W [1 4 2] /Root 1 0 R /Length " +
            std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n");
    pdf.Raw("startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n");

    auto document = OpenBytes(pdf.Bytes());
    ASSERT_EQ(document->PageCount(), 1);
    TempDir dir;
    SaveToFile(*document, dir / "saved.pdf");
    ExpectSound(dir / "saved.pdf", 1);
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
