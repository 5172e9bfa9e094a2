/*
 * Checks the scalar objects of the PDF model, and the empty containers beside them, without a file
 * or a document behind them. Objects are built directly, and what they report about kind, object
 * number and value is compared with expected results, mostly in tables, before and after Clone and
 * CopyFrom. A name holds text that is already decoded, so DecodeName and EncodeName are tested
 * apart from it as free functions and then against each other. A string keeps its digits as
 * RawText and gives the decoded bytes through Text, so the two are checked separately.
 */
#include <gtest/gtest.h>

#include "Leafwright.h"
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
#include "PDStream.h"
#include "PDString.h"

namespace {

// An object none of whose type tests answers.
class Unknown final : public TvqPDBaseObject {
public:
    // A new object is enough here: the class holds no value, and the kind test looks only at the
    // clone's kind. Object numbers are not carried over.
    TvqPDObjectPtr Clone() const override { return std::make_unique<Unknown>(); }
};

// Two digits for each byte, so that zero bytes and broken UTF-8 stay visible in a failure message.
// The loop variable has to be unsigned: byte D0 then gives the indexes 13 and 0, where a signed
// char would give a negative index.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

} // namespace

TEST(ObjectKind, EachKindAnswersItsOwnTestAndKindValue) {
    struct Case {
        TvqPDObjectPtr object;
        TvqPDObjectKind kind;
    };
    // The order of the rows matters, because the checks after the loop pick the array by its
    // index, 9. A new kind belongs at the end, or that index has to move with it.
    Case cases[] = {
        {std::make_unique<TvqPDBoolean>(true), okBoolean},
        {std::make_unique<TvqPDInteger>(1), okInteger},
        {std::make_unique<TvqPDReal>(1.5), okReal},
        {std::make_unique<TvqPDString>("x", false), okString},
        {std::make_unique<TvqPDName>("N"), okName},
        {std::make_unique<TvqPDCommand>("obj"), okCommand},
        {std::make_unique<TvqPDNull>(), okNull},
        {std::make_unique<TvqPDEOF>(), okEOF},
        {std::make_unique<TvqPDError>(), okError},
        {std::make_unique<TvqPDArray>(nullptr), okArray},
        {std::make_unique<TvqPDDictionary>(nullptr), okDictionary},
        {std::make_unique<TvqPDIndirectRef>(3, 0), okReference},
        {std::make_unique<TvqPDStream>(nullptr), okStream},
        {std::make_unique<Unknown>(), okNone},
    };
    // By reference, since a row owns its object through a unique pointer and cannot be copied.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.object->Kind(), c.kind);
        EXPECT_EQ(c.object->Clone()->Kind(), c.kind);
        EXPECT_EQ(c.object->IsNumber(), c.kind == okInteger || c.kind == okReal);
    }
    // As answers a wrong kind with null and does not throw, so callers can use it as test and cast
    // in one.
    EXPECT_NE(cases[9].object->As<TvqPDArray>(), nullptr);
    EXPECT_EQ(cases[9].object->As<TvqPDDictionary>(), nullptr);
}

TEST(ObjectKind, NumbersOfDirectIndirectAndLexerObjects) {
    // A direct object reports -1 for both numbers, while the command and end-of-file objects below
    // report 0. Code that looks for direct objects by testing for -1 therefore does not find those
    // two.
    EXPECT_EQ(TvqPDInteger(5).ObjectNumber(), -1);
    EXPECT_EQ(TvqPDInteger(5).Generation(), -1);
    TvqPDInteger indirect(5, 12, 3);
    auto clone = indirect.Clone();
    EXPECT_EQ(clone->ObjectNumber(), 12);
    EXPECT_EQ(clone->Generation(), 3);
    EXPECT_EQ(TvqPDNull(4, 0).Clone()->ObjectNumber(), -1) << "a null clones as direct";
    EXPECT_EQ(TvqPDCommand("R").ObjectNumber(), 0);
    EXPECT_EQ(TvqPDEOF().Clone()->Generation(), 0);
    EXPECT_FALSE(TvqPDInteger(1).Modified());
    EXPECT_TRUE(TvqPDDictionary(nullptr).Modified()) << "dictionaries start modified";
}

