// What scripts and shells expect of vellumo-cli: switches as getopt takes
// them, KOMPAS documents on a system without KOMPAS, plain paths, a failure
// told once, the formats table as JSON and passwords from a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "CliRun.h"
#include "CorpusFilters.h"
#include "FixturePdf.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {
const fs::path kCli = VELLUMO_CLI;

// Takes the first list by value, so the caller's stays as it was and the copy becomes the result:
// {"--formats"} and two files give three arguments.
Strings Joined(Strings first, const Strings& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// A JSON value read by a strict parser of the format's grammar: anything
// else (a trailing comma, a raw control character or stray byte in a
// string, a bad escape or number, text after the value) raises.
struct Json {
    // The kind says which field below holds the value; the others keep their defaults. Objects are
    // a list of pairs, not a map, so members stay in the order written and a repeated name is kept
    // twice.
    enum class Kind { jNull, jBool, jNumber, jString, jArray, jObject } kind = Kind::jNull;
    bool boolean = false;
    std::string text; // a string's characters (UTF-8), or a number as written
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    // Linear search, so the first of two members with the same name wins. A value that is not an
    // object has no members and raises like a missing name, which ends the test with a message
    // instead of an empty value.
    const Json& operator[](const std::string& key) const {
        for (const auto& [name, value] : members)
            if (name == key) return value;
        throw std::runtime_error("no member " + key);
    }
    // One cursor, passed by reference, runs through the whole text: each reader leaves it just
    // past what it took. White space may follow the value, but "1 x" fails at byte 2.
    static Json Parse(const std::string& text) {
        size_t at = 0;
        Json value = Value(text, at);
        Space(text, at);
        if (at != text.size()) Fail(at, "text after the value");
        return value;
    }

private:
    [[noreturn]] static void Fail(size_t at, const std::string& why) {
        throw std::runtime_error("JSON: " + why + " at byte " + std::to_string(at));
    }
    static void Space(const std::string& s, size_t& at) {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r'))
            ++at;
    }
    // Skips white space before the character but not after it. String opens with this too, which
    // is what allows spaces and line breaks before a key.
    static void Expect(const std::string& s, size_t& at, char c) {
        Space(s, at);
        if (at >= s.size() || s[at] != c) Fail(at, std::string("expected ") + c);
        ++at;
    }
    // Shifts bind tighter than & and |, so no more brackets are needed. U+00E9 gives 0xC0 | 3 and
    // 0x80 | 0x29, the bytes C3 A9. The code must not be a surrogate; String pairs or refuses
    // those before it calls here.
    static void Utf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | code >> 6);
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | code >> 12);
            out += char(0x80 | (code >> 6 & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | code >> 18);
            out += char(0x80 | (code >> 12 & 0x3F));
            out += char(0x80 | (code >> 6 & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    static unsigned Hex4(const std::string& s, size_t& at) {
        if (at + 4 > s.size()) Fail(at, "short \\u escape");
        const std::string digits = s.substr(at, 4);
        // Checked before stoul, which would take a leading space, a sign or "0x" and would stop
        // quietly at the first bad digit.
        if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            Fail(at, "bad \\u escape");
        at += 4;
        return unsigned(std::stoul(digits, nullptr, 16));
    }
    // Reads from the opening quote to just past the closing one and returns the characters
    // decoded, so a test can compare them with plain strings.
    static std::string String(const std::string& s, size_t& at) {
        Expect(s, at, '"');
        std::string out;
        while (true) {
            if (at >= s.size()) Fail(at, "unterminated string");
            const unsigned char c = static_cast<unsigned char>(s[at]);
            if (c == '"') {
                ++at;
                return out;
            }
            if (c < 0x20) Fail(at, "raw control character");
            if (c >= 0x80) {
                // Raw bytes must form UTF-8.
                const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
                // Bytes 80 to C1 cannot start a character and got length 0; above F4 the code
                // would pass U+10FFFF. The length is held against the end of the text first, so
                // the loop below stays within it.
                if (length == 0 || c > 0xF4 || at + length > s.size()) Fail(at, "bad UTF-8");
                for (size_t i = 1; i < length; ++i)
                    if ((static_cast<unsigned char>(s[at + i]) & 0xC0) != 0x80)
                        Fail(at, "bad UTF-8");
                out.append(s, at, length);
                at += length;
                continue;
            }
            ++at;
            if (c != '\\') {
                out += char(c);
                continue;
            }
            if (at >= s.size()) Fail(at, "unterminated escape");
            const char e = s[at++];
            // The two strings run in parallel: the letter at place k of the first stands for the
            // character at place k of the second. For \n, k is 5 in both.
            const std::string simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
            if (const size_t k = simple.find(e); k != std::string::npos) {
                out += meant[k];
            } else if (e == 'u') {
                unsigned code = Hex4(s, at);
                if (code >= 0xD800 && code < 0xDC00) {
                    // A high surrogate means nothing without the low one right after it. Hex4
                    // leaves the cursor at most at the end of the text, where compare sees an
                    // empty rest and reports a difference instead of throwing.
                    if (s.compare(at, 2, "\\u") != 0) Fail(at, "lone surrogate");
                    at += 2;
                    const unsigned low = Hex4(s, at);
                    if (low < 0xDC00 || low > 0xDFFF) Fail(at, "bad surrogate pair");
                    // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    Fail(at, "lone surrogate");
                }
                Utf8(out, code);
            } else {
                Fail(at, "bad escape");
            }
        }
    }
    // The first character picks the branch, and what is no object, array, string or word must be a
    // number. Nested values come from calling this again with the same cursor.
    static Json Value(const std::string& s, size_t& at) {
        Space(s, at);
        if (at >= s.size()) Fail(at, "no value");
        Json value;
        const char c = s[at];
        if (c == '{') {
            value.kind = Kind::jObject;
            ++at;
            Space(s, at);
            if (at < s.size() && s[at] == '}') {
                ++at;
                return value;
            }
            while (true) {
                // After a comma the loop comes back here and String demands a quote, so {"a":1,}
                // fails. The empty object had to be let through above for the same reason.
                std::string key = String(s, at);
                Expect(s, at, ':');
                value.members.emplace_back(std::move(key), Value(s, at));
                Space(s, at);
                if (at < s.size() && s[at] == ',') {
                    ++at;
                    continue;
                }
                Expect(s, at, '}');
                return value;
            }
        }
        if (c == '[') {
            value.kind = Kind::jArray;
            ++at;
            Space(s, at);
            if (at < s.size() && s[at] == ']') {
                ++at;
                return value;
            }
            while (true) {
                // In [1,] the closing bracket reaches Value, matches no branch and fails as a bad
                // number, which is how a trailing comma is refused.
                value.items.push_back(Value(s, at));
                Space(s, at);
                if (at < s.size() && s[at] == ',') {
                    ++at;
                    continue;
                }
                Expect(s, at, ']');
                return value;
            }
        }
        if (c == '"') {
            value.kind = Kind::jString;
            value.text = String(s, at);
            return value;
        }
        for (const char* word : {"true", "false", "null"})
            if (s.compare(at, std::strlen(word), word) == 0) {
                // Only the word itself is taken. In "trueish" the cursor stops at "ish", and the
                // caller fails there.
                at += std::strlen(word);
                value.kind = word[0] == 'n' ? Kind::jNull : Kind::jBool;
                value.boolean = word[0] == 't';
                return value;
            }
        // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
        const size_t start = at;
        // Moves the cursor over the digits and returns how many there were, so zero tells the
        // callers that a required digit is missing.
        const auto digits = [&] {
            const size_t from = at;
            while (at < s.size() && s[at] >= '0' && s[at] <= '9')
                ++at;
            return at - from;
        };
        if (at < s.size() && s[at] == '-') ++at;
        // A leading zero ends the integer part. "012" is read as 0, and the "12" left over makes
        // the caller fail.
        if (at < s.size() && s[at] == '0') {
            ++at;
        } else if (digits() == 0) {
            Fail(start, "bad value");
        }
        if (at < s.size() && s[at] == '.') {
            ++at;
            if (digits() == 0) Fail(at, "bad fraction");
        }
        if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
            ++at;
            if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
            if (digits() == 0) Fail(at, "bad exponent");
        }
        value.kind = Kind::jNumber;
        // Kept as written, not converted, so that "2.00" can be compared with the table digit for
        // digit.
        value.text = s.substr(start, at - start);
        return value;
    }
};

// A line of the formats table for the counts of a JSON object, in the
// table's own words: "A4: 2 листа, 2.00 A4".
std::string TableLine(const std::string& name, const Json& counts) {
    const int sheets = std::stoi(counts["sheets"].text);
    const int tens = sheets % 100, units = sheets % 10;
    const char* noun = "листов";
    // Russian picks the noun by the last digit, save for 11 to 14: 21 gives "лист", 22 "листа", 25
    // "листов", but 12 and 112 also "листов". That is why the last two digits are looked at first.
    if (tens < 11 || tens > 14) {
        if (units == 1) noun = "лист";
        if (units >= 2 && units <= 4) noun = "листа";
    }
    return name + ": " + std::to_string(sheets) + " " + noun + ", " +
           counts["a4_equivalents"].text + " A4";
}
} // namespace

