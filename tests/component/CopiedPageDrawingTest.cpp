// A page written out by itself draws what its source page draws, when what it
// draws hangs on the exact text of names (Type 3 glyph names from old
// distillers, names of files from before name escapes) or on the places of
// array elements (filter parameters next to empty ones).
//
// Each case has a plain twin that draws the same with nothing unusual about
// it: the source must render like its twin, so the peer renderer is known to
// draw what the copy has to keep, and the twin must not be blank.
#include <gtest/gtest.h>

#include <sstream>

#include "ComponentTestSupport.h"
#include "FixturePdf.h"
#include "PeerTools.h"
#include "TestSupport.h"
#include "ZlibOracle.h"

namespace {

// One 200 by 200 point page with the content and resources, the extra
// objects numbered from 5.
std::string OnePage(const std::string& header, const std::string& resources,
                    const std::string& contentEntries, const std::string& content,
                    const std::vector<std::string>& extra) {
    FixturePdf pdf(header);
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                  "/Resources " +
                      resources + " >>");
    pdf.Stream(4, contentEntries, content);
    int number = 5;
    for (const std::string& body : extra)
        pdf.Object(number++, body);
    return pdf.Finish("/Root 1 0 R");
}

// A Type 3 font whose four glyphs, codes A to D, have the names given
// (as written) and draw squares of different sizes.
std::string Type3Page(const std::vector<std::string>& names) {
    std::string charProcs;
    std::string differences;
    std::vector<std::string> extra = {""};
    for (size_t i = 0; i < names.size(); ++i) {
        const int procedure = static_cast<int>(6 + i);
        charProcs += names[i] + " " + std::to_string(procedure) + " 0 R ";
        differences += names[i] + " ";
        const std::string side = std::to_string(500 + 100 * i);
        const std::string glyph = "1000 0 0 0 1000 1000 d1 0 0 " + side + " " + side + " re f";
        extra.push_back("<< /Length " + std::to_string(glyph.size()) + " >>\nstream\n" + glyph +
                        "\nendstream");
    }
    extra[0] = "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] "
               "/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << " +
               charProcs + ">> /Encoding << /Type /Encoding /Differences [65 " + differences +
               "] >> /FirstChar 65 /LastChar 68 /Widths [1000 1000 1000 1000] /Resources << >> >>";
    return OnePage("%PDF-1.4\n", "<< /Font << /T3 5 0 R >> >>", "",
                   "BT /T3 1 Tf 40 0 0 40 20 80 Tm (ABCD) Tj ET", extra);
}

// A page drawing one black image under the name (as written in the
// resources, and as the content says it).
std::string ImagePage(const std::string& header, const std::string& resourceName,
                      const std::string& contentName) {
    return OnePage(header, "<< /XObject << " + resourceName + " 5 0 R >> >>", "",
                   "q 100 0 0 100 50 50 cm " + contentName + " Do Q",
                   {"<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                    "/BitsPerComponent 8 /Length 1 >>\nstream\n" +
                    std::string(1, '\0') + "\nendstream"});
}

const std::string kSquares = "0 0 0 rg 30 30 60 60 re f 110 110 60 40 re f";

// The content as rows of four bytes under the PNG Up predictor, Flate
// encoded: without the predictor's parameters it decodes to something else.
std::string PredictedContent() {
    std::string padded = kSquares;
    padded.resize((padded.size() + 3) / 4 * 4, ' ');
    std::string rows;
    for (size_t at = 0; at < padded.size(); at += 4) {
        rows += '\x02';
        for (size_t i = at; i < at + 4; ++i)
            rows += static_cast<char>(padded[i] - (at ? padded[i - 4] : 0));
    }
    return ZlibCompress(rows);
}

std::string HexOf(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
    }
    return hex + ">";
}

using Renderer = std::string (*)(const std::filesystem::path&, int);

std::string Poppler(const std::filesystem::path& file, int page) {
    return RenderPage(file, page);
}

// How the peers are asked about a copy: the renderer that reads the source
// as it is meant; warnings of qpdf's check that are about what the copy
// carries as it stands (none when empty); whether qpdf reads the source at
// all.
struct Peers {
    Renderer render = Poppler;
    std::string carried;
    bool qpdfReadsTheSource = true;
};

