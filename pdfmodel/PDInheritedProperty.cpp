/*
 * Resolves a page tree node's inheritable attributes by copying the parent holder's results first,
 * then replacing those the node itself usably sets, so parents must be built before their
 * children.
 */
#include "PDInheritedProperty.h"

#include "PDArray.h"
#include "PDInteger.h"

namespace {

// The node's own box when it is an array with an area, else the inherited one.
void TakeBox(TvqPDDictionary& node, const char* key, std::optional<TvqPDRect>& box) {
    TvqPDBaseObject* value = node.Lookup(key);
    auto* array = As<TvqPDArray>(value);
    // The box already holds the inherited value, so a /MediaBox of [0 0 0 792], having no area,
    // leaves it standing.
    if (array && !TvqPDRect(array).IsEmpty()) box.emplace(array);
}

} // namespace

TvqPDInheritedProperty::TvqPDInheritedProperty(TvqPDDictionary* node, TvqPDDocument* document,
                                               TvqPDInheritedProperty* parent)
    : TvqPDElement(node, document, parent), parent_(parent) {
    if (parent_) {
        if (parent_->mediaBox_) mediaBox_.emplace(*parent_->mediaBox_);
        if (parent_->cropBox_) cropBox_.emplace(*parent_->cropBox_);
        resources_ = parent_->resources_;
        rotation_ = parent_->rotation_;
    }
    if (!node) return;
    TakeBox(*node, "MediaBox", mediaBox_);
    TakeBox(*node, "CropBox", cropBox_);
    // The node's own dictionary replaces the inherited resources whole; the two are not merged.
    if (auto* resources = node->Lookup("Resources"))
        if (auto* dict = resources->As<TvqPDDictionary>())
            resources_ = std::make_shared<TvqPDResource>(dict, document, this);
    // With 90 inherited and a name here instead of an integer, the rotation stays 90.
    if (auto* rotate = node->Lookup("Rotate"))
        if (const auto* integer = rotate->As<TvqPDInteger>()) rotation_ = integer->Value();
}
