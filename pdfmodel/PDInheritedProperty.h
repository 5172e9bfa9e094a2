// The attributes a page tree node passes on to what lies below it: the
// effective /MediaBox, /CropBox, /Resources and /Rotate of one node, which is
// the node's own entry when it has one and otherwise its parent's effective
// value, so an attribute comes from the nearest ancestor that defines it.
//
// The page tree owns every holder; a holder and a page name their parent
// holder by a plain pointer, so freeing a tree of any depth never recurses.
#pragma once

#include <memory>
#include <optional>

#include "PDElement.h"
#include "PDRect.h"
#include "PDResource.h"

class TvqPDInheritedProperty final : public TvqPDElement {
public:
    // The values of the node, computed at once from the parent's (nil at the
    // root) and the node's own entries. A box that is not an array and a
    // /Rotate that is not an integer count as absent.
    TvqPDInheritedProperty(TvqPDDictionary* node, TvqPDDocument* document,
                           TvqPDInheritedProperty* parent);

    // nullptr when no node up to the root defines the box.
    TvqPDRect* MediaBox() { return mediaBox_ ? &*mediaBox_ : nullptr; }
    TvqPDRect* CropBox() { return cropBox_ ? &*cropBox_ : nullptr; }
    // The wrapper of the nearest /Resources dictionary, shared with the node
    // that defines it; nullptr when there is none.
    TvqPDResource* Resources() const { return resources_.get(); }
    // 0 when no node defines /Rotate.
    int32_t Rotation() const { return rotation_; }
    // The holder of the parent node; nil at the root.
    TvqPDInheritedProperty* Parent() const { return parent_; }

private:
    TvqPDInheritedProperty* parent_;
    std::optional<TvqPDRect> mediaBox_;
    std::optional<TvqPDRect> cropBox_;
    std::shared_ptr<TvqPDResource> resources_;
    int32_t rotation_ = 0;
};
