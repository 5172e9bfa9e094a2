// Damaged files: what peers recover is recovered here too, and whatever is
// lost or mended is said (a component warning, vqpdf's exit code 3).
#include <gtest/gtest.h>

#include <regex>
#include <zlib.h>

#include "ComponentTestSupport.h"
#include "CorpusFilters.h"
#include "FakeDocument.h"
#include "FixturePdf.h"
#include "Leafwright.h"
#include "PDFDocument.h"
#include "PDStream.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace {

// The page count the peer that recovers the file reports: qpdf's where it
// opens the file, else mutool's; where /Count is wrong, the pages the tree
// really holds (as the manifest notes give them); -1 when no peer opens it.
int PeerPages(const CorpusFile& file) {
    // Static, so the pattern is compiled once and reused for each corpus file.
    static const std::regex reachable(R"(pages reachable through /Kids: (\d+))");
    std::smatch m;
    if (file.Has("page-count-wrong") && std::regex_search(file.notes, m, reachable))
        return std::stoi(m[1]);
    // A count of 0 from qpdf is an answer and is kept; only a negative one falls through to
    // mutool, which is asked without the password.
    const int qpdf = QpdfPageCount(file.path, file.userPassword);
    return qpdf >= 0 ? qpdf : MutoolPageCount(file.path);
}

// Deflate of the bytes (zlib format).
std::string Deflate(const std::string& bytes) {
    // compressBound gives the worst-case size, so the buffer is large enough for any input.
    // compress2 then overwrites size with the length really produced, and the resize below cuts
    // the unused tail off; without it the stream would end in stray zero bytes.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), 9);
    out.resize(size);
    return out;
}

} // namespace

// The expected values come from the peers at run time, so a file that no peer opens sets no
// expectation and is skipped.
TEST(Repair, DamagedCorpusFilesOpenLikeTheirPeers) {
    TempDir dir;
    int checked = 0;
    for (const CorpusFile& file : CorpusFiles()) {
        // A wrong page count alone qualifies a file only when the manifest's peer check is
        // something other than "ok"; a file marked damaged qualifies either way.
        if (!file.Has("damaged") && !(file.Has("page-count-wrong") && file.peerCheck != "ok"))
            continue;
        if (file.Has("page-tree-loop") || file.Has("enc-aes-256")) continue;
        const int expected = PeerPages(file);
        if (expected < 0) continue;
        SCOPED_TRACE(file.file);
        TvqPDFDocument document;
        ASSERT_TRUE(document.OpenFile(file.path.string(), file.userPassword));
        EXPECT_EQ(document.PageCount(), expected);
        // Fewer pages than the manifest lists, or none at all, must come with a warning: 3
        // recovered of 5 listed needs one. atoi gives 0 for text that is no number, and then only
        // the test for an empty document counts.
        if (document.PageCount() < std::atoi(file.pages.c_str()) || document.PageCount() == 0) {
            EXPECT_FALSE(document.Warnings().empty());
        }
        // Counted before the picture comparison, so files that leave the loop below still count as
        // checked.
        ++checked;
        // A file whose compressed data is itself corrupt renders as each
        // reader's inflater makes of it.
        if (expected == 0 || file.notes.find("streams are corrupt") != std::string::npos) continue;
        // Page 1 taken out of the repaired file looks like the peer's page 1.
        const std::string peerPage = RenderPage(file.path, 1, file.userPassword);
        if (peerPage.empty()) continue; // only mutool opens it
        const auto page = (dir / (file.file + ".p1.pdf")).string();
        document.WritePagesToFile(page, "1");
        EXPECT_LT(PixelDifference(RenderPage(page, 1), peerPage), 0.02);
    }
    // Keeps the test from passing without having tested anything, should the filters above match
    // too few files.
    EXPECT_GE(checked, 12);
}

// The counterpart of the test above: a repair that starts on a file qpdf accepts would be a false
// alarm.
TEST(Repair, HealthyFilesAreNotRepaired) {
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile& file) {
             return file.peerCheck == "ok" && !file.Has("damaged") && !file.Has("enc-aes-256");
         })) {
        SCOPED_TRACE(file.file);
        TvqPDFDocument document;
        try {
            document.OpenFile(file.path.string(), file.userPassword);
        } catch (const ExPasswordRequired&) {
            // Only a missing password excuses a file; any other exception ends the test as a
            // failure.
            continue;
        }
        EXPECT_FALSE(document.Repaired());
    }
}

