// What is written from a repaired file is a sound file: encrypted output
// opens with the source's passwords (or nothing is written), the page tree is
// the pages found, a damaged page keeps what can be kept, and copied pages
// look like the intact original's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "ComponentTestSupport.h"
#include "CorpusFilters.h"
#include "FixturePdf.h"
#include "Leafwright.h"
#include "PDFDocument.h"
#include "PeerTools.h"
#include "TestSupport.h"
#include "ZlibOracle.h"

namespace fs = std::filesystem;

namespace {

// A comment line after the header: every offset of the file is off by its
// length, so the cross-reference data no longer fits and the file is repaired.
std::string ShiftedAfterHeader(const std::string& bytes) {
    // "%shifted" and its line feed are 9 bytes, so what stood at offset 100 now stands at 109
    // while the table still says 100. Without any line feed, npos + 1 wraps to 0 and the comment
    // goes before everything.
    const size_t lineEnd = bytes.find('\n');
    return bytes.substr(0, lineEnd + 1) + "%shifted\n" + bytes.substr(lineEnd + 1);
}

// The file with its CR LF line ends turned into LF outside stream data, as
// a transfer in text mode does: the offsets of the cross-reference data are
// too high by a growing amount.
std::string LineEndsConverted(const std::string& bytes) {
    std::string out;
    // Drops a CR only when an LF follows it within the same piece; a lone CR stays. The caller
    // must therefore not cut a piece between the two, and the loop below ends its pieces after a
    // whole pair or right after a keyword.
    auto convert = [&out](std::string_view text) {
        for (size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    };
    size_t at = 0;
    // Walks from keyword to keyword: the text up to the start of the data is converted, the data
    // itself copied as it is, and the search resumes at "endstream".
    for (size_t keyword; (keyword = bytes.find("stream", at)) != std::string::npos;) {
        // The search also hits the tail of "endstream", told apart by the three letters before it.
        // No data follows that one, so it is converted as text and the loop goes on.
        const bool isEnd = keyword >= 3 && bytes.compare(keyword - 3, 3, "end") == 0;
        size_t dataStart = keyword + 6;
        // The line end after the keyword belongs to the text and is converted too. It has to be
        // stepped over here, or its CR would be copied along with the data.
        if (!isEnd && bytes.compare(dataStart, 2, "\r\n") == 0)
            dataStart += 2;
        else if (!isEnd && bytes.compare(dataStart, 1, "\n") == 0)
            dataStart += 1;
        convert(std::string_view(bytes).substr(at, dataStart - at));
        at = dataStart;
        if (isEnd) continue;
        // A stream without an end gives npos; clamped to the size, its data runs to the end of the
        // file and the next search ends the loop.
        const size_t dataEnd = std::min(bytes.find("endstream", dataStart), bytes.size());
        // A CR LF pair within compressed data is part of the data, and losing one byte of it would
        // damage the stream, which is not the damage wanted here. The line end just before
        // "endstream" is copied with it.
        out += bytes.substr(dataStart, dataEnd - dataStart);
        at = dataEnd;
    }
    convert(std::string_view(bytes).substr(std::min(at, bytes.size())));
    return out;
}

// The number after the first occurrence of the text, or empty.
std::string NumberAfter(const std::string& bytes, const std::string& text, bool last = false) {
    // With last set the search runs from the end, which finds the newest trailer of a file that
    // had updates appended. From "/Encrypt 12 0 R" the result is "12".
    const size_t at = last ? bytes.rfind(text) : bytes.find(text);
    if (at == std::string::npos) return {};
    size_t end = at + text.size();
    // The cast keeps bytes above 127 from reaching isdigit as negative values. If something other
    // than a digit follows the text, as in "/Contents [", the result is empty.
    while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end])))
        ++end;
    return bytes.substr(at + text.size(), end - at - text.size());
}

// A three-page file whose page 2 dictionary has the given entries.
std::string ThreePages(const std::string& page2) {
    FixturePdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
    // Pages 1 and 3 are sound and 300 and 500 points wide. Most cases make page 2 a different
    // width, so a page that is lost or out of place shows in the sizes.
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 6 0 R "
                  "/Resources 7 0 R >>");
    pdf.Object(4, "<< /Type /Page /Parent 2 0 R " + page2 + " >>");
    pdf.Object(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 500] /Contents 6 0 R "
                  "/Resources 7 0 R >>");
    pdf.Stream(6, "", "0 0 m 100 100 l S");
    pdf.Object(7, "<< /ProcSet [/PDF] >>");
    return pdf.Finish("/Root 1 0 R");
}

