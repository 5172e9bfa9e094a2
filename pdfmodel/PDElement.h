// The base of the document model's wrappers: a catalog, a page tree node, a
// page, an inherited-attribute holder, a resource dictionary. A wrapper never
// owns the PDF object it wraps; the document's object table does.
#pragma once

#include "PDDictionary.h"

class TvqPDDocument;

class TvqPDElement : public TvqObject {
public:
    TvqPDElement(TvqPDDictionary* dict, TvqPDDocument* document, TvqPDElement* owner)
        : dict_(dict), document_(document), owner_(owner) {}

    // The wrapped dictionary.
    TvqPDDictionary* Dict() const { return dict_; }
    TvqPDDocument* Document() const { return document_; }
    // The wrapper that made this one (nil for the catalog), or for an
    // inherited-attribute holder the holder of the parent node.
    TvqPDElement* Owner() const { return owner_; }

    // Writes the wrapper's state back into the PDF objects before a save.
    virtual void Flush() {}

protected:
    void SetDict(TvqPDDictionary* dict) { dict_ = dict; }

private:
    TvqPDDictionary* dict_;
    TvqPDDocument* document_;
    TvqPDElement* owner_;
};
