/*
 * Holds the table the sweep test checks its outcomes against once all files are swept. A file with
 * problems passes only if it is listed here, and a listed file that is left out, or a key that
 * matches no swept source, fails the test too.
 */
#include "KnownFailures.h"

// Keys must equal the sweep's source names exactly, folder prefix included. The reason is never
// compared with the problems found, only printed when a listed file passes. The map is built on
// the first call and lives until the program ends.
const std::map<std::string, std::string>& KnownSweepFailures() {
    // What the sweep finds wrong today, by file. An entry goes when its file
    // passes: the sweep fails until it does, so the list only shrinks.
    static const std::map<std::string, std::string> known = {
        {"qpdf-suite/compare-for-test__qtest__compare__start.pdf",
         "a content stream whose data breaks off: mutool stops drawing the page's later streams "
         "in the source, not in the rewrite, which carries what decodes (as pdftoppm draws the "
         "source)"},
        {"qpdf-suite/qpdf__qtest__qpdf__deep-pages.pdf",
         "page tree ends in a node that is its own kid, no page reachable: we find none, "
         "qpdf and mutool count 1 from /Count"},
        {"qpdf-suite/qpdf__qtest__qpdf__direct-pages.pdf",
         "pages held in /Kids: pdftoppm reads the source's as 0 x 0 points; the rewrite is "
         "sound and mutool draws it like the source"},
        {"qpdf-suite/qpdf__qtest__qpdf__incremental-3.pdf",
         "page /Contents names an object an update freed: pdftoppm still draws it, we do not"},
        {"qpdf-suite/qpdf__qtest__qpdf__issue-117.pdf",
         "stream whose /Length does not fit is cut at endstream with bytes past the Flate end: "
         "qpdf warns"},
        {"qpdf-suite/qpdf__qtest__qpdf__xref-compressed-in-compressed.pdf",
         "damaged content streams (an \"endstream\" misspelt): the renderers end the source's "
         "data elsewhere than the repair does, a few pixels differ"},
    };
    return known;
}