bool HasWarningWith(const TvqPDFDocument& document, const std::string& text) {
    for (const std::string& warning : document.Warnings())
        if (warning.find(text) != std::string::npos) return true;
    return false;
}

} // namespace

// Every variant must end in one of two ways: an output that qpdf opens with the source's password
// and the same page count, or an exception and no output file.
TEST(RepairedOutput, EncryptedFileIsWrittenReadableOrNotAtAll) {
    TempDir dir;
    int written = 0, refused = 0;
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile& file) {
             return Supported(file) && file.Has("classic-xref") && !file.userPassword.empty();
         })) {
        const std::string bytes = ReadFileBytes(file.path);
        const std::string number = NumberAfter(bytes, "/Encrypt ", true);
        const std::string contents = NumberAfter(bytes, "/Contents ");
        ASSERT_FALSE(number.empty());
        ASSERT_FALSE(contents.empty());
        // Looks backwards for the header of the encryption dictionary. For number 5 the text "5 0
        // obj" also occurs inside "15 0 obj"; a digit just before the match gives that away, and
        // the search goes on from one byte earlier.
        size_t header = bytes.size();
        do
            header = bytes.rfind(number + " 0 obj", header - 1);
        while (header != std::string::npos && header > 0 && std::isdigit(bytes[header - 1]));
        ASSERT_NE(header, std::string::npos);
        std::string headerLost = bytes;
        // Skipping the number and " 0" leads to " obj", which becomes " ob]". The length stays the
        // same, so the offsets still fit and just this one object can no longer be read at its
        // place.
        headerLost.replace(header + number.size() + 2, 4, " ob]");
        std::string numberShared = bytes;
        // 10 is the length of "/Contents " with its space. With contents 7 and encryption
        // dictionary 12, "/Contents 7" becomes "/Contents 12"; the length may change, which does
        // no harm as this variant is shifted anyway.
        numberShared.replace(numberShared.find("/Contents " + contents), 10 + contents.size(),
                             "/Contents " + number);
        const struct {
            const char* name;
            std::string bytes;
        } variants[] = {
            // A page reaches the encryption dictionary's number (another
            // object of the file had it too).
            {"number-shared", ShiftedAfterHeader(numberShared)},
            {"dictionary-lost", headerLost},
        };
        for (const auto& variant : variants) {
            SCOPED_TRACE(file.file + ", " + variant.name);
            const std::string input = WriteFixture(dir, "in.pdf", variant.bytes);
            // The name holds both the source file and the variant, so an output found after a
            // refusal can only come from that very write.
            const fs::path output = dir / (file.file + "." + variant.name + ".pdf");
            TvqPDFDocument document;
            int pages = 0;
            // Opening and writing share one try block, since a refusal at either step is allowed.
            try {
                document.OpenFile(input, file.userPassword);
                pages = document.PageCount();
                // Written with the file's own protection.
                document.Encryption.Enabled = false;
                document.WriteToFile(output.string(), false, false);
            } catch (const std::runtime_error&) {
                EXPECT_FALSE(fs::exists(output));
                ++refused;
                continue;
            }
            ++written;
            EXPECT_EQ(QpdfPageCount(output, file.userPassword), pages);
            // qpdf's code 2 means errors and 3 means warnings only. Warnings are let through here,
            // because content the damage has taken away cannot be brought back.
            EXPECT_NE(CheckWithQpdf(output, file.userPassword).exitCode, 2)
                << CheckWithQpdf(output, file.userPassword).output;
        }
    }
    // Both outcomes must occur, or one half of the loop would go untested without notice.
    EXPECT_GE(written, 2);
    EXPECT_GE(refused, 2);
}

