// The blank one-page document that a component without a document is loaded
// from before pages are added to it (its page is removed again).
#pragma once

#include <string>

// The template's 330 bytes: a catalog, a page tree and one page without media
// box or resources, with exact cross-reference offsets.
const std::string& BlankTemplatePdf();
