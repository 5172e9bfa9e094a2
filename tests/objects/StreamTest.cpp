/*
 * Checks how stream objects hold, copy and rewind the data beneath them, and how a collection
 * files objects under their numbers. Clone shares both data and dictionary with its source, while
 * CopyFrom takes the data from below the filter and gives the target a dictionary of its own, tied
 * to the target's document. The tests drop the source before reading from the copy, so a copy that
 * only borrowed its data would fail. Rewind failures come from a stub stream that throws one of
 * two exceptions.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <new>

#include "FakeResolver.h"
#include "Leafwright.h"
#include "Limits.h"
#include "PDCollection.h"
#include "PDDictionary.h"
#include "PDInteger.h"
#include "PDNull.h"
#include "PDStream.h"
#include "PlatformStream.h"
#include "TestSupport.h"

namespace {

// A data stream that cannot be rewound: its device is gone, or memory ran out.
class UnrewindableStream final : public TvqBaseStream {
public:
    explicit UnrewindableStream(bool outOfMemory = false) : outOfMemory_(outOfMemory) {}
    int PeekByte() override { return -1; }
    int ReadByte() override { return -1; }
    int64_t Position() override { return 0; }
    TvqBaseStream* InnermostSource() override { return this; }
    TvqBaseStream* RawSource() override { return this; }
    int64_t Size() override { return 0; }
    // The flag picks between a device failure, which the stream object translates, and a failed
    // allocation, which it must let through.
    void Rewind() override {
        if (outOfMemory_) throw std::bad_alloc();
        throw EPlatformStream("device gone", EIO);
    }
    void Seek(int64_t, SeekOrigin) override {}
    TvqStreamKind StreamKind() override { return skPlain; }
    TvqStreamRef SubStream(int64_t, int64_t, bool) override { return nullptr; }
    int64_t StartOffset() override { return 0; }
    void ShiftStart(int64_t) override {}

private:
    bool outOfMemory_;
};

// Returns shared ownership, because a stream and its clone hold the same dictionary. It belongs to
// no document.
std::shared_ptr<TvqPDDictionary> LengthDictionary(int length) {
    auto dictionary = std::make_shared<TvqPDDictionary>(nullptr);
    dictionary->AddEntry("Length", std::make_unique<TvqPDInteger>(length));
    return dictionary;
}

} // namespace

TEST(Stream, CloneSharesDataAndDictionary) {
    TvqStreamRef data = MemoryStreamOf("abc");
    auto stream = std::make_unique<TvqPDStream>(data, LengthDictionary(3), 8, 0);
    // One share is the test's own reference and one is the stream's; the clone below adds a third.
    EXPECT_EQ(data->Shares(), 2);
    auto clone = stream->Clone();
    auto* copy = clone->As<TvqPDStream>();
    EXPECT_EQ(copy->Data(), data.get());
    EXPECT_EQ(data->Shares(), 3);
    EXPECT_EQ(copy->Dictionary(), stream->Dictionary());
    EXPECT_EQ(copy->ObjectNumber(), 8);
    stream.reset(); // the clone keeps data and dictionary alive
    // The stream's share is gone, which leaves the test's and the clone's.
    EXPECT_EQ(data->Shares(), 2);
    copy->Rewind();
    EXPECT_EQ(copy->ReadByte(), 'a');
    EXPECT_NE(copy->Dictionary()->Lookup("Length"), nullptr);
}

TEST(Stream, CopyFromTakesEncodedSourceAndCopiesDictionary) {
    TvqStreamRef raw = MemoryStreamOf("xyz");
    auto source =
        std::make_unique<TvqPDStream>(MakeStream<TvqEOFStream>(raw), LengthDictionary(3), 4, 0);
    // Declared before the target so that it is destroyed after it: the target's dictionary keeps a
    // pointer to this document.
    FakeResolver document;
    TvqPDStream target(&document);
    target.CopyFrom(*source);
    EXPECT_EQ(target.Data(), raw.get()) << "the innermost source, not the filter";
    EXPECT_NE(target.Dictionary(), source->Dictionary());
    EXPECT_EQ(target.Dictionary()->Document(), &document);
    EXPECT_EQ(target.ObjectNumber(), 4);
    source.reset();
    raw.reset(); // the copy holds its own share
    target.Rewind();
    EXPECT_EQ(target.ReadByte(), 'x');
    auto* length = target.Dictionary()->Lookup("Length");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->As<TvqPDInteger>()->Value(), 3);
}

TEST(Stream, RewindFailuresBecomeInvalidStream) {
    TvqPDStream broken(TvqStreamRef::Adopt(new UnrewindableStream), LengthDictionary(0));
    EXPECT_THROW(broken.Rewind(), ExInvalidStream);
    // Memory running out is no fault of the stream: it travels on.
    TvqPDStream starved(TvqStreamRef::Adopt(new UnrewindableStream(true)), LengthDictionary(0));
    EXPECT_THROW(starved.Rewind(), std::bad_alloc);
    TvqPDStream empty(nullptr);
    // Caught by hand because the message is checked as well as the type.
    try {
        empty.Rewind();
        FAIL() << "no exception";
    } catch (const ExInvalidStream& error) {
        EXPECT_STREQ(error.what(), "Invalid Stream");
    }
    // Without data, reading reports the end with -1, while rewinding and writing throw.
    EXPECT_EQ(empty.ReadByte(), -1);
    EXPECT_THROW(empty.WriteString("x"), ExInvalidStream);
}

TEST(Collection, PutAndGet) {
    FakeResolver document;
    TvqPDCollection collection(&document);
    EXPECT_EQ(collection.Document(), &document);
    EXPECT_EQ(collection.Put(std::make_unique<TvqPDInteger>(1, 3, 0)), nullptr);
    // Size is the highest number in use plus one, not a count of objects: a single object with
    // number 3 gives 4.
    EXPECT_EQ(collection.Size(), 4);
    // Numbers below zero, free places and numbers past the end all give null, so callers need no
    // range check before Get.
    for (int number : {-1, 0, 2, 4, 1000})
        EXPECT_EQ(collection.Get(number), nullptr) << number;
    ASSERT_NE(collection.Get(3), nullptr);
    EXPECT_EQ(collection.Get(3)->As<TvqPDInteger>()->Value(), 1);

    auto displaced = collection.Put(std::make_unique<TvqPDInteger>(2, 3, 0));
    ASSERT_NE(displaced, nullptr) << "the object stored before comes back to the caller";
    EXPECT_EQ(displaced->As<TvqPDInteger>()->Value(), 1);
    EXPECT_EQ(collection.Get(3)->As<TvqPDInteger>()->Value(), 2);

    try {
        collection.Put(nullptr);
        FAIL() << "no exception";
    } catch (const ExMisuse& error) {
        EXPECT_EQ(error.Kind(), FailureKind::fkFault);
    }
    // A direct object has the number -1 and so no place to go. The next case is one past the
    // highest number allowed.
    EXPECT_THROW(collection.Put(std::make_unique<TvqPDNull>()), ExInvalidObject) << "direct";
    EXPECT_THROW(collection.Put(std::make_unique<TvqPDNull>(vqLimits::kMaxObjectNumber + 1, 0)),
                 ExInvalidObject);
    // Neither the replacement nor the refused calls changed the size.
    EXPECT_EQ(collection.Size(), 4);
}
