/*
 * Builds small PDF files in memory, many of them damaged on purpose, and checks what the
 * cross-reference reading makes of them. FixturePdf writes the objects and knows their offsets; a
 * test then edits the bytes or adds a table by hand, and loads the result into a FakeDocument.
 * Edits keep the length, or fall behind the objects, so that the offsets not under test stay
 * right. Most tests then fetch integer objects as probes, and Repaired tells whether an object
 * came through its entry or had to be searched for.
 */
#include <gtest/gtest.h>

#include "FakeDocument.h"
#include "FixturePdf.h"
#include "Leafwright.h"
#include "PDDictionary.h"
#include "PDInteger.h"
#include "PDName.h"
#include "TestSupport.h"

namespace {

// Gives -999 both for a missing object and for one that is no integer; no fixture here uses that
// value.
int IntegerObject(FakeDocument& document, int number) {
    auto* object = document.ObjectByNumber(number);
    auto* integer = object ? object->As<TvqPDInteger>() : nullptr;
    return integer ? integer->Value() : -999;
}

int64_t StartXrefOf(const std::string& bytes) {
    TvqPDXRef xref(nullptr, MemoryStreamOf(bytes));
    return xref.StartXref();
}

// A big-endian field of width bytes.
std::string Field(uint32_t value, int width) {
    std::string s;
    // Highest byte first: 258 in two bytes gives 1, then 2. A width of 0 gives an empty string,
    // which a /W with a missing field relies on.
    for (int i = width - 1; i >= 0; --i)
        s.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return s;
}

} // namespace

TEST(StartXref, FindsTheKeywordNearestTheEnd) {
    const std::string padding(3000, ' ');
    struct Case {
        std::string bytes;
        int64_t value;
    } cases[] = {
        {"x\nstartxref\n123\n%%EOF", 123},
        {"x\nStartXRef\n123\n%%EOF", 123},
        {"x\nstartxref\n 1234 \n%%EOF", 1234},
        {"startxref\n11\n%%EOF\nstartxref\n22\n%%EOF", 22},        // an incremental update
        {"startxref\n11\n%%EOF" + padding + "x", 11},              // found in an earlier window
        {"startxref\n11\n" + std::string(2000000, ' ') + "x", 11}, // only by the whole-file search
        {"mystartxref\n11\nstartxrefs 5 startxref 33", 33},        // whole words only
    };
    // The message is cut to 40 characters because one case holds two million blanks.
    for (const auto& c : cases)
        EXPECT_EQ(StartXrefOf(c.bytes), c.value) << c.bytes.substr(0, 40);
    // A keyword followed by something that is no number counts as not found, while empty input is
    // refused as no PDF at all.
    EXPECT_THROW(StartXrefOf("startxref\n12a\n%%EOF"), ExStartXrefNotFound);
    EXPECT_THROW(StartXrefOf("no keyword here"), ExStartXrefNotFound);
    EXPECT_THROW(StartXrefOf(""), ExInvalidPDFFile);
}

TEST(XRef, NewerSectionWinsAndPrevLoopsEnd) {
    FixturePdf pdf;
    pdf.Object(1, "10");
    pdf.Object(2, "20");
    pdf.Finish("");
    // Taken before the second Finish, while the last table in the bytes is still the first
    // section. The "0 1" keeps the search off the startxref keyword.
    const int64_t firstXref = pdf.Bytes().rfind("xref\n0 1");
    pdf.Object(2, "21");
    FakeDocument updated(pdf.Finish("/Prev " + std::to_string(firstXref)));
    EXPECT_TRUE(updated.Loaded());
    EXPECT_EQ(IntegerObject(updated, 1), 10);
    EXPECT_EQ(IntegerObject(updated, 2), 21);

    // A /Prev that points back at the newest section must not loop.
    FixturePdf loop;
    loop.Object(1, "10");
    const std::string bytes = loop.Finish("");
    // The leading line end rules out the tail of "startxref"; the 1 steps over it to the x.
    const int64_t xref = bytes.find("\nxref\n") + 1;
    // Both /Prev and startxref name the same table, so a reader that keeps no note of the sections
    // it has read would go round forever.
    std::string looped = bytes.substr(0, bytes.rfind("trailer")) + "trailer\n<< /Size 2 /Prev " +
                         std::to_string(xref) + " >>\nstartxref\n" + std::to_string(xref) +
                         "\n%%EOF";
    FakeDocument document(looped);
    EXPECT_EQ(IntegerObject(document, 1), 10);
}