class ConventionsTest : public ::testing::Test {
protected:
    // Changes to the work folder first, so relative arguments are resolved there. The error stream
    // is saved under logs, outside that folder, so that it does not turn up in Files().
    CliResult Run(const Strings& arguments) const {
        return RunCli("cd " + ShellQuote(work.Path().string()) + " && ", kCli, arguments,
                      logs / "stderr.txt");
    }
    std::string At(const std::string& name) const { return (work / name).string(); }
    Strings Files() const { return FilesBelow(work.Path()); }

    // googletest builds the fixture anew for each test, so both folders start empty and no test
    // sees another's files.
    TempDir work;
    TempDir logs;
};

TEST_F(ConventionsTest, UnknownShortSwitchesAreRefusedAndBundlesTaken) {
    fs::create_directories(work / "set");
    WriteFileBytes(work / "set/a.pdf", SizedPdf({{595, 842}, {1191, 842}}));
    struct Case {
        Strings arguments;
        std::string unknown; // what the error names; empty: the run goes
    };
    // In a bundle the error names the bad letter and the bundle it came from: s and m are known in
    // "-smF", F is not. A file name that starts with a dash reads as a bundle as well, so "-m.pdf"
    // fails at the dot.
    const Case refused[] = {
        {{"-F", "set"}, "-F"},
        {{"-x", "set"}, "-x"},
        {{"-q", "set"}, "-q"},
        {{"-v", "set"}, "-v"},
        {{"set", "-E"}, "-E"},
        {{"-smF", "set"}, "-F in -smF"},
        {{"-m", "-m.pdf"}, "-. in -m.pdf"},
    };
    const Strings before = Files();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.arguments.front());
        const CliResult result = Run(c.arguments);
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("vellumo-cli: unknown option " + c.unknown), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("usage:"), std::string::npos);
        // A refused command line must leave the folder untouched, so the whole line has to be
        // checked before the first file is written.
        EXPECT_EQ(Files(), before);
    }

    // Bundled, the switches act as if given one by one.
    const CliResult bundled = Run({"-smf", "set"});
    EXPECT_EQ(bundled.code, 0) << bundled.err;
    EXPECT_EQ(Lines(bundled.out), (Strings{"Конвертация...", "Объединено файлов: 1; Листов: 2"}));
    // Each letter leaves its trace: s the two single sheets, m the merged file with its report, f
    // one file for each format. The source stays.
    EXPECT_EQ(Files(),
              (Strings{"set/a.pdf", "set/a_p1.pdf", "set/a_p2.pdf", "set/set_merged.csv",
                       "set/set_merged.pdf", "set/set_merged_A3.pdf", "set/set_merged_A4.pdf"}));
}

