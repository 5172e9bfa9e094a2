/*
 * Opens small documents built from object texts and renders dictionary entries as text that tests
 * can compare. References are printed rather than followed, so what is compared is the stored
 * form.
 */
#include "ModelTestSupport.h"

#include "PDArray.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDReal.h"
#include "PDString.h"

std::unique_ptr<TvqPDDocument> OpenTree(const std::vector<std::string>& objects) {
    // The catalog goes first and names 2 0 R as its page tree, so the caller's first object has to
    // be the tree's root.
    std::vector<std::string> all{"<< /Type /Catalog /Pages 2 0 R >>"};
    all.insert(all.end(), objects.begin(), objects.end());
    return OpenBytes(BuildPdf(all));
}

namespace {

std::string ValueText(const TvqPDBaseObject* value) {
    if (!value) return "?";
    if (const auto* name = value->As<TvqPDName>()) return "/" + name->Text();
    if (const auto* integer = value->As<TvqPDInteger>()) return std::to_string(integer->Value());
    // std::to_string writes six decimals, so 0.5 becomes "0.500000".
    if (const auto* real = value->As<TvqPDReal>()) return std::to_string(real->Value());
    if (const auto* ref = value->As<TvqPDIndirectRef>())
        return std::to_string(ref->ObjectNumber()) + " " + std::to_string(ref->Generation()) + " R";
    if (const auto* text = value->As<TvqPDString>())
        return (text->IsHex() ? "<" : "(") + text->RawText() + (text->IsHex() ? ">" : ")");
    if (const auto* array = value->As<TvqPDArray>()) {
        std::string items;
        // Items are joined by blanks without brackets, so nested arrays come out flat.
        for (int i = 0; i < array->Count(); ++i)
            items += (i ? " " : "") + ValueText(array->RawItem(i));
        return items;
    }
    if (value->IsNull()) return "null";
    return "other";
}

} // namespace

std::string EntryText(TvqPDDictionary& dict, const std::string& key) {
    return ValueText(dict.LookupRaw(key));
}
