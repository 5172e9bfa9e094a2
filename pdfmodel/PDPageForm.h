// A page drawn as a form XObject, and a page of paper that shows one scaled
// down. The form holds the page's content (its content streams as one), its
// resources and transparency group, its shown box (the crop box, else the
// media box) as /BBox and a /Matrix that turns it by the page's /Rotate and
// moves it to the origin: drawn at (0, 0), the form shows the page as a
// viewer displays it, its lower left corner there. Nothing is rasterised,
// and the fonts and images the page uses are the form's by reference, so a
// document that holds several copies of a source's pages through its import
// map holds each of those objects once.
#pragma once

#include <array>
#include <cstdint>

class TvqPDPage;

// A paper size and the margin kept free on each side, in points.
struct TvqPDPaper {
    double shortSide = 0;
    double longSide = 0;
    double margin = 0;
};

class TvqPDPageForm {
public:
    // The form of page, made an object of the page's document; the page
    // itself is left as it is.
    explicit TvqPDPageForm(TvqPDPage& page);

    // The page as displayed (after its /Rotate), in points.
    double Width() const { return width_; }
    double Height() const { return height_; }
    int32_t ObjectNumber() const { return number_; }
    // The matrix a b c d e f that maps the form space onto the displayed page.
    const std::array<double, 6>& Matrix() const { return matrix_; }

    // The cm matrix that draws the form on the paper turned the way the page
    // stands (portrait when it is at least as high as wide, else landscape):
    // scaled to fit within the margins but never enlarged, and centred.
    std::array<double, 6> FitMatrix(const TvqPDPaper& paper) const;
    // Makes page (the page the form was made of, or another page of its
    // document, not yet written) a page of the paper, turned as FitMatrix
    // says, whose only content draws the form by FitMatrix: "q a b c d e f cm
    // /P0 Do Q". What the page held before (annotations included) is gone
    // from it.
    void ShowOn(TvqPDPage& page, const TvqPDPaper& paper) const;

private:
    double width_ = 0;
    double height_ = 0;
    int32_t number_ = 0;
    std::array<double, 6> matrix_{1, 0, 0, 1, 0, 0};
};