// Each output is judged twice: by qpdf, which must find no fault and the same page count, and by
// opening it again here, which must need no repair.
TEST(RepairedOutput, PageTreeIsRebuiltFromThePagesFound) {
    TempDir dir;
    const struct {
        const char* name;
        std::vector<std::string> objects;
        int pages;
    } cases[] = {
        // The root lost its /Type and claims pages it does not have.
        {"untyped-root",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Kids [3 0 R 4 0 R] /Count 7 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] >>"},
         2},
        // The page tree object is gone: no pages, and a tree that says so.
        {"tree-lost",
         {"<< /Type /Catalog /Pages 9 0 R >>", "<< /Producer <41G2 4> >>",
          "<< /Type /Page /MediaBox [0 0 200 200] >>"},
         0},
        // A direct root, its kids under an intermediate node without /Type.
        {"direct-root",
         {"<< /Type /Catalog /Pages << /Type /Pages /Kids [2 0 R] /Count 1 >> >>",
          "<< /Kids [3 0 R] /Count 1 /MediaBox [0 0 400 400] >>", "<< /Type /Page >>"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No cross-reference data: the file is rebuilt from its objects.
        FixturePdf pdf;
        // The object at index i gets the number i + 1, so the references in the strings above
        // count from 1 and the catalog is always object 1.
        for (size_t i = 0; i < c.objects.size(); ++i)
            pdf.Object(static_cast<int>(i) + 1, c.objects[i]);
        // The trailer is the same for each case, so /Info leads to object 2 whatever that is: an
        // information dictionary in "tree-lost", a page tree node in the other two.
        pdf.Raw("trailer\n<< /Root 1 0 R /Info 2 0 R >>\n%%EOF\n");
        const std::string input = WriteFixture(dir, std::string(c.name) + ".pdf", pdf.Bytes());
        TvqPDFDocument document;
        ASSERT_TRUE(document.OpenFile(input, ""));
        EXPECT_EQ(document.PageCount(), c.pages);
        const fs::path output = dir / (std::string(c.name) + ".out.pdf");
        document.WriteToFile(output.string(), false, false);
        EXPECT_EQ(CheckWithQpdf(output).exitCode, 0) << CheckWithQpdf(output).output;
        EXPECT_EQ(QpdfPageCount(output), c.pages);
        EXPECT_EQ(ReadFileBytes(output).find("/Pages null"), std::string::npos);
        TvqPDFDocument again;
        again.OpenFile(output.string(), "");
        EXPECT_EQ(again.PageCount(), c.pages);
        EXPECT_FALSE(again.Repaired());
    }
}

TEST(RepairedOutput, DamagedPageKeepsWhatCanBeKeptAndTheOtherPages) {
    TempDir dir;
    const struct {
        const char* name;
        std::string page2;
        // Points times 25.4 / 72: the 400 points of a usable box give 141.1 mm, and the 612 points
        // of US Letter give 215.9 mm, the size expected where the box cannot be used.
        double widthMm; // of page 2
        // A null pointer means that no particular warning is asked for, not that there must be
        // none.
        const char* warning;
    } cases[] = {
        {"lost-dictionary-end", "/MediaBox [0 0 400 400] /Contents 6 0 R /Resources 7 0 R", 141.1,
         nullptr},
        {"mangled-key", "/MediaBox [0 0 400 400] /Contents 6 0 R /Re{ources 7 0 R", 141.1, nullptr},
        {"mangled-reference", "/MediaBox [0 0 400 400] /Contents$6 0 R /Resources 7 0 R", 141.1,
         nullptr},
        {"box-not-an-array", "/MediaBox (A4) /Contents 6 0 R", 215.9, "US Letter"},
        {"box-without-area", "/MediaBox [0 0 0 0] /Contents 6 0 R", 215.9, "US Letter"},
        {"no-box", "/Contents 6 0 R", 215.9, "US Letter"},
        {"too-deep-entry",
         "/MediaBox [0 0 400 400] /Contents 6 0 R /Deep " + std::string(5000, '[') +
             std::string(5000, ']'),
         141.1, "nested deeper than 512 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = ThreePages(c.page2);
        if (std::string(c.name) == "lost-dictionary-end") {
            // The first ">>" after the header is the page's own end, as this case has no
            // dictionary inside it. The two bytes are taken out of the finished file, so the
            // objects behind them also stand 2 bytes before their recorded offsets.
            const size_t page2 = bytes.find("4 0 obj");
            bytes.erase(bytes.find(">>", page2), 2);
        }
        const std::string input = WriteFixture(dir, std::string(c.name) + ".pdf", bytes);
        TvqPDFDocument document;
        ASSERT_TRUE(document.OpenFile(input, ""));
        ASSERT_EQ(document.PageCount(), 3);
        EXPECT_NEAR(document.PageSizeIn(2, muMM).first, c.widthMm, 0.1);
        if (c.warning) {
            EXPECT_TRUE(HasWarningWith(document, c.warning));
        }
        // Page 2 is written once alone and once between its neighbours, so its damage must spoil
        // neither its own output nor theirs.
        for (const char* range : {"2", "1-3"}) {
            const fs::path output = dir / (std::string(c.name) + "." + range + ".pdf");
            document.WritePagesToFile(output.string(), range);
            EXPECT_EQ(CheckWithQpdf(output).exitCode, 0) << CheckWithQpdf(output).output;
            const auto peerPages = PdfinfoPages(output);
            ASSERT_FALSE(peerPages.empty());
            // Written alone, page 2 comes first in the output, otherwise second. The std::string
            // makes this a comparison of text and not of pointers. 2.83464 is the number of points
            // in a millimetre.
            EXPECT_NEAR(peerPages[range == std::string("2") ? 0 : 1].width / 2.83464, c.widthMm,
                        0.1);
        }
    }
}

// The file goes through the component's own writer before it is damaged, and its copied pages are
// then compared with the untouched corpus file.
TEST(RepairedOutput, PagesCopiedFromShiftedFilesLookLikeTheOriginal) {
    TempDir dir;
    int compared = 0;
    // Files with Type 3 fonts, whose glyphs are objects of their own.
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile& file) {
             return !Encrypted(file) && !Damaged(file) &&
                    ReadFileBytes(file.path).find("/Type3") != std::string::npos;
         })) {
        SCOPED_TRACE(file.file);
        const fs::path written = dir / "written.pdf";
        {
            // The block ends the document's life before its output is read back.
            TvqPDFDocument document;
            document.OpenFile(file.path.string(), "");
            document.WriteToFile(written.string(), false, false);
        }
        const std::string shifted =
            WriteFixture(dir, "shifted.pdf", LineEndsConverted(ReadFileBytes(written)));
        TvqPDFDocument document;
        ASSERT_TRUE(document.OpenFile(shifted, ""));
        // Makes sure the conversion did upset the file. It can only do so if the writer ends lines
        // with CR LF; otherwise the bytes would come out unchanged and there would be nothing to
        // repair.
        EXPECT_TRUE(document.Repaired());
        // A longer file is compared on its first 12 pages only, and just those are copied, so page
        // numbers agree in both files.
        const int pages = std::min(document.PageCount(), 12);
        const fs::path copied = dir / "copied.pdf";
        document.WritePagesToFile(copied.string(), "1-" + std::to_string(pages));
        for (int page = 1; page <= pages; ++page)
            EXPECT_LT(PixelDifference(RenderPage(copied, page), RenderPage(file.path, page)), 0.02)
                << "page " << page;
        ++compared;
    }
    EXPECT_GE(compared, 1);
}