TEST(ObjectKind, CommandAndNameComparisons) {
    TvqPDCommand command("endobj");
    EXPECT_TRUE(command.IsCommandEqual("endobj"));
    EXPECT_FALSE(command.IsCommandEqual("EndObj"));
    EXPECT_FALSE(command.IsNameEqual("endobj"));
    TvqPDName name("A B");
    EXPECT_TRUE(name.IsNameEqual("A B"));
    EXPECT_FALSE(name.IsNameEqual("a b"));
    EXPECT_FALSE(name.IsCommandEqual("A B"));
    // A name's text is taken and compared as it is: a "#" in it is a
    // character (a name of a file from before escapes, or one decoded from
    // "#23"), never the start of an escape.
    TvqPDName hash("Im#41");
    EXPECT_EQ(hash.Text(), "Im#41");
    EXPECT_TRUE(hash.IsNameEqual("Im#41"));
    EXPECT_FALSE(hash.IsNameEqual("ImA"));
}

TEST(ObjectKind, CopyFromTakesValueAndNumbers) {
    TvqPDInteger integer(0);
    integer.CopyFrom(TvqPDInteger(7, 4, 1));
    EXPECT_EQ(integer.Value(), 7);
    EXPECT_EQ(integer.ObjectNumber(), 4);

    TvqPDBoolean boolean(false);
    boolean.CopyFrom(TvqPDBoolean(true, 4, 1));
    EXPECT_TRUE(boolean.Value());
    EXPECT_EQ(boolean.ObjectNumber(), -1) << "a boolean takes the value only";

    // The stored text is already decoded and must not be decoded twice.
    TvqPDName name("");
    // Decoded once more, "#0C" would shrink from three characters to a single form feed byte.
    name.CopyFrom(TvqPDName("#0C"));
    EXPECT_EQ(name.Text(), "#0C");
    EXPECT_EQ(name.Clone()->As<TvqPDName>()->Text(), "#0C");

    // Integer and real both answer IsNumber, yet CopyFrom does not convert between them: the kinds
    // must match exactly.
    EXPECT_THROW(integer.CopyFrom(TvqPDReal(1.0)), ExMisuse);
}

