// The text of every kind of object, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PDArray.h"
#include "PDBoolean.h"
#include "PDCommand.h"
#include "PDDictionary.h"
#include "PDEOF.h"
#include "PDError.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDReal.h"
#include "PDString.h"
#include "SerializeTestSupport.h"

namespace {

// Each call writes into a fresh MemoryOutput, so the result holds this object's text alone and
// starts at byte 0. The parameter is not const because writing can change an object: one with a
// number of its own is renumbered and marked as written.
std::string TextOf(TvqPDBaseObject& object) {
    MemoryOutput output;
    return output.Write(object);
}

} // namespace

// Values are rounded to 15 significant digits: 0.1 + 0.2 is stored as 0.30000000000000004 and
// comes out as 0.3, while 999999999999999.9 has 16 digits and rounds up to 1000000000000000.0.
// Whole numbers up to 2147483647, the largest 32-bit integer, have no fraction; 2147483648 is one
// past it and gets ".0". PDF numbers have no exponent form, so 1.25e-20 is spelled out with its
// zeros. Infinities, NaN and negative zero become "0", since PDF has no spelling for the first
// two.
TEST(RealText, FifteenSignificantDigitsInPlainNotation) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {595.276, "595.276"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {100.0, "100"},
        {2147483647.0, "2147483647"},
        {2147483648.0, "2147483648.0"},
        {-3.0, "-3"},
        {-0.00015, "-0.00015"},
        {0.1 + 0.2, "0.3"},
        {1e15, "1000000000000000.0"},
        {999999999999999.0, "999999999999999.0"},
        {999999999999999.9, "1000000000000000.0"},
        {123456789012345.6, "123456789012346.0"},
        {0.0001, "0.0001"},
        {0.00009, "0.00009"},
        {0.00001, "0.00001"},
        {1.5e20, "150000000000000000000.0"},
        {-1.5e20, "-150000000000000000000.0"},
        {1.25e-20, "0.0000000000000000000125"},
        {inf, "0"},
        {-inf, "0"},
        {std::nan(""), "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The function and the object are both checked, so the two paths cannot drift apart.
        EXPECT_EQ(FormatReal(c.value), c.text);
        TvqPDReal real(c.value);
        EXPECT_EQ(TextOf(real), c.text);
    }
}