TEST(RepairedOutput, RepairsFoundWhileReadingAreWarned) {
    TempDir dir;
    const std::string content = "0 0 m 100 100 l S";
    auto file = [&](const std::string& length, const std::string& tail,
                    const std::string& entries = "", const std::string& data = "") {
        FixturePdf pdf;
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
        pdf.Object(4, "<< " + entries + "/Length " + length + " >>\nstream\n" +
                          (entries.empty() ? content : data) + "\nendstream");
        return pdf.Finish("/Root 1 0 R") + tail;
    };
    // Without its trailer and the last bits of its last block.
    const std::string flate = ZlibCompress(content, 9);
    const std::string cut = flate.substr(0, flate.size() - 6);
    const struct {
        const char* name;
        std::string bytes;
        const char* warning;
    } cases[] = {
        {"length-too-long", file("400", ""), "/Length did not fit"},
        {"startxref-far-from-the-end", file(std::to_string(content.size()), std::string(3000, ' ')),
         "startxref found"},
        // Found only when the copy of the page is written (a stream whose
        // /Length does not fit is judged, being damaged already).
        {"stream-data-cut-short",
         file(std::to_string(cut.size() + 5), "", "/Filter /FlateDecode ", cut),
         "Damaged stream data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = WriteFixture(dir, std::string(c.name) + ".pdf", c.bytes);
        TvqPDFDocument document;
        ASSERT_TRUE(document.OpenFile(input, ""));
        // The stream's data is read when its page is written.
        document.WritePagesToFile((dir / "out.pdf").string(), "1");
        EXPECT_TRUE(HasWarningWith(document, c.warning));
    }
}

TEST(RepairedOutput, PageCountClaimBeyondThirtyTwoBitsIsToldAsWritten) {
    const std::optional<CorpusFile> file = FirstCorpusFileWhere([](const CorpusFile& file) {
        // The claim is kept as text and its length is measured in characters: ten digits are
        // needed to pass 4294967295. Converting it to an int here could overflow.
        return file.Has("page-count-wrong") && file.pages.size() >= 10;
    });
    // Has to come before the first use of file->, as an empty optional must not be dereferenced.
    ASSERT_TRUE(file);
    TvqPDFDocument document;
    ASSERT_TRUE(document.OpenFile(file->path.string(), ""));
    EXPECT_EQ(document.PageCount(), 1);
    // The digits must appear just as the manifest has them, so a count cut down to 32 bits on the
    // way to the message would fail here.
    EXPECT_TRUE(HasWarningWith(document, "Page tree claims " + file->pages + " pages, 1 found"));
}