TEST(XRef, TableStartingAtOneShiftsLookups) {
    // The table says "1 4" but its first line is the free entry of object 0.
    FixturePdf pdf;
    pdf.Object(1, "10");
    pdf.Object(2, "20");
    pdf.Object(3, "30");
    std::string bytes = pdf.Finish("");
    // The fixture writes object 0 under "0 1" and the others under "1 3". One header, "1 4", is
    // put in place of the two.
    const size_t header = bytes.find("xref\n0 1\n");
    bytes.replace(header, 9, "xref\n1 4\n");
    const size_t sub = bytes.find("\n1 3\n", header);
    // Leaves one line end. The cut lies behind the objects and the xref keyword, so the offsets
    // and startxref still hold.
    bytes.erase(sub, 4);
    FakeDocument document(bytes);
    // The entries claim numbers 1 to 4 but belong to 0 to 3: object 3 stands under 4, and a shift
    // of 1 finds it.
    EXPECT_EQ(document.XRef().Table().NumberShift(), 1);
    EXPECT_EQ(IntegerObject(document, 3), 30);
}

TEST(XRef, LooseTableLayoutsReadTheSame) {
    FixturePdf pdf;
    pdf.Object(1, "10");
    pdf.Object(2, "20");
    const std::string offsets[] = {std::to_string(pdf.OffsetOf(1)),
                                   std::to_string(pdf.OffsetOf(2))};
    const int64_t xref = pdf.Size();
    // Offsets without leading zeros, a one-digit generation, extra blanks and bare line ends: the
    // entries are not 20 bytes long and cannot be read at fixed steps.
    pdf.Raw("xref\n0 3\n0000000000 65535 f\n" + offsets[0] + "  0 n\n" + offsets[1] +
            " 00000   n\ntrailer << /Size 3 >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF");
    FakeDocument document(pdf.Bytes());
    EXPECT_EQ(IntegerObject(document, 1), 10);
    EXPECT_EQ(IntegerObject(document, 2), 20);
}

TEST(XRef, OffsetsThatMissTheHeaderAreFoundByScanning) {
    FixturePdf pdf;
    pdf.Object(1, "10");
    pdf.Object(2, "20");
    std::string bytes = pdf.Finish("");
    // Finds the entry by its own text, ten digits with leading zeros, so an offset of 9 is sought
    // as "0000000009 00000 n". Those 18 characters are replaced by 18 others.
    auto patch = [&](int number, int64_t offset) {
        char line[21];
        std::snprintf(line, sizeof line, "%010lld 00000 n", static_cast<long long>(offset));
        const std::string old = bytes.substr(0, 0);
        const std::string from = std::to_string(pdf.OffsetOf(number));
        const size_t at = bytes.find(std::string(10 - from.size(), '0') + from + " 00000 n");
        bytes.replace(at, 18, line);
    };
    patch(1, pdf.OffsetOf(1) - 1); // the line end before the header: still fine
    patch(2, pdf.OffsetOf(2) + 2); // inside the header: "0 obj" is no header of 2
    FakeDocument document(bytes);
    EXPECT_EQ(IntegerObject(document, 1), 10);
    // Must come before object 2 is fetched: the search happens on the fetch, not on loading.
    EXPECT_FALSE(document.XRef().Repaired());
    // The file's own header of object 2 is found, and the table counts as
    // repaired.
    EXPECT_EQ(IntegerObject(document, 2), 20);
    EXPECT_TRUE(document.XRef().Repaired());
    // Numbers that no object has stay null even after the repair.
    EXPECT_EQ(document.ObjectByNumber(7), nullptr);
    EXPECT_EQ(document.ObjectByNumber(-1), nullptr);
}

