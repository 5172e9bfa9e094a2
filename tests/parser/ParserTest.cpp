#include <gtest/gtest.h>

#include "FakeDocument.h"
#include "FixturePdf.h"
#include "PDArray.h"
#include "PDDictionary.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDParser.h"
#include "PDStream.h"
#include "TestSupport.h"

namespace {

// The null resolver means references cannot be followed, which is enough for tests that look only
// at structure.
TvqPDObjectPtr ParseOne(const std::string& text, bool allowStreams = true) {
    TvqPDParser parser(nullptr, allowStreams, MemoryStreamOf(text));
    return parser.GetObject("", 0, 0);
}

// A short description of an object, enough to compare parse results.
std::string Describe(TvqPDBaseObject* object) {
    if (!object) return "nil";
    if (auto* i = object->As<TvqPDInteger>()) return std::to_string(i->Value());
    if (object->IsReference())
        return std::to_string(object->ObjectNumber()) + "R" + std::to_string(object->Generation());
    if (auto* a = object->As<TvqPDArray>()) {
        std::string s = "[";
        for (int k = 0; k < a->Count(); ++k)
            s += (k ? " " : "") + Describe(a->RawItem(k));
        return s + "]";
    }
    if (auto* d = object->As<TvqPDDictionary>()) {
        std::string s = "<<";
        for (int k = 0; k < d->Count(); ++k)
            s += " " + d->KeyAt(k) + "=" + Describe(d->RawValueAt(k));
        return s + " >>";
    }
    if (object->IsStream()) return "stream";
    if (object->IsNull()) return "null";
    if (object->IsError()) return "error";
    if (object->IsEOF()) return "eof";
    if (object->IsCommand()) return "cmd";
    return "other";
}

} // namespace

TEST(Parser, ObjectsFromTokens) {
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"5 0 R", "5R0"},
        {"5 0 obj", "5"},
        {"[1 2 R]", "[1R2]"},
        {"[1 2]", "[1 2]"},
        {"<< /A 1 /A 2 >>", "<< A=1 A=2 >>"},
        {"<< 1 /A 2 >>", "<< A=2 >>"},
        {"[1 [2 ] 3", "[1 [2] 3]"},
        // A stray token inside an array keeps its place as a null; the array
        // runs on to the end of the input.
        {"<< /A [1 /B >> 2 >>", "<< A=[1 other null 2 null] >>"},
        {"[500 ~ 600 { 700 } 800 \xA7 900]", "[500 null 600 null 700 null 800 null 900]"},
        // An empty dictionary is a value, in its place.
        {"[<< >> << /Predictor 12 >>]", "[<< >> << Predictor=12 >>]"},
        {"<< /A >>", "<< >>"},
        {"<< /A", "<< >>"},
        // A damaged object's containers end where the object ends or the
        // next one begins.
        {"<< /A [1 2 endobj", "<< A=[1 2] >>"},
        {"<< /A << /B 1 >> /C /D\n4 0 obj << /E 5 >>", "<< A=<< B=1 >> C=other >>"},
        {"[ 1 <</A 2 endobj 3 0 obj", "[1 << A=2 >>]"},
        {"", "eof"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(ParseOne(c.input).get()), c.expected) << c.input;
}

TEST(Parser, CurrentIsTheTokenAfterTheObject) {
    TvqPDParser parser(nullptr, true, MemoryStreamOf("5 0 obj 7"));
    EXPECT_EQ(Describe(parser.GetObject("", 0, 0).get()), "5");
    // Telling "5" from "5 0 R" takes reading ahead; the tokens read must not be lost, so "0" comes
    // next.
    EXPECT_EQ(Describe(&parser.Current()), "0");
}

TEST(Parser, DeepNestingLeavesOutOnlyTheTooDeepValue) {
    // A million open brackets would exhaust the call stack if each one cost a nested call.
    // Unclosed arrays still yield an array.
    EXPECT_TRUE(ParseOne(std::string(1000000, '[')).get()->IsArray());
    EXPECT_TRUE(ParseOne(std::string(200, '[') + std::string(200, ']'))->IsArray());
    std::string dicts;
    for (int i = 0; i < 100000; ++i)
        dicts += "<</A ";
    EXPECT_TRUE(ParseOne(dicts)->IsDictionary());
    // What stands beside and after the deep value stays.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The parser has to pass over the deep value up to its matching bracket. Stopping early would
    // take leftover brackets for keys or values and lose /B or the 7.
    TvqPDParser parser(nullptr, false, MemoryStreamOf("<< /A 1 /Deep " + deep + " /B 2 >> 7"));
    auto object = parser.GetObject("", 0, 0);
    auto* dictionary = object->As<TvqPDDictionary>();
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(Describe(dictionary->Lookup("A")), "1");
    EXPECT_EQ(Describe(dictionary->Lookup("B")), "2");
    EXPECT_EQ(Describe(&parser.Current()), "7");
}