TEST(Repair, CraftedDamageEndsRecoveredOrInAClearError) {
    TempDir dir;
    const std::string content = "0 0 m 100 100 l S";
    // Writes objects 1 to 3, the same in most cases. The page refers to objects 4 (content) and 5
    // (resources), which each case has to add itself.
    auto pages = [](FixturePdf& pdf) {
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                      "/Resources 5 0 R >>");
    };
    struct Case {
        const char* name;
        std::function<std::string()> make;
    };
    const Case cases[] = {
        {"too-long-length",
         [&] {
             FixturePdf pdf;
             pages(pdf);
             // The content is 17 bytes long, so the stated length points far past the end of the
             // file and the stream's real end has to be found another way.
             pdf.Object(4, "<< /Length 100000 >>\nstream\n" + content + "\nendstream");
             pdf.Object(5, "<< >>");
             return pdf.Finish("/Root 1 0 R");
         }},
        {"negative-length",
         [&] {
             FixturePdf pdf;
             pages(pdf);
             pdf.Object(4, "<< /Length -5 >>\nstream\n" + content + "\nendstream");
             pdf.Object(5, "<< >>");
             return pdf.Finish("/Root 1 0 R");
         }},
        {"deep-nesting-beside-the-page",
         [&] {
             FixturePdf pdf;
             pages(pdf);
             pdf.Stream(4, "", content);
             // Object 5 is the page's resources, so the 100000 nested arrays are met when the page
             // is copied. A parser that recurses once per level without a bound could run out of
             // stack here.
             pdf.Object(5,
                        "<< /Deep " + std::string(100000, '[') + std::string(100000, ']') + " >>");
             return pdf.Finish("/Root 1 0 R");
         }},
        {"no-cross-reference",
         [&] {
             FixturePdf pdf;
             pages(pdf);
             pdf.Stream(4, "", content);
             pdf.Object(5, "<< >>");
             // Taken without calling Finish, so nothing names object 1 as the root; the catalog
             // has to be found among the objects themselves.
             return pdf.Bytes();
         }},
        {"catalog-in-an-object-stream-and-no-cross-reference",
         [&] {
             const std::string objects[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                                            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
             // Offsets in an object stream count from /First. The catalog's text is 33 bytes and
             // one blank follows it, so object 2 starts at 34; the head is then "1 0 2 34 ", which
             // makes /First 9.
             const std::string second = std::to_string(objects[0].size() + 1);
             const std::string head = "1 0 2 " + second + " ";
             FixturePdf pdf;
             pdf.Stream(6, "/Type /ObjStm /N 2 /First " + std::to_string(head.size()),
                        head + objects[0] + " " + objects[1]);
             pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
                           "/Contents 4 0 R /Resources 5 0 R >>");
             pdf.Stream(4, "", content);
             pdf.Object(5, "<< >>");
             return pdf.Bytes();
         }},
        {"page-without-its-end-or-its-type",
         [&] {
             FixturePdf pdf;
             pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
             pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
             // The dictionary lacks both its closing ">>" and its /Type, so the page can be
             // recognised only by its place in /Kids.
             pdf.Object(
                 3, "<< /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources 5 0 R");
             pdf.Stream(4, "", content);
             pdf.Object(5, "<< >>");
             return pdf.Finish("/Root 1 0 R");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFixture(dir, std::string(c.name) + ".pdf", c.make());
        TvqPDFDocument document;
        ASSERT_TRUE(document.OpenFile(path, ""));
        ASSERT_EQ(document.PageCount(), 1);
        const auto out = (dir / (std::string(c.name) + ".out.pdf")).string();
        document.WritePagesToFile(out, "1");
        // The second qpdf run happens only on failure, to supply the message.
        EXPECT_EQ(CheckWithQpdf(out).exitCode, 0) << CheckWithQpdf(out).output;
        EXPECT_EQ(ReadFileBytes(out).find("endstream\nendobj\n1 0 obj"), std::string::npos);
    }
}

TEST(Repair, DecompressionBombFailsNamingTheObject) {
    // Flate inside Flate: 64 MiB of zeros, a limit of 16 MiB.
    const std::string inner = Deflate(std::string(64 << 20, '\0'));
    FixturePdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
    // Decoding the outer layer yields roughly 65 KB, since Flate shrinks zeros about a
    // thousandfold at best. That is far below the limit, so only the second filter's output can
    // exceed it, and the limit has to hold for each stage.
    pdf.Stream(4, "/Filter [/FlateDecode /FlateDecode]", Deflate(inner));
    FakeDocument file(pdf.Finish("/Root 1 0 R"));
    auto* stream = file.ObjectByNumber(4)->As<TvqPDStream>();
    // A named object, so that it is still alive while DecodedBytes runs; a temporary would be gone
    // before the call.
    const TvqPDStream::LimitScope limit(16 << 20);
    try {
        stream->DecodedBytes();
        // Reached only when decoding returns normally, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const ExStreamTooLarge& error) {
        EXPECT_STREQ(error.what(), "Decoded stream too large");
        // The message itself names no object, so the number travels separately in the exception; 4
        // is the content stream.
        EXPECT_EQ(error.ObjectNumber(), 4);
    }
}