namespace {

// A file with an object stream (objects 10 and 11) and a cross-reference
// stream with the given /W, entries written for those widths.
std::string ObjectStreamFile(const std::string& offsetsHeader, const std::string& w = "[1 2 1]") {
    FixturePdf pdf;
    // The integer starts at 0 and the string at 4, so "10 0 11 4 " is the right header; its
    // length, 10, becomes /First.
    const std::string objects = "100 (a string)";
    pdf.Stream(3, "/Type /ObjStm /N 2 /First " + std::to_string(offsetsHeader.size()),
               offsetsHeader + objects);
    const int64_t objStm = pdf.OffsetOf(3);
    pdf.Object(4, "<< /Type /Catalog >>");
    const int64_t catalog = pdf.OffsetOf(4);
    const int64_t xrefAt = pdf.Size();
    // Reads the digits by their place in the text, so w must have three single digits parted by
    // single blanks.
    const int widths[3] = {w[1] - '0', w[3] - '0', w[5] - '0'};
    auto entry = [&](uint32_t type, uint32_t f2, uint32_t f3) {
        return Field(type, widths[0]) + Field(f2, widths[1]) + Field(f3, widths[2]);
    };
    // Six rows for objects 0 to 5. Numbers 1 and 2 are in use at offset 0 but have no object; the
    // last row is for this cross-reference stream itself.
    std::string rows = entry(0, 0, 255) + entry(1, 0, 0) + entry(1, 0, 0) +
                       entry(1, static_cast<uint32_t>(objStm), 0) +
                       entry(1, static_cast<uint32_t>(catalog), 0) +
                       entry(1, static_cast<uint32_t>(xrefAt), 0);
    // Type 2 names the object stream, 3, and the place inside it. With /W [1 2 1] the first row is
    // the bytes 2, 0, 3, 0. Together the eight rows match the /Index of 6 from 0 and 2 from 10.
    rows += entry(2, 3, 0) + entry(2, 3, 1);
    pdf.Raw("5 0 obj\n<< /Type /XRef /Size 12 /Index [0 6 10 2] /W " + w + " /Root 4 0 R /Length " +
            std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\n");
    pdf.Raw("startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n");
    return pdf.Bytes();
}

} // namespace

// The number inside "%10" must not be taken for a header entry, and the comment "% ten" ends at a
// bare carriage return.
TEST(XRef, CrossReferenceStreamsAndObjectStreams) {
    // Comments in the header or before /First are blanks like any other.
    for (const std::string header : {"10 0 11 4 ", "10 0 11 4\n%10\n", "10 0 % ten\r11 4\n"}) {
        SCOPED_TRACE(header);
        FakeDocument document(ObjectStreamFile(header));
        ASSERT_TRUE(document.Loaded());
        EXPECT_TRUE(document.XRef().HasXRefStream());
        EXPECT_EQ(IntegerObject(document, 10), 100);
        auto* text = document.ObjectByNumber(11);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->IsString());
        EXPECT_EQ(text->ObjectNumber(), 11);
        EXPECT_NE(document.XRef().Trailer()->LookupRaw("Root"), nullptr);
        // Shows that the objects came by their type 2 entries and not by a search of the file.
        EXPECT_FALSE(document.XRef().Repaired());
    }
}

TEST(XRef, BrokenObjectStreamsYieldTheObjectsTheyCan) {
    // Offsets out of order; /N larger than the header; /First pointing into
    // the header or past the first object: each object that can be found
    // still reads.
    struct Case {
        // The pairs of object number and offset at the start of the object stream.
        std::string header;
        std::string dictionary; // replaces "/N 2 /First <header length>"
        int64_t first10;        // expected value of object 10, -999 for none
    };
    const Case cases[] = {
        {"10 4 11 0 ", "", -999}, // swapped: 10 reads "(a string)", no integer
        {"10 0 11 4 ", "/N 7", 100},
        {"10 0 11 4 ", "/First 2", 100},
        {"10 0 11 4 ", "/First 13", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header + c.dictionary);
        std::string bytes = ObjectStreamFile(c.header);
        if (!c.dictionary.empty()) {
            // Splits "/First 2" into the key and its new value; an empty dictionary leaves the
            // file as built.
            const std::string key = c.dictionary.substr(0, c.dictionary.find(' '));
            const size_t at = bytes.find(key + " ");
            const size_t end = bytes.find_first_of(" >", at + key.size() + 1);
            // Same length, so the offsets of the file stay right.
            std::string value = c.dictionary.substr(key.size() + 1);
            // The old /First is 10, so "2" gets a blank after it and "13" fits as it is.
            value.resize(end - (at + key.size() + 1), ' ');
            bytes.replace(at + key.size() + 1, value.size(), value);
        }
        FakeDocument document(bytes);
        EXPECT_EQ(IntegerObject(document, 10), c.first10);
        auto* text = document.ObjectByNumber(11);
        ASSERT_NE(text, nullptr);
        // The fourth character is object 10's offset. At 0 the order is right and 11 is the
        // string; in the swapped header it is 4, and 11 reads the integer.
        EXPECT_EQ(text->IsString(), c.header[3] == '0');
    }
}

