/*
 * Text conversion between UTF-8 and UTF-16 is checked in both directions, followed by the tagged
 * value that carries automation arguments and results. Well-formed text must survive either way,
 * while damaged text becomes U+FFFD instead of raising an error. The value tests fix the raw
 * boolean numbers, the refusal to read one kind as another, and the signature text built from
 * argument and result kinds.
 */
#include <gtest/gtest.h>

#include "AutoValue.h"
#include "AutomationError.h"
#include "WideString.h"

TEST(WideStringTest, ConvertsBothWays) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"C:\\Work\\a.cdw", u"C:\\Work\\a.cdw"},
        {"/tmp/\xd1\x87\xd0\xb5\xd1\x80\xd1\x82\xd1\x91\xd0\xb6.cdw", u"/tmp/чертёж.cdw"},
        {"\xe2\x82\xac\xef\xbf\xbd", u"\u20ac\ufffd"}, // three-byte forms
        {"\xf0\x9f\x93\x90 A0", u"\U0001F4D0 A0"},     // surrogate pair
        {"\xf4\x8f\xbf\xbf", u"\U0010FFFF"},           // the last code point
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(WideStringTest, IllFormedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // A cut sequence gives one U+FFFD for its valid beginning: E2 82 before "z" gives one. In E0
    // 80 AF the second byte cannot follow E0, so the three bytes fail separately and give three.
    const Case cases[] = {
        {"a\x80z", u"a\ufffdz"},                           // lone continuation byte
        {"a\xc3", u"a\ufffd"},                             // cut at the end
        {"\xc0\xaf", u"\ufffd\ufffd"},                     // overlong form
        {"\xe0\x80\xaf", u"\ufffd\ufffd\ufffd"},           // overlong three-byte form
        {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},           // encoded surrogate
        {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"}, // above U+10FFFF
        {"\xe2\x82z", u"\ufffdz"},                         // cut sequence keeps the next character
        {"\xff", u"\ufffd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << testing::PrintToString(c.utf8);

    EXPECT_EQ(Utf16ToUtf8(u"a\xd800z"), "a\xef\xbf\xbdz"); // unpaired high surrogate
    EXPECT_EQ(Utf16ToUtf8(u"\xdc00"), "\xef\xbf\xbd");     // unpaired low surrogate
    EXPECT_EQ(Utf16ToUtf8(u"\xd800"), "\xef\xbf\xbd");     // high surrogate at the end
}

TEST(AutoValueTest, BooleansAreAutomationBooleans) {
    // True is -1, the VARIANT_TRUE of COM, not the 1 of C++.
    EXPECT_EQ(AutoValue::Bool(true).AsRawBool(), -1);
    EXPECT_EQ(AutoValue::Bool(false).AsRawBool(), 0);
    // Whatever the server sends, any non-zero value reads as true.
    EXPECT_TRUE(AutoValue::RawBool(1).AsBool());
    EXPECT_TRUE(AutoValue::RawBool(-1).AsBool());
    EXPECT_FALSE(AutoValue::RawBool(0).AsBool());
}

TEST(AutoValueTest, KindsAndSignatures) {
    const AutoValue text = AutoValue::String("чертёж");
    EXPECT_EQ(text.AsWide(), u"чертёж");
    EXPECT_EQ(text.AsString(), "чертёж");
    EXPECT_EQ(AutoValue::Object(nullptr).Kind(), akEmpty);
    // Reading does not convert: text is not parsed as a number, and even Int(1) is no boolean.
    EXPECT_THROW(text.AsInt(), EAutomationError);
    EXPECT_THROW(AutoValue::Int(1).AsBool(), EAutomationError);
    EXPECT_THROW(AutoValue().AsObject(), EAutomationError);

    // The signature has one letter per argument, then ">" and the result's letter; an akEmpty
    // result adds nothing after ">".
    EXPECT_EQ(CallSignature({text, text, AutoValue::Int(0), AutoValue::Int(0)}, akInt), "ssii>i");
    EXPECT_EQ(CallSignature({text.Boxed()}, akObject), "v>o");
    EXPECT_EQ(CallSignature({AutoValue::Bool(true)}, akEmpty), "b>");
    EXPECT_EQ(CallSignature({}, akBool), ">b");
}