TEST_F(ConventionsTest, KompasDocumentsAreLeftOutWhereKompasCannotRun) {
    fs::create_directories(work / "Проект");
    for (const char* name : {"1.pdf", "2.pdf", "3.pdf", "4.pdf"})
        WriteFileBytes(work / "Проект" / name, SizedPdf({{595, 842}}));
    WriteFileBytes(work / "Проект/Сборка.cdw", "an assembly drawing");
    const std::string assembly = At("Проект/Сборка.cdw");
    const std::string why = ": KOMPAS documents are converted on Windows only";

    CliResult result = Run({At("Проект")});
    // Code 3 means the run went through but left a file out. In these tests 2 stands for a wrong
    // command line and 1 for output that could not be written.
    EXPECT_EQ(result.code, 3) << result.err;
    EXPECT_EQ(Lines(result.out), (Strings{"Конвертация...", "Сконвертировано файлов: 0"}));
    EXPECT_NE(result.err.find("--- " + assembly + "\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("vellumo-cli: " + assembly + why + "\n"), std::string::npos)
        << result.err;

    // Merging takes the four PDFs, one sheet each, and goes on past the drawing, so there is a
    // result and still code 3.
    result = Run({"-m", At("Проект")});
    EXPECT_EQ(result.code, 3) << result.err;
    EXPECT_EQ(Lines(result.out), (Strings{"Конвертация...", "Объединено файлов: 4; Листов: 4"}));
    EXPECT_EQ(PdfPageSizes(work / "Проект/Проект_merged.pdf").size(), 4u);
    EXPECT_EQ(ReadFileBytes(work / "Проект/Сборка.cdw"), "an assembly drawing");
}

TEST_F(ConventionsTest, PathsArePrintedAndRecordedPlainly) {
    fs::create_directories(work / "x");
    WriteFileBytes(work / "x/a.pdf", SizedPdf({{595, 842}}));
    WriteFileBytes(work / "x/b.pdf", SizedPdf({{842, 595}}));
    // An absolute folder given with "/.", and relative files with "./".
    CliResult result = Run({"-m", At("x") + "/."});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.err.find("Отчёт: " + At("x/x_merged.csv") + "\n"), std::string::npos)
        << result.err;
    std::vector<Strings> rows = CsvRows(work / "x/x_merged.csv");
    // One row for each sheet, and each source here has one. Column 0 is the source, column 6 the
    // file the sheet went to.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], At("x/a.pdf"));
    EXPECT_EQ(rows[1][0], At("x/b.pdf"));
    EXPECT_EQ(rows[1][6], At("x/x_merged.pdf"));

    // "./", "/./" and "//" vanish, yet the paths stay relative because they were given so. The
    // output has the same names as the first run's, hence -o. The missing file is reported, also
    // without its "./", and gets no row, which leaves two.
    result = Run({"-m", "-o", "./x/./a.pdf", "x//b.pdf", "./x/missing.pdf"});
    EXPECT_EQ(result.code, 3) << result.err;
    EXPECT_NE(result.err.find("--- x/missing.pdf\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Отчёт: x/x_merged.csv\n"), std::string::npos) << result.err;
    rows = CsvRows(work / "x/x_merged.csv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "x/a.pdf");
    EXPECT_EQ(rows[1][0], "x/b.pdf");
    EXPECT_EQ(rows[1][6], "x/x_merged.pdf");
}

TEST_F(ConventionsTest, AFailedWriteIsReportedOnce) {
    fs::create_directories(work / "x");
    WriteFileBytes(work / "x/a.pdf", SizedPdf({{595, 842}}));
    // The merged file's name is taken by a folder that cannot be replaced.
    fs::create_directories(work / "x/x_merged.pdf/kept");
    // The merged file is written both in list order and sorted by format, and both ways must fail
    // alike.
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "in list order");
        const CliResult result =
            sorted ? Run({"-m", "-f", "-o", At("x")}) : Run({"-m", "-o", At("x")});
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(Lines(result.out),
                  (Strings{"Конвертация...",
                           "Не удалось записать " + At("x/x_merged.pdf") + ": is a directory"}));
        // The whole stream is compared with a single line; a search for the message would also
        // pass if it came twice.
        EXPECT_EQ(Lines(result.err),
                  Strings{"vellumo-cli: " + At("x/x_merged.pdf") + ": is a directory"});
    }
}