TEST(XRef, MissingTypeFieldMeansInUse) {
    // With /W [0 2 1] every entry is type 1, so the compressed entries turn
    // into offsets that lead nowhere; the object stream the file holds still
    // gives the object.
    FakeDocument document(ObjectStreamFile("10 0 11 4 ", "[0 2 1]"));
    EXPECT_EQ(document.XRef().Table().At(4).EntryType, TvqPDXRefEntry::kInUse);
    EXPECT_EQ(document.XRef().Table().At(10).EntryType, TvqPDXRefEntry::kInUse);
    // The row for object 10 was written as type 2 but reads as offset 3, generation 0, where no
    // object begins.
    EXPECT_EQ(IntegerObject(document, 10), 100);
    EXPECT_TRUE(document.XRef().Repaired());
}

TEST(XRef, HybridFileFillsNumbersTheTableListsAsFree) {
    FixturePdf pdf;
    // The header "10 0 " takes 5 bytes, hence /First 5, and the integer 100 follows.
    pdf.Stream(3, "/Type /ObjStm /N 1 /First 5", "10 0 100");
    pdf.Object(4, "<< /Type /Catalog >>");
    // The length is given because the row holds zero bytes, at which a plain literal would end. It
    // says type 2, stream 3, place 0.
    const std::string rows = std::string("\x02\x00\x03\x00", 4);
    const int64_t stm = pdf.Size();
    pdf.Raw("6 0 obj\n<< /Type /XRef /Size 11 /Index [10 1] /W [1 2 1] /Length 4 >>\nstream\n" +
            rows + "\nendstream\nendobj\n");
    const int64_t xref = pdf.Size();
    char line[64];
    std::string table = "xref\n0 1\n0000000000 65535 f\r\n3 2\n";
    for (int n : {3, 4}) {
        std::snprintf(line, sizeof line, "%010lld 00000 n\r\n",
                      static_cast<long long>(pdf.OffsetOf(n)));
        table += line;
    }
    // The table itself calls object 10 free, which elsewhere counts as a definition that stays.
    // Here the entry from /XRefStm has to win.
    table += "10 1\n0000000000 00000 f\r\n";
    pdf.Raw(table + "trailer << /Size 11 /Root 4 0 R /XRefStm " + std::to_string(stm) +
            " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    FakeDocument document(pdf.Bytes());
    EXPECT_EQ(IntegerObject(document, 10), 100);
}

// The first line "%PDF-1.4" is 9 bytes with its line end, so startxref 9 points at the startxref
// keyword in the first case and at an ordinary stream object in the second. Neither is a
// cross-reference section.
TEST(XRef, BrokenStructuresGiveTheNamedErrors) {
    EXPECT_THROW(FakeDocument("%PDF-1.4\nstartxref\n9\n%%EOF"), ExImproperCrossRefTableOrStream);
    EXPECT_THROW(
        FakeDocument("%PDF-1.4\n1 0 obj << /Length 0 >>\nstream\n\nendstream\nstartxref\n9\n%%EOF"),
        ExImproperCrossRefTableOrStream);
    EXPECT_THROW(FakeDocument("xref\n0 99999999999\ntrailer<<>>startxref\n0\n%%EOF"),
                 ExStartXrefNotFound);
    // A count far beyond what the file can hold fails cleanly instead of
    // allocating for it.
    EXPECT_THROW(
        FakeDocument(
            "%PDF\nxref\n0 2000000000\n0000000000 65535 f\r\ntrailer<<>>\nstartxref\n5\n%%EOF"),
        ExImproperCrossRefTableOrStream);
}

TEST(XRef, StartxrefPastTheXrefKeywordStillReadsTheTable) {
    FixturePdf pdf;
    pdf.Object(1, "10");
    std::string bytes = pdf.Finish("");
    const size_t keyword = bytes.find("\nxref\n") + 1;
    // The last place the number stands is the value after startxref, behind the table, so a change
    // in its length would move no offset.
    const size_t value = bytes.rfind(std::to_string(keyword));
    // Five bytes on is just behind "xref" and its line end, at the first subsection header.
    bytes.replace(value, std::to_string(keyword).size(), std::to_string(keyword + 5));
    FakeDocument document(bytes);
    EXPECT_EQ(IntegerObject(document, 1), 10);
}

TEST(XRef, OffsetsCountedFromALateHeader) {
    FixturePdf pdf("%PDF-1.4\n");
    pdf.Object(1, "10");
    // The line put in front is 15 bytes long, so the offsets, startxref included, fall 15 short of
    // the real positions and must be counted from "%PDF-".
    FakeDocument document("% printer data\n" + pdf.Finish(""));
    EXPECT_EQ(IntegerObject(document, 1), 10);
}
