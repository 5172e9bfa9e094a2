/*
 * Supplies a minimal PDF as a constant string whose cross-reference table was worked out by hand
 * for exactly these bytes.
 */
#include "BlankTemplate.h"

// The string is built on the first call and shared by all later ones, so the reference stays valid
// until static objects are destroyed at exit. Offsets count from the first byte: the header line
// takes 10 bytes, so object 1 starts at 10, and the xref keyword at 185. Changing a length before
// that point shifts the numbers behind it.
const std::string& BlankTemplatePdf() {
    // Every line ends with CR LF except the last; the blanks in the page
    // tree's line are part of the fixed bytes.
    static const std::string bytes = "%PDF-1.4\r\n"
                                     "1 0 obj\r\n"
                                     "<</Type /Catalog/Pages 2 0 R>>\r\n"
                                     "endobj\r\n"
                                     "2 0 obj\r\n"
                                     "<</Type /Pages/Kids [3 0 R]"
                                     "                       "
                                     "/Count 1>>\r\n"
                                     "endobj\r\n"
                                     "3 0 obj\r\n"
                                     "<</Type /Page/Parent 2 0 R>>\r\n"
                                     "endobj\r\n"
                                     "xref\r\n"
                                     "0 4\r\n"
                                     "0000000000 65535 f\r\n"
                                     "0000000010 00000 n\r\n"
                                     "0000000059 00000 n\r\n"
                                     "0000000138 00000 n\r\n"
                                     "trailer\r\n"
                                     "<</Size 4/Root 1 0 R>>\r\n"
                                     "startxref\r\n"
                                     "185\r\n"
                                     "%%EOF";
    return bytes;
}
