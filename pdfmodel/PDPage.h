// One page of a document: its boxes, resources and rotation, read from the
// page's own entries first and then from what its ancestors pass on.
#pragma once

#include <functional>
#include <memory>

#include "PDElement.h"
#include "PDInheritedProperty.h"
#include "PDRect.h"
#include "PDResource.h"

class TvqPDInteger;
class TvqPDPageTree;

// Width and height in PDF points.
struct TvqPDPageSize {
    double Width = 0.0;
    double Height = 0.0;
};

class TvqPDPage final : public TvqPDElement {
public:
    // A page of the tree with the attributes its ancestors pass on; inherited
    // is nil for a page that was inserted (its attributes are its own), and
    // dict is nil until such a page has imported its dictionary.
    TvqPDPage(TvqPDDictionary* dict, TvqPDDocument* document, TvqPDPageTree* tree,
              TvqPDInheritedProperty* inherited);

    // The page's own /MediaBox (cached), else the inherited one; a box that
    // is no array, or has no area, counts as absent. A page without either
    // is given US Letter (0 0 612 792) as its own box, with a warning;
    // nullptr only for a page without a dictionary.
    TvqPDRect* MediaBox();
    // The same for /CropBox, which is nullptr when there is none.
    TvqPDRect* CropBox();
    // The page's own /Resources (cached), else the inherited one, or nullptr.
    TvqPDResource* Resources();
    // The page's own integer /Rotate, else the inherited rotation, else 0; as
    // stored, not reduced modulo 360.
    int32_t Rotation();
    // Stores r mod 360 (keeping the sign of r) in the page's own /Rotate.
    void SetRotation(int32_t rotation);
    // The crop box when there is one, else the media box; zero without either.
    // The rotation is not applied.
    TvqPDPageSize PageSize();

    // Gives this page, which has no dictionary yet, a copy of the source
    // page's dictionary in this page's document. Inherited boxes and
    // resources become the copy's own; /Rotate is the tree's business.
    void ImportFrom(TvqPDPage& source);
    // Deep-copies an object of another document (or of this one) into this
    // page's document: a direct object, an indirect non-container (registered
    // in the document), a reference to an indirect container, or nil.
    TvqPDObjectPtr CopyObject(TvqPDBaseObject* object);

    // Copies what the page inherits from its ancestors (media box, crop box,
    // resources, rotation) into its own dictionary, so it keeps them when it
    // leaves its place in the tree.
    void MakeInheritedOwn();
    // Gives a copy of the page the boxes and resources the page shows but
    // does not hold itself; resources makes the copy's value of an inherited
    // /Resources dictionary. Rotation is left to the caller.
    void GiveInherited(TvqPDDictionary& copy,
                       const std::function<TvqPDObjectPtr(TvqPDDictionary&)>& resources);

    // The page's own entries were replaced: what it read of them (boxes,
    // resources, rotation) is read again when next asked for.
    void EntriesChanged();

    // Marks the page for writing and makes it name the tree's root as /Parent;
    // a page below an intermediate node first makes what it inherits its own,
    // since the flattened tree has no such nodes.
    void Flush() override;

private:
    TvqPDRect* Box(const char* key, std::unique_ptr<TvqPDRect>& own, TvqPDRect* inherited);
    TvqPDPageTree& Tree() const;
    // The page's own /Rotate when it is an integer (cached).
    TvqPDInteger* OwnRotation();

    std::unique_ptr<TvqPDRect> mediaBox_;
    std::unique_ptr<TvqPDRect> cropBox_;
    TvqPDInteger* rotation_ = nullptr;
    std::unique_ptr<TvqPDResource> resources_;
    // Owned by the tree.
    TvqPDInheritedProperty* inherited_;
};