TEST(Parser, StreamsWithoutALengthEndAtEndstream) {
    EXPECT_TRUE(ParseOne("<< /Length 3 >>\nstream\nabc\nendstream\nendobj")->IsStream());
    EXPECT_TRUE(ParseOne("<< >>\nstream\nabc\nendstream")->IsStream());
    // With neither "endstream" nor "endobj" to end the data, the result is an error object, not a
    // stream.
    EXPECT_TRUE(ParseOne("<< >>\nstream\nabc with no end")->IsError());
    // With streams not allowed, the dictionary is returned by itself.
    EXPECT_TRUE(ParseOne("<< /Length 3 >>\nstream\nabc\nendstream", false)->IsDictionary());
}

namespace {

// The data of stream object `number` of a fixture file.
std::string StreamData(FakeDocument& document, int number) {
    auto* object = document.ObjectByNumber(number);
    auto* stream = object ? object->As<TvqPDStream>() : nullptr;
    if (!stream) return "<not a stream>";
    // Parsing or an earlier read may have moved the position, so reading starts from a rewind.
    stream->Rewind();
    return ReadAll(*stream->Data());
}

} // namespace

TEST(Parser, StreamDataWindow) {
    FixturePdf pdf;
    // The length is a reference to object 2, which stands later in the file.
    pdf.Object(1, "<< /Length 2 0 R >>\nstream\nhello\nendstream");
    pdf.Object(2, "5");
    pdf.Object(3, "<< /Length 3 >>\nstream\nhello\nendstream");   // too short
    pdf.Object(4, "<< /Length 4 >>\nstream \r\nabcd\nendstream"); // blanks before the line end
    pdf.Object(5, "<< /Length 4 >>\nstream\r\nabcd\nendstream");  // CR LF line end
    pdf.Object(6, "<< /Length /X >>\nstream\nabcd\nendstream");
    pdf.Object(7, "<< /Length 5000 >>\nstream\r\nlong\r\nendstream"); // too long
    pdf.Object(8, "<< /Length -5 >>\nstream\nnegative\nendstream");
    // Here "endobj" has to end the data, as there is no "endstream".
    pdf.Object(9, "<< /Length 4 >>\nstream\nno keyword at all\nendobj");
    FakeDocument document(pdf.Finish(""));
    EXPECT_EQ(StreamData(document, 1), "hello");
    EXPECT_EQ(StreamData(document, 4), "abcd");
    EXPECT_EQ(StreamData(document, 5), "abcd");
    // Where /Length does not lead to "endstream", the data ends at the keyword
    // (or at "endobj") and /Length becomes the size it really has.
    const std::pair<int, std::string> repaired[] = {
        {3, "hello"}, {6, "abcd"}, {7, "long"}, {8, "negative"}, {9, "no keyword at all"}};
    for (const auto& [number, data] : repaired) {
        SCOPED_TRACE(number);
        EXPECT_EQ(StreamData(document, number), data);
        auto* stream = document.ObjectByNumber(number)->As<TvqPDStream>();
        // LookupRaw does not follow references, so the repaired entry must itself be an integer:
        // the name /X in object 6 becomes 4, and 5000 in object 7 becomes 4. The line end before
        // the keyword is not counted.
        const auto* length = stream->Dictionary()->LookupRaw("Length")->As<TvqPDInteger>();
        ASSERT_NE(length, nullptr);
        EXPECT_EQ(length->Value(), static_cast<int32_t>(data.size()));
    }
}

TEST(Parser, LoneCrAfterStreamSwallowsALeadingLineFeedOfTheData) {
    FixturePdf pdf;
    // Two readings fit a length of 3: "ab" with its line feed, or, if CR alone ended the line, a
    // line feed with "ab". The test settles on the first.
    pdf.Object(1, "<< /Length 3 >>\nstream\r\nab\nendstream");
    FakeDocument document(pdf.Finish(""));
    // The CR LF ends the keyword's line, so the data is "ab\n" cut to 3 bytes.
    EXPECT_EQ(StreamData(document, 1), "ab\n");
}
