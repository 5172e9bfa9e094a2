#include "KnownFailures.h"

const std::map<std::string, std::string>& KnownSweepFailures() {
    // What the sweep finds wrong today, by file. An entry goes when its file
    // passes: the sweep fails until it does, so the list only shrinks.
    static const std::map<std::string, std::string> known = {
        {"corpus/pdf20-utf8-test.mangled.pdf",
         "sheet: the catalog's optional content settings are left behind, layers set off show"},
        {"corpus/pdf20-utf8-test.pdf",
         "sheet: the catalog's optional content settings are left behind, layers set off show"},
        {"corpus/pdfium-page-tree-empty-node.pdf",
         "root /Pages without /Count, an empty /Pages kid first: no pages found, 2 are "
         "reachable"},
        {"qpdf-suite/examples__qtest__overlay-page__annotations-out.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/examples__qtest__overlay-page__annotations.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__annotations-foreign-file.out.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__annotations-no-acroform-with-p.out.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__annotations-no-acroform-with-p.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__annotations-no-acroform.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__annotations-rotated-180.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__annotations-rotated-270.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__annotations-rotated-90.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__annotations-same-file.out.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__appearances-1-rotated.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__appearances-1.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__appearances-11.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__appearances-12.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__appearances-2.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__appearances-b.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__appearances-quack.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__deep-pages.pdf",
         "page tree ends in a node that is its own kid, no page reachable: we find none, "
         "qpdf and mutool count 1 from /Count"},
        {"qpdf-suite/qpdf__qtest__qpdf__default-da-q-out.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__direct-dr-out.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__direct-dr.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__direct-pages.pdf",
         "direct page dictionaries in /Kids: the rewrite's page tree is broken"},
        {"qpdf-suite/qpdf__qtest__qpdf__duplicate-page-inherited.pdf",
         "a page listed twice in /Kids is counted once"},
        {"qpdf-suite/qpdf__qtest__qpdf__fields-pages-out.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__fields-split-1.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__fields-split-2.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__fields-two-pages.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__form-fields-and-annotations-shared.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__form-fields-and-annotations.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__form-filled-by-acrobat.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__incremental-3.pdf",
         "page /Contents names an object an update freed: pdftoppm still draws it, we do not"},
        {"qpdf-suite/qpdf__qtest__qpdf__issue-117.pdf",
         "stream whose /Length does not fit is cut at endstream with bytes past the Flate end: "
         "qpdf warns"},
        {"qpdf-suite/qpdf__qtest__qpdf__json-changed-form-fields-and-annotations.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__kept-some-fields.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__name-pound-images.pdf",
         "names with a stray # (/Im#, /Im#1) come out as other names (/Im, /Im1, swapped): the "
         "content no longer finds its images"},
        {"qpdf-suite/qpdf__qtest__qpdf__other-file-first.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__overlay-copy-annotations-p1.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__overlay-copy-annotations-p2.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__overlay-copy-annotations-p5.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__overlay-copy-annotations-p6.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__overlay-copy-annotations.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__page_api_2.pdf",
         "a page listed twice in /Kids is counted once"},
        {"qpdf-suite/qpdf__qtest__qpdf__remove-acroform-out.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__resolved-field-conflicts.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__resource-from-dr-out.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__rotated-shared-annotations-1.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__rotated-shared-annotations-2.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__test80a1.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__test80a2.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__test80b1.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__test80b2.pdf",
         "sheet: annotations lose /Parent (a widget its field, a popup its markup): mutool draws "
         "them otherwise"},
        {"qpdf-suite/qpdf__qtest__qpdf__weird-tokens.pdf",
         "rewrite: names with bytes below ! written raw, reals written as 1E-5"},
        {"qpdf-suite/qpdf__qtest__qpdf__xref-compressed-in-compressed.pdf",
         "object stream held in an object stream: 29 pages of 30"},
    };
    return known;
}