TEST_F(ConventionsTest, FormatsAsJsonAreTheTable) {
    fs::create_directories(work / "set");
    // Five pages in four formats: the landscape 842 x 595 counts as A4 along with the upright one.
    WriteFileBytes(work / "set/a.pdf", SizedPdf({{595, 842}, {1191, 842}, {842, 595}}));
    WriteFileBytes(work / "set/b.pdf", SizedPdf({{283, 283}, {1684, 2384}}));
    WriteFileBytes(work / "set/c.cdw", "drawing");
    WriteFileBytes(work / "set/notes.pdf", "notes, not a PDF");
    const std::string quoted = At("say \"hi\\there\".pdf"); // missing, with a quote and a backslash
    const Strings files = {At("set"), quoted};

    const CliResult table = Run(Joined({"--formats"}, files));
    const CliResult json = Run(Joined({"--formats", "--json"}, files));
    EXPECT_EQ(table.code, 3) << table.err;
    EXPECT_EQ(json.code, 3) << json.err;
    Json parsed;
    // Stops the test on bad JSON, as nothing below makes sense without the parsed value; the
    // output is shown with the failure.
    ASSERT_NO_THROW(parsed = Json::Parse(json.out)) << json.out;

    // The JSON's parts in the table's words give the table, line by line.
    Strings lines;
    // The order matters as much as the words, since the lists are compared as wholes: formats,
    // total, files to convert, unread files.
    for (const Json& format : parsed["formats"].items)
        lines.push_back(TableLine(format["format"].text, format));
    lines.push_back(TableLine("Всего", parsed["total"]));
    for (const Json& file : parsed["conversions"].items)
        lines.push_back(file.text + ": needs conversion");
    for (const Json& file : parsed["unread"].items)
        lines.push_back("--- " + file["file"].text + ": " + file["cause"].text);
    EXPECT_EQ(lines, Lines(table.out));
    EXPECT_EQ(parsed["formats"].items.size(), 4u); // A4, A3, 0100x0100, A1
    EXPECT_EQ(parsed["unread"].items.size(), 2u);
    // Second because the set folder comes first on the command line, with notes.pdf in it. The
    // quote and the backslash must come back as they were after escaping and parsing.
    EXPECT_EQ(parsed["unread"].items[1]["file"].text, quoted);

    // Not valid UTF-8, a name still gives valid JSON.
    const CliResult stray = Run({"--formats", "--json", At("\xff.pdf")});
    ASSERT_NO_THROW(parsed = Json::Parse(stray.out)) << stray.out;
    // The stray byte FF is replaced by U+FFFD, which is EF BF BD in UTF-8. The file does not
    // exist, so its name shows up among the unread.
    EXPECT_EQ(parsed["unread"].items.at(0)["file"].text, At("\xef\xbf\xbd.pdf"));

    // --json needs --formats and cannot go with --csv; both are usage errors with nothing on
    // standard output.
    for (const Strings& wrong :
         {Strings{"--json", At("set")}, Strings{"--formats", "--json", "--csv", At("set")}}) {
        const CliResult result = Run(wrong);
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(ConventionsTest, PasswordsComeFromFilesAndNeverShow) {
    const std::optional<CorpusFile> locked = FirstCorpusFileWhere(Protected);
    ASSERT_TRUE(locked);
    fs::create_directories(work / "job");
    fs::copy_file(locked->path, work / "job/locked.pdf");
    WriteFileBytes(work / "job/plain.pdf", SizedPdf({{595, 842}}));
    WriteFileBytes(logs / "first.txt", "not it\r\n");
    // The right password stands on the third line, after an empty one and a wrong one, so each
    // line must be tried by itself. The first file has a wrong one ended by CR LF.
    WriteFileBytes(logs / "second.txt", "\nalso not\n" + locked->userPassword + "\n");

    // Both ways of writing the switch in one run: a second file adds to the passwords of the
    // first.
    CliResult result = Run({"-m", "--password-file", (logs / "first.txt").string(),
                            "--password-file=" + (logs / "second.txt").string(), At("job")});
    EXPECT_EQ(result.code, 0) << result.err;
    // All the pages of the locked file and the one of plain.pdf.
    EXPECT_EQ(QpdfPageCount(work / "job/job_merged.pdf"), ListedPages(*locked) + 1);
    EXPECT_EQ(result.out.find(locked->userPassword), std::string::npos);
    EXPECT_EQ(result.err.find(locked->userPassword), std::string::npos);

    // Without the right one the file is skipped, as with --password.
    result = Run({"-m", "-o", "--password-file", (logs / "first.txt").string(), At("job")});
    EXPECT_EQ(result.code, 3);
    EXPECT_NE(result.err.find(At("job/locked.pdf") + ": wrong or missing password"),
              std::string::npos)
        << result.err;

    // A password file that cannot be read is a usage error, before any run.
    const Strings before = Files();
    result = Run({"-m", "--password-file", (logs / "none.txt").string(), At("job")});
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("cannot read password file " + (logs / "none.txt").string() +
                              ": no such file or directory"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(Files(), before);
}