TEST(NameCoding, DecodeName) {
    struct Case {
        const char* text;
        const char* decoded;
    };
    // In "#23#41" the first escape gives "#", and decoding goes on behind it, so "#41" becomes "A"
    // and the new "#" is not read again. In "#G#41" the first "#" stays as a character and only
    // the second starts an escape.
    const Case cases[] = {
        // Each escape is resolved once, from left to right.
        {"A#20B", "A B"},
        {"#2F#5b", "/["},
        {"#23#41", "#A"},
        {"A#2523", "A%23"},
        {"#230C", "#0C"},
        // A "#" without two hexadecimal digits after it is a character.
        {"AB#", "AB#"},
        {"AB#C", "AB#C"},
        {"#", "#"},
        {"#GGx", "#GGx"},
        {"#G#41", "#GA"},
        {"#4", "#4"},
        {"#4G", "#4G"},
        {"#-1", "#-1"},
        {"Plain", "Plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeName(c.text), c.decoded) << c.text;
    // Kept out of the table because its fields are C strings, which would end at the zero byte.
    // The explicit length 3 keeps "x", the zero byte and "y" together.
    EXPECT_EQ(DecodeName("x#00y"), std::string("x\0y", 3));
}

TEST(NameCoding, EncodeNameEscapesDelimitersAndReadsBack) {
    EXPECT_EQ(EncodeName("A B"), "A#20B");
    // The "#" has to be escaped like the delimiters, or a name that contains one could read back
    // as a different name.
    EXPECT_EQ(EncodeName("a#(b)/c%<>[]{}"), "a#23#28b#29#2Fc#25#3C#3E#5B#5D#7B#7D");
    // Every byte outside the printable range is escaped, a blank name too:
    // written raw, it would end the name or be no name at all.
    EXPECT_EQ(EncodeName("\x0c"), "#0C");
    EXPECT_EQ(EncodeName(" "), "#20");
    EXPECT_EQ(EncodeName(std::string("\x00\x07\t\n\x0b\r\x1f", 7)), "#00#07#09#0A#0B#0D#1F");
    EXPECT_EQ(EncodeName(" x "), "#20x#20");
    // Bytes from 80 up are negative where char is signed, so this row also guards the range test
    // and the digits against sign extension.
    EXPECT_EQ(EncodeName("\x7f\x80\xff"), "#7F#80#FF");
    // "!" and "~" are the two ends of the printable range without the blank, and both stay as they
    // are.
    EXPECT_EQ(EncodeName("!~AZaz09.-_"), "!~AZaz09.-_");

    std::string every;
    for (int c = 0; c < 256; ++c)
        every += static_cast<char>(c);
    // The added texts look like escapes or broken ones. "#20" is written as "#2320" and reads back
    // as "#20", where leaving the "#" alone would turn it into a blank.
    for (const std::string& text :
         {every, std::string("#20"), std::string("a#"), std::string("##"), std::string("#4G")})
        EXPECT_EQ(DecodeName(EncodeName(text)), text) << Hex(text);
}

TEST(StringText, DecodedValue) {
    struct Case {
        const char* raw;
        bool hex;
        // A std::string, unlike the raw text, because one expected value starts with a zero byte.
        std::string text;
    };
    // With an odd number of digits the last one counts as the high half of a byte: "414" is read
    // as 41 40, which is "A@". After the mark FEFF the bytes are UTF-16, high byte first, and come
    // out as UTF-8, so 041F becomes D0 9F.
    const Case cases[] = {
        {"414", true, "A@"},
        {"4142", true, "AB"},
        {"feff0041", true, "A"},
        {"FEFF00410042FEFF0043", true, "ABC"}, // a second byte order mark is skipped
        {"FEFF041F0440", true, "\xD0\x9F\xD1\x80"},
        {"FEFFD83DDE00", true, "\xF0\x9F\x98\x80"}, // surrogate pair
        {"FEFFD83D", true, "\xEF\xBF\xBD"},         // lone surrogate
        {"FEFF004", true, "@"},                     // short group completed with 0
        {"4G41", true, std::string("\0A", 2)},      // invalid pair gives a zero byte
        {"41 42", true, "41 42"},                   // not only digits and letters
        {"41:2", true, "41:2"},
        {"4142", false, "4142"},
        {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(TvqPDString(c.raw, c.hex).Text()), Hex(c.text)) << c.raw;
}

TEST(StringText, CreateUnicodeReadsBack) {
    auto a = TvqPDString::CreateUnicode("A");
    EXPECT_TRUE(a->IsHex());
    EXPECT_EQ(a->RawText(), "FEFF0041");
    EXPECT_EQ(a->ObjectNumber(), -1);
    // Covers the empty text and characters of one to four UTF-8 bytes; the four-byte one needs a
    // surrogate pair in the stored digits.
    for (std::string text : {"", "Лист 1", "x\xF0\x9F\x98\x80y", "\xE2\x82\xAC"})
        EXPECT_EQ(TvqPDString::CreateUnicode(text)->Text(), text);
    // Malformed UTF-8 does not throw. Each bad byte becomes one FFFD, so the overlong pair C0 80
    // below gives two of them.
    EXPECT_EQ(TvqPDString::CreateUnicode("a\xFF")->RawText(), "FEFF0061FFFD");
    EXPECT_EQ(TvqPDString::CreateUnicode("\xC0\x80")->RawText(), "FEFFFFFDFFFD") << "overlong";
}

TEST(StringText, CloneKeepsFlagsAndCopyFromKeepsDigits) {
    TvqPDString source("0a1", true, 9, 0);
    source.SetModified(true);
    source.SetWritten(true);
    auto clone = source.Clone();
    // Points into the clone, so it is good only as long as the clone lives.
    auto* string = clone->As<TvqPDString>();
    EXPECT_EQ(string->RawText(), "0a1");
    EXPECT_TRUE(string->IsHex());
    EXPECT_TRUE(string->Modified());
    EXPECT_TRUE(string->Written());
    TvqPDString copy("", false);
    copy.CopyFrom(source);
    // The odd digit count and the lower case survive, which shows that the digits are copied and
    // not rebuilt from the decoded text.
    EXPECT_EQ(copy.RawText(), "0a1");
    EXPECT_TRUE(copy.IsHex());
    EXPECT_EQ(copy.ObjectNumber(), 9);
}
