// A page's or page tree node's /Resources dictionary. Drawing operations hang
// their font, image, colour-space and graphics-state wrappers on it; counting,
// measuring, importing and saving pages only carry it along.
#pragma once

#include "PDElement.h"

class TvqPDResource final : public TvqPDElement {
public:
    using TvqPDElement::TvqPDElement;
};
