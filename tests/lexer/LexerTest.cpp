/*
 * Feeds short byte strings to TvqPDLexer and compares the tokens, rendered as text, with expected
 * lines. Tokens runs a lexer to its end through Describe and adds the position after each token,
 * so one string pins values, token boundaries and consumed bytes together. The parameterized tests
 * take their stream from a factory and run over a memory stream and a file stream, which must give
 * the same text. The plain tests at the end build their own streams or call the static character
 * tests directly.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <vector>

#include "Limits.h"
#include "PDBoolean.h"
#include "PDCommand.h"
#include "PDInteger.h"
#include "PDLexer.h"
#include "PDName.h"
#include "PDReal.h"
#include "PDString.h"
#include "TestSupport.h"

using namespace std::string_literals;

namespace {

std::string Printable(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Where plain char is signed, a byte such as 0x80 would be negative and c >> 4 would index
    // before kDigits; reading it as unsigned keeps both indexes within 0 to 15.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

// One token as text: int:5, real:1.5, /Name, (literal), <hex>, cmd:obj, true,
// false, null, error, eof.
std::string Describe(const TvqPDBaseObject& token) {
    switch (token.Kind()) {
    case okInteger:
        return "int:" + std::to_string(token.As<TvqPDInteger>()->Value());
    case okReal: {
        // Twelve significant digits hide binary rounding and drop trailing zeros, so 5.0 prints as
        // "5". The longest such text is well under 32 characters, and to_chars writes no
        // terminator, hence the end pointer.
        char text[32];
        auto end = std::to_chars(text, text + sizeof text, token.As<TvqPDReal>()->Value(),
                                 std::chars_format::general, 12)
                       .ptr;
        return "real:" + std::string(text, end);
    }
    case okName:
        return "/" + Printable(token.As<TvqPDName>()->Text());
    case okString: {
        // RawText is printed without decoding hex digits, and the closing bracket is added here,
        // so even an unterminated string is shown as closed.
        const auto* string = token.As<TvqPDString>();
        return string->IsHex() ? "<" + Printable(string->RawText()) + ">"
                               : "(" + Printable(string->RawText()) + ")";
    }
    case okCommand:
        return "cmd:" + Printable(token.As<TvqPDCommand>()->Text());
    case okBoolean:
        return token.As<TvqPDBoolean>()->Value() ? "true" : "false";
    case okNull:
        return "null";
    case okError:
        return "error";
    case okEOF:
        return "eof";
    default:
        return "?";
    }
}

// Every token up to the end, each followed by @ and the position after it.
std::string Tokens(TvqPDLexer& lexer) {
    std::string out;
    // The cap makes a lexer that never reports the end fail the comparison instead of hanging the
    // test.
    for (int guard = 0; guard < 1000; ++guard) {
        auto token = lexer.NextToken();
        if (!out.empty()) out += ' ';
        out += Describe(*token) + "@" + std::to_string(lexer.Position());
        if (token->IsEOF()) break;
    }
    return out;
}

// The lexer must read the same through both base streams.
struct StreamKind {
    const char* name;
    TvqStreamRef (*make)(const std::string& bytes);
};

const StreamKind kStreamKinds[] = {
    {"memory", [](const std::string& bytes) { return MemoryStreamOf(bytes); }},
    {"file",
     [](const std::string& bytes) -> TvqStreamRef {
         // The file stream reads from a platform stream held in memory, so no file on disk is
         // needed.
         return MakeStream<TvqFileStream>(std::make_shared<PlatformMemoryStream>(bytes), 0, 0,
                                          false);
     }},
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; otherwise
// it would print the struct's raw bytes.
void PrintTo(const StreamKind& kind, std::ostream* out) {
    *out << kind.name;
}

class LexerTest : public ::testing::TestWithParam<StreamKind> {
protected:
    std::string Lex(const std::string& input) {
        TvqPDLexer lexer(GetParam().make(input));
        return Tokens(lexer);
    }
};

struct Case {
    std::string input;
    std::string tokens;
};

} // namespace

TEST_P(LexerTest, WhitespaceCommentsAndDelimiters) {
    // The s suffix on the whitespace case keeps its final NUL, giving six bytes; a plain literal
    // would stop there at five. A lone ">" or a brace costs one byte and one error, while a stray
    // ")" starts a keyword. Bytes from 0x80 up are ordinary keyword characters.
    const Case cases[] = {
        {"", "eof@0"},
        {" \t\r\n\f\0"s, "eof@6"},
        {"% comment at the end", "eof@20"},
        {"%c\n5", "int:5@4 eof@4"},
        {"%c\r\n5", "int:5@5 eof@5"},
        {"1%c\r2", "int:1@1 int:2@5 eof@5"},
        {"<</A 1>>", "cmd:<<@2 /A@4 int:1@6 cmd:>>@8 eof@8"},
        {"[1 2]", "cmd:[@1 int:1@2 int:2@4 cmd:]@5 eof@5"},
        {">x", "error@1 cmd:x@2 eof@2"},
        {">", "error@1 eof@1"},
        {"{}", "error@1 error@2 eof@2"},
        {"<<>>>", "cmd:<<@2 cmd:>>@4 error@5 eof@5"},
        {")x", "cmd:)x@2 eof@2"},
        {"+5 R", "cmd:+5@2 cmd:R@4 eof@4"},
        {"true false null True", "true@4 false@10 null@15 cmd:True@20 eof@20"},
        {"3 0 obj<<>>endobj", "int:3@1 int:0@3 cmd:obj@7 cmd:<<@9 cmd:>>@11 cmd:endobj@17 eof@17"},
        {"BT\x80\xff ET", "cmd:BT\\x80\\xFF@4 cmd:ET@7 eof@7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lex(c.input), c.tokens) << Printable(c.input);
}

TEST_P(LexerTest, Numbers) {
    // A second point starts a new number, so "1.2.3" is 1.2 and then .3. There is no exponent
    // form: "1e5" is 1 and the keyword e5. The long cases pin the 32-bit edge: 2147483648 is
    // expected as the integer -2147483648, but 4294967296 as a real.
    const Case cases[] = {
        {"5 -5 +", "int:5@1 int:-5@4 cmd:+@6 eof@6"},
        {"007", "int:7@3 eof@3"},
        {"-", "int:0@1 eof@1"},
        {"--5", "int:0@1 int:-5@3 eof@3"},
        {".5", "real:0.5@2 eof@2"},
        {"-.5", "real:-0.5@3 eof@3"},
        {"5.", "real:5@2 eof@2"},
        {"1.2.3", "real:1.2@3 real:0.3@5 eof@5"},
        {"1.-5", "real:1.5@4 eof@4"},
        {"595.276", "real:595.276@7 eof@7"},
        {"12abc", "int:12@2 cmd:abc@5 eof@5"},
        {"1e5", "int:1@1 cmd:e5@3 eof@3"},
        {"2147483647", "int:2147483647@10 eof@10"},
        {"2147483648", "int:-2147483648@10 eof@10"},
        {"-2147483648", "int:-2147483648@11 eof@11"},
        {"4294967295", "int:0@10 eof@10"},
        {"4294967296", "real:4294967296@10 eof@10"},
        {"9999999999", "real:9999999999@10 eof@10"},
        {"-4294967297", "real:-4294967297@11 eof@11"},
        {"-4294967295", "int:1@11 eof@11"},
        {"4294967296.5", "real:0.5@12 eof@12"},
        {"2147483648.5", "real:-2147483647.5@12 eof@12"},
        {"18446744073709551617", "real:1.84467440737e+19@20 eof@20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lex(c.input), c.tokens) << c.input;
}

TEST_P(LexerTest, Names) {
    // Positions count source bytes, not decoded ones: "/A#20B" ends at 6 though its text has three
    // characters. A slash followed by a blank is a valid empty name.
    const Case cases[] = {
        {"/Type/Page", "/Type@5 /Page@10 eof@10"},
        {"/ /A", "/@1 /A@4 eof@4"},
        {"/A#20B", "/A B@6 eof@6"},
        // Escapes are resolved once: "#23" gives a "#" that begins nothing.
        {"/#230C", "/#0C@6 eof@6"},
        {"/#0b#80#ff#FF", "/\\x0B\\x80\\xFF\\xFF@13 eof@13"},
        // A "#" without two hexadecimal digits after it is a character.
        {"/AB#", "/AB#@4 eof@4"},
        {"/Im#1", "/Im#1@5 eof@5"},
        {"/a#GGb", "/a#GGb@6 eof@6"},
        {"/a%b\n/c", "/a@2 /c@7 eof@7"},
        {"/a(b)", "/a@2 (b)@5 eof@5"},
        {"/\xC3\xA9", "/\\xC3\\xA9@3 eof@3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lex(c.input), c.tokens) << c.input;
}

TEST_P(LexerTest, WrittenNamesReadBackWhole) {
    // Every byte, each alone (a blank or control name too) and all in one
    // name, reads back as the one name that was written.
    std::string every;
    for (int c = 0; c < 256; ++c)
        every += static_cast<char>(c);
    // "#0C" and "Im#1" contain a "#" that must survive: written unescaped, "#0C" would read back
    // as a form feed.
    std::vector<std::string> texts = {every, "#0C", "Im#1", ""};
    for (int c = 0; c < 256; ++c)
        texts.emplace_back(1, static_cast<char>(c));
    for (const std::string& text : texts) {
        const std::string written = "/" + EncodeName(text);
        // Both positions must equal the written size, which shows that no byte ended the name
        // early or became a second token.
        EXPECT_EQ(Lex(written), "/" + Printable(text) + "@" + std::to_string(written.size()) +
                                    " eof@" + std::to_string(written.size()))
            << Printable(text);
    }
}

TEST_P(LexerTest, LiteralStrings) {
    // An octal escape takes at most three digits, so \0053 is byte 5 and then "3", and \777 (511)
    // keeps its low eight bits, 0xFF. A backslash before CR, LF or CRLF joins the lines, but an
    // unescaped line break stays byte for byte. End of input closes an open string without an
    // error.
    const Case cases[] = {
        {"(a(b)c)", "(a(b)c)@7 eof@7"},
        {"(a\\)b)", "(a)b)@6 eof@6"},
        {"(\\(x)", "((x)@5 eof@5"},
        {"(\\101)", "(A)@6 eof@6"},
        {"(\\0053)", "(\\x053)@7 eof@7"},
        {"(\\777\\8)", "(\\xFF8)@8 eof@8"},
        {"(\\n\\r\\t\\b\\f\\q\\\\)", "(\\x0A\\x0D\\x09\\x08\\x0Cq\\)@16 eof@16"},
        {"(x\\\r\ny)", "(xy)@7 eof@7"},
        {"(x\\\ny)", "(xy)@6 eof@6"},
        {"(x\\\rz)", "(xz)@6 eof@6"},
        {"(a\r\nb\rc)", "(a\\x0D\\x0Ab\\x0Dc)@8 eof@8"},
        {"()", "()@2 eof@2"},
        {"(abc", "(abc)@4 eof@4"},
        {"(ab\\", "(ab)@4 eof@4"},
        {"(a(b)", "(a(b))@5 eof@5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lex(c.input), c.tokens) << Printable(c.input);
}

TEST_P(LexerTest, HexStrings) {
    // Whitespace is dropped, but other characters stay, even "z" and "(", and an odd digit count
    // is not padded. The first ">" closes the string, so a second one is read as a separate error.
    const Case cases[] = {
        {"<4 1 4>", "<414>@7 eof@7"}, {"<feFF\r\n0041>", "<feFF0041>@12 eof@12"},
        {"<>", "<>@2 eof@2"},         {"<zz(>", "<zz(>@5 eof@5"},
        {"<414", "<414>@4 eof@4"},    {"<41>>", "<41>@4 error@5 eof@5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lex(c.input), c.tokens) << c.input;
}

TEST_P(LexerTest, LongNamesAndKeywordsStayWholeUpToTheBound) {
    for (size_t length : {size_t{127}, size_t{128}, size_t{5000}, vqLimits::kMaxWordLength}) {
        std::string word(length, 'k');
        // The trailing 1 shows that the lexer stopped exactly after both long words.
        TvqPDLexer lexer(GetParam().make("/" + word + " " + word + " 1"));
        auto name = lexer.NextToken();
        ASSERT_TRUE(name->IsName()) << length;
        EXPECT_EQ(name->As<TvqPDName>()->Text(), word);
        auto keyword = lexer.NextToken();
        ASSERT_TRUE(keyword->IsCommand()) << length;
        EXPECT_EQ(keyword->As<TvqPDCommand>()->Text(), word);
        EXPECT_TRUE(lexer.NextToken()->IsInteger());
    }
    // Beyond the bound the whole run is consumed and gives one error token.
    std::string huge(vqLimits::kMaxWordLength + 1, 'k');
    TvqPDLexer lexer(GetParam().make("/" + huge + " " + huge + " 1"));
    EXPECT_TRUE(lexer.NextToken()->IsError());
    // The added one is the slash; the second run has none and so checks the keyword path.
    EXPECT_EQ(lexer.Position(), static_cast<int64_t>(huge.size() + 1));
    EXPECT_TRUE(lexer.NextToken()->IsError());
    EXPECT_TRUE(lexer.NextToken()->IsInteger());
}

TEST_P(LexerTest, SkipLine) {
    struct LineCase {
        std::string input;
        int64_t position;
    };
    // CRLF counts as one line break, while in "\r\r" only the first CR is taken. With no break
    // left, the position stops at the end of input.
    const LineCase cases[] = {
        {"abc\ndef", 4}, {"abc\r\ndef", 5}, {"abc\rdef", 4}, {"abc\r\rd", 4},
        {"abc", 3},      {"\n\n", 1},       {"", 0},
    };
    for (const LineCase& c : cases) {
        TvqPDLexer lexer(GetParam().make(c.input));
        lexer.SkipLine();
        EXPECT_EQ(lexer.Position(), c.position) << Printable(c.input);
    }
}

TEST_P(LexerTest, SeekReadByteAndStream) {
    TvqStreamRef stream = GetParam().make("1 0 obj\nID \x01\x02 EI");
    TvqPDLexer lexer(stream);
    EXPECT_EQ(lexer.Stream(), stream.get());
    lexer.Seek(4);
    EXPECT_TRUE(lexer.NextToken()->IsCommandEqual("obj"));
    EXPECT_TRUE(lexer.NextToken()->IsCommandEqual("ID"));
    // The keyword leaves the blank after it unread, so raw bytes can be read from exactly where ID
    // ended.
    EXPECT_EQ(lexer.ReadByte(), ' ');
    EXPECT_EQ(lexer.ReadByte(), 0x01);
    lexer.Seek(0);
    EXPECT_EQ(Tokens(lexer).substr(0, 15), "int:1@1 int:0@3");
}

// The stream's name becomes the test suffix, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(BaseStreams, LexerTest, ::testing::ValuesIn(kStreamKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lexer, WindowOfALargerBufferEndsAtItsBound) {
    auto platform = std::make_shared<PlatformMemoryStream>("xx(12345)yy");
    TvqMemoryStream whole(platform, 0, 0, false);
    // The window covers offsets 2 to 5, "(123", so the string ends there although the buffer goes
    // on; the end is reported as 2 + 4 = 6.
    TvqPDLexer lexer(whole.SubStream(2, 4, true));
    EXPECT_EQ(Tokens(lexer), "(123)@6 eof@6") << "positions are absolute";
}

TEST(Lexer, HoldsAShareOfItsStream) {
    TvqStreamRef stream = MemoryStreamOf("7");
    auto lexer = std::make_unique<TvqPDLexer>(stream);
    // One share is the local variable's and one the lexer's; after the reset the lexer's alone
    // keeps the stream alive.
    EXPECT_EQ(stream->Shares(), 2);
    stream.reset();
    EXPECT_TRUE(lexer->NextToken()->IsInteger());
}

TEST(Lexer, CharacterClasses) {
    // -1 lies outside the byte range and must belong to no class. Byte 11, the vertical tab, is
    // expected to be regular, not whitespace.
    for (int c = -1; c < 256; ++c) {
        bool white = c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
        bool delimiter = c >= 0 && std::string_view("%()/<>[]{}").find(static_cast<char>(c)) !=
                                       std::string_view::npos;
        EXPECT_EQ(TvqPDLexer::IsWhitespace(c), white) << c;
        EXPECT_EQ(TvqPDLexer::IsDelimiter(c), delimiter) << c;
        EXPECT_EQ(TvqPDLexer::IsRegular(c), c >= 0 && !white && !delimiter) << c;
    }
}