// In names an escaped byte becomes # and two uppercase hex digits, so a space, 0x20, gives #20,
// and # itself must be escaped or a reader would take it for the start of an escape. Literal
// strings escape parentheses, backslashes and the named control characters and keep other bytes
// raw. The case with a zero byte gives explicit lengths, 3 in and 5 out with the parentheses,
// because a C string would end at the zero. Hex strings keep the case of their digits.
TEST(ScalarText, EachKindWritesItsValue) {
    const struct {
        TvqPDObjectPtr object;
        std::string text;
    } cases[] = {
        {std::make_unique<TvqPDBoolean>(true), "true"},
        {std::make_unique<TvqPDBoolean>(false), "false"},
        {std::make_unique<TvqPDInteger>(0), "0"},
        {std::make_unique<TvqPDInteger>(-17), "-17"},
        {std::make_unique<TvqPDInteger>(std::numeric_limits<int32_t>::min()), "-2147483648"},
        {std::make_unique<TvqPDNull>(), "null"},
        // References always carry generation 0.
        {std::make_unique<TvqPDIndirectRef>(12, 3), "12 0 R"},
        {std::make_unique<TvqPDName>("Type"), "/Type"},
        {std::make_unique<TvqPDName>("A B"), "/A#20B"},
        {std::make_unique<TvqPDName>("a#b"), "/a#23b"},
        {std::make_unique<TvqPDName>("x\x07\t\n\f\r"), "/x#07#09#0A#0C#0D"},
        {std::make_unique<TvqPDName>("(){}[]<>/%"), "/#28#29#7B#7D#5B#5D#3C#3E#2F#25"},
        // Other control characters and high bytes are escaped as well.
        {std::make_unique<TvqPDName>("\x01x\xC3\xA9"), "/#01x#C3#A9"},
        // So is a blank name.
        {std::make_unique<TvqPDName>(" "), "/#20"},
        {std::make_unique<TvqPDName>("\x0b"), "/#0B"},
        {std::make_unique<TvqPDString>("a(b)c\\", false), "(a\\(b\\)c\\\\)"},
        {std::make_unique<TvqPDString>("\r\n", false), "(\\r\\n)"},
        {std::make_unique<TvqPDString>("\b\t\f", false), "(\\b\\t\\f)"},
        {std::make_unique<TvqPDString>(std::string("\x01\xFF\x00", 3), false),
         std::string("(\x01\xFF\x00)", 5)},
        {std::make_unique<TvqPDString>("", false), "()"},
        {std::make_unique<TvqPDString>("feFF0041", true), "<feFF0041>"},
        {std::make_unique<TvqPDCommand>("obj"), ""},
        {std::make_unique<TvqPDError>(), ""},
        {std::make_unique<TvqPDEOF>(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextOf(*c.object), c.text);
    }
}

// If escaping were done in place, the second pass would escape the backslashes of the first and
// the texts would differ.
TEST(ScalarText, WritingDoesNotChangeTheValue) {
    TvqPDString string("line\r\n", false);
    const std::string first = TextOf(string);
    EXPECT_EQ(TextOf(string), first);
    EXPECT_EQ(string.RawText(), "line\r\n");
}

TEST(ContainerText, ArraysAndDictionariesInListOrder) {
    auto box = std::make_unique<TvqPDArray>(nullptr);
    for (int v : {0, 0, 612, 792})
        box->Add(std::make_unique<TvqPDInteger>(v));
    // A space follows the opening bracket and each element, which is why an empty array is "[ ]"
    // but an empty dictionary, with no space after its opening, is "<<>>".
    EXPECT_EQ(TextOf(*box), "[ 0 0 612 792 ]");

    TvqPDArray mixed(nullptr);
    mixed.Add(std::make_unique<TvqPDInteger>(1));
    mixed.Add(std::make_unique<TvqPDReal>(2.5));
    mixed.Add(std::make_unique<TvqPDName>("A"));
    mixed.Add(std::make_unique<TvqPDString>("x", false));
    EXPECT_EQ(TextOf(mixed), "[ 1 2.5 /A (x) ]");

    TvqPDArray emptyArray(nullptr);
    EXPECT_EQ(TextOf(emptyArray), "[ ]");
    TvqPDDictionary emptyDictionary(nullptr);
    EXPECT_EQ(TextOf(emptyDictionary), "<<>>");

    // Entries in the list's order: insertion order until a lookup sorts it.
    TvqPDDictionary page(nullptr);
    page.AddEntry("Type", std::make_unique<TvqPDName>("Page"));
    page.AddEntry("Parent", std::make_unique<TvqPDIndirectRef>(2, 0));
    EXPECT_EQ(TextOf(page), "<</Type /Page /Parent 2 0 R >>");
    // The result is dropped; the call is made for its side effect on the order, which puts /Parent
    // before /Type in the next text.
    page.LookupRaw("Type");
    EXPECT_EQ(TextOf(page), "<</Parent 2 0 R /Type /Page >>");

    TvqPDDictionary nested(nullptr);
    auto inner = std::make_unique<TvqPDArray>(nullptr);
    inner->Add(std::make_unique<TvqPDInteger>(1));
    auto flag = std::make_unique<TvqPDDictionary>(nullptr);
    flag->AddEntry("B", std::make_unique<TvqPDBoolean>(true));
    inner->Add(std::move(flag));
    nested.AddEntry("A", std::move(inner));
    // A key holding a delimiter is escaped like a name, or the file would
    // read another key.
    nested.AddEntry("C D", std::make_unique<TvqPDNull>());
    EXPECT_EQ(TextOf(nested), "<</A [ 1 <</B true >> ] /C#20D null >>");
}

TEST(ContainerText, IndirectObjectsAreFramedUnderTheirNewNumber) {
    MemoryOutput output;
    output.stream->WriteString("%prefix\r\n");
    // With 2 as the highest number in use, the next object written becomes 3, whatever number it
    // had.
    output.xref.SetHighestNumber(2);
    TvqPDDictionary node(nullptr, 17, 4);
    node.AddEntry("Count", std::make_unique<TvqPDInteger>(1));
    EXPECT_EQ(output.Write(node), "%prefix\r\n3 0 obj\r\n<</Count 1 >>\r\nendobj\r\n");
    EXPECT_EQ(node.ObjectNumber(), 3);
    EXPECT_EQ(node.Generation(), 0);
    EXPECT_TRUE(node.Written());
    EXPECT_EQ(output.xref.HighestNumber(), 3);
    const TvqPDXRefEntry& entry = output.xref.Table().At(3);
    // The offset counts from the start of the output: "%prefix" is 7 bytes and CR LF 2, so the
    // object's line opens at 9.
    EXPECT_EQ(entry.Offset, 9);
    EXPECT_EQ(entry.EntryGeneration(), 0);
    EXPECT_EQ(entry.EntryType, TvqPDXRefEntry::kInUse);

    // Write returns everything written so far, so the size is taken first to cut out the second
    // object, a plain integer that is framed too and moves from number 8 to 4.
    const size_t before = output.Bytes().size();
    TvqPDInteger length(42, 8, 0);
    EXPECT_EQ(output.Write(length).substr(before), "4 0 obj\r\n42\r\nendobj\r\n");
}