// Writes source and twin, extracts the source's page with the component,
// and checks that qpdf finds the copy clean and that it renders like its
// source, which renders like the twin, which is not blank.
void ExpectCopyDrawsTheSource(const std::string& source, const std::string& twin,
                              const Peers& peers = {}) {
    TempDir dir;
    const std::string sourcePath = WriteFixture(dir, "source.pdf", source);
    const std::string twinPath = WriteFixture(dir, "twin.pdf", twin);
    const std::string blankPath =
        WriteFixture(dir, "blank.pdf", OnePage("%PDF-1.4\n", "<< >>", "", "", {}));
    TvqCustomPDFDocument document;
    document.OpenFile(sourcePath, "");
    const std::string copyPath = (dir / "copy.pdf").string();
    document.WritePagesToFile(copyPath, "1");
    if (!peers.qpdfReadsTheSource) {
        // What qpdf refuses in the source it refuses in a faithful copy.
        EXPECT_EQ(CheckWithQpdf(copyPath).exitCode, CheckWithQpdf(sourcePath).exitCode);
    } else if (peers.carried.empty()) {
        ExpectClean(copyPath);
    } else {
        const QpdfCheck check = CheckWithQpdf(copyPath);
        EXPECT_LE(check.exitCode, 3) << check.output;
        std::istringstream lines(check.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("WARNING") != std::string::npos) {
                EXPECT_NE(line.find(peers.carried), std::string::npos) << line;
            }
        }
    }

    const Renderer render = peers.render;
    const std::string rendered = render(sourcePath, 1);
    ASSERT_FALSE(rendered.empty());
    ASSERT_GT(PixelDifference(render(twinPath, 1), render(blankPath, 1)), 0.05);
    ASSERT_LT(PixelDifference(rendered, render(twinPath, 1)), 0.001);
    EXPECT_LT(PixelDifference(render(copyPath, 1), rendered), 0.001);
}

} // namespace

TEST(CopiedPageDrawing, Type3GlyphsWithEscapedNamesAreKept) {
    // #230C is the glyph named "#0C"; the others hold a vertical tab and a
    // byte above the printable range.
    ExpectCopyDrawsTheSource(Type3Page({"/#230C", "/#0B#80", "/#0B", "/a"}),
                             Type3Page({"/g1", "/g2", "/g3", "/a"}));
}

TEST(CopiedPageDrawing, ImagesNamedWithHashInAPdf10FileAreKept) {
    // "#1" is no escape: mutool reads the name as it stands, pdftoppm as a
    // broken escape that draws no image even in the source. The content,
    // carried as it stands, keeps qpdf's warning about its name.
    ExpectCopyDrawsTheSource(ImagePage("%PDF-1.0\n", "/Im#1", "/Im#1"),
                             ImagePage("%PDF-1.4\n", "/Im1", "/Im1"),
                             {RenderPageWithMutool, "(content, offset", true});
    // "#41" both peers read as "A" in the source's resources and content
    // alike; the copy carries the content as it stands, so its resource name
    // must read as "A" too.
    const std::string escaped = ImagePage("%PDF-1.0\n", "/Im#41", "/Im#41");
    const std::string twin = ImagePage("%PDF-1.4\n", "/ImA", "/ImA");
    ExpectCopyDrawsTheSource(escaped, twin);
    ExpectCopyDrawsTheSource(escaped, twin, {RenderPageWithMutool, "", true});
}

TEST(CopiedPageDrawing, FilterParametersKeepTheirPlacesNextToAnEmptyOne) {
    const std::string twin = OnePage("%PDF-1.4\n", "<< >>", "", kSquares, {});
    const std::string parameters = "/DecodeParms [<< >> << /Predictor 12 /Columns 4 >>]";
    ExpectCopyDrawsTheSource(OnePage("%PDF-1.4\n", "<< >>",
                                     "/Filter [/FlateDecode /FlateDecode] " + parameters,
                                     ZlibCompress(PredictedContent()), {}),
                             twin);
    // qpdf takes no parameters for ASCIIHexDecode, not even empty ones, and
    // so reads neither the source nor its copy.
    ExpectCopyDrawsTheSource(OnePage("%PDF-1.4\n", "<< >>",
                                     "/Filter [/ASCIIHexDecode /FlateDecode] " + parameters,
                                     HexOf(PredictedContent()), {}),
                             twin, {Poppler, "", false});
}
