#include "PDPageForm.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "PDArray.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDPage.h"
#include "PDReal.h"
#include "PDStream.h"
#include "PlatformStream.h"

namespace {

// A value of the dictionary as another container of the same document may
// hold it: a reference to an indirect object, else a clone; nil when absent.
TvqPDObjectPtr Held(TvqPDDictionary& dictionary, const char* key) {
    TvqPDBaseObject* raw = dictionary.LookupRaw(key);
    if (!raw) return nullptr;
    if (raw->IsReference() || raw->IsIndirect())
        return std::make_unique<TvqPDIndirectRef>(raw->ObjectNumber(), raw->Generation());
    return raw->Clone();
}

TvqPDObjectPtr NumberArray(TvqPDObjectResolver* document, const double* values, size_t count) {
    auto array = std::make_unique<TvqPDArray>(document);
    for (size_t i = 0; i < count; ++i)
        array->Add(std::make_unique<TvqPDReal>(values[i]));
    return array;
}

// A quarter turn count of a /Rotate as viewers take it: modulo 360, a value
// that is no multiple of 90 counting as 0.
int QuarterTurns(int32_t rotation) {
    const int32_t degrees = ((rotation % 360) + 360) % 360;
    return degrees % 90 == 0 ? degrees / 90 : 0;
}

// A stream of the document holding bytes, to be encoded when written.
std::unique_ptr<TvqPDStream> NewStream(TvqPDObjectResolver* document, std::string bytes) {
    auto dictionary = std::make_shared<TvqPDDictionary>(document);
    dictionary->AddEntry("Length", std::make_unique<TvqPDInteger>(int32_t(bytes.size())));
    auto data = MakeStream<TvqMemoryStream>(
        std::make_shared<PlatformMemoryStream>(std::move(bytes)), 0, 0, false);
    auto stream = std::make_unique<TvqPDStream>(std::move(data), std::move(dictionary));
    stream->SetDataChanged();
    return stream;
}

// The stream the form is made of: the page's one content stream itself when
// inPlace allows it and it is no XObject already, else a new one of the
// page's content (one content stream shares its data, several are decoded
// and joined).
TvqPDStream* ContentStream(TvqPDDocument& document, TvqPDDictionary& page, bool inPlace) {
    TvqPDBaseDoc& core = *document.BaseDoc();
    TvqPDBaseObject* contents = page.Lookup("Contents");
    auto* single = As<TvqPDStream>(contents);
    if (inPlace && single && single->IsIndirect() && single->Dictionary() &&
        !single->Dictionary()->LookupRaw("Subtype"))
        return single;
    std::unique_ptr<TvqPDStream> made;
    if (single && single->Dictionary()) {
        auto dictionary = std::make_shared<TvqPDDictionary>(&core);
        for (const char* key : {"Length", "Filter", "DecodeParms"})
            if (TvqPDObjectPtr value = Held(*single->Dictionary(), key))
                dictionary->AddEntry(key, std::move(value));
        made = std::make_unique<TvqPDStream>(TvqStreamRef::Share(single->Data()),
                                             std::move(dictionary));
    } else {
        // Content split over several streams may break anywhere between
        // tokens: the form takes their decoded bytes one after the other.
        std::string bytes;
        if (auto* parts = As<TvqPDArray>(contents))
            for (int i = 0; i < parts->Count(); ++i)
                if (auto* part = parts->ItemAs<TvqPDStream>(i))
                    bytes += part->DecodedBytes() + "\n";
        made = NewStream(&core, std::move(bytes));
    }
    TvqPDStream* stream = made.get();
    core.AddNewObject(std::move(made));
    return stream;
}

void AppendNumbers(std::string& text, const std::array<double, 6>& values) {
    for (const double value : values)
        text += FormatReal(value) + " ";
}

// What a form is made with, as text: its box, its matrix and the references
// of its resources and group. Empty when either is a direct object, whose
// text is not kept: such a form is drawn again by no other page.
std::string FormKey(const std::array<double, 6>& box, const std::array<double, 6>& matrix,
                    const TvqPDBaseObject* resources, const TvqPDBaseObject* group) {
    std::string key;
    AppendNumbers(key, box);
    AppendNumbers(key, matrix);
    for (const TvqPDBaseObject* value : {resources, group}) {
        if (value && !value->IsReference()) return {};
        key += value ? std::to_string(value->ObjectNumber()) + " R " : "- ";
    }
    return key;
}

} // namespace

TvqPDPageForm::TvqPDPageForm(TvqPDPage& page) {
    TvqPDDictionary* dict = page.Dict();
    const TvqPDRect* box = page.CropBox();
    if (!box) box = page.MediaBox();
    if (!dict || !box) throw ExMisuse("A page without a dictionary has no form");
    const double x0 = std::min(box->Left(), box->Right());
    const double x1 = std::max(box->Left(), box->Right());
    const double y0 = std::min(box->Bottom(), box->Top());
    const double y1 = std::max(box->Bottom(), box->Top());
    // Each quarter turn is clockwise as displayed; the displayed page's lower
    // left corner goes to the origin.
    switch (QuarterTurns(page.Rotation())) {
    case 0:
        matrix_ = {1, 0, 0, 1, -x0, -y0};
        break;
    case 1:
        matrix_ = {0, -1, 1, 0, -y0, x1};
        break;
    case 2:
        matrix_ = {-1, 0, 0, -1, x1, y1};
        break;
    default:
        matrix_ = {0, 1, -1, 0, y1, -x0};
        break;
    }
    const bool turned = QuarterTurns(page.Rotation()) % 2 == 1;
    width_ = turned ? y1 - y0 : x1 - x0;
    height_ = turned ? x1 - x0 : y1 - y0;

    TvqPDDocument& document = *page.Document();
    // The resources the page shows, its own or passed on by its ancestors.
    TvqPDObjectPtr resources;
    if (TvqPDResource* shown = page.Resources(); shown && shown->Dict()) {
        TvqPDDictionary& entries = *shown->Dict();
        resources =
            entries.IsIndirect()
                ? std::make_unique<TvqPDIndirectRef>(entries.ObjectNumber(), entries.Generation())
                : entries.Clone();
    }
    TvqPDObjectPtr group = Held(*dict, "Group");
    const std::string key = FormKey({x0, y0, x1, y1, 0, 0}, matrix_, resources.get(), group.get());

    // A content stream becomes the form itself, so that the content is held
    // once. A page showing content made a form already draws that form
    // again when it was made the same way; else it gets a form of its own,
    // unless the content went out with a page written before: then it draws
    // the earlier form, which shows the same content, and says so.
    std::map<int32_t, std::string>& forms = document.PageForms();
    TvqPDBaseObject* raw = dict->LookupRaw("Contents");
    const auto made = raw && raw->IsReference() ? forms.find(raw->ObjectNumber()) : forms.end();
    if (made != forms.end()) {
        number_ = made->first;
        if (!key.empty() && made->second == key) return;
        if (!As<TvqPDStream>(dict->Lookup("Contents"))) {
            document.BaseDoc()->Warn("Review page drawn with the boxes of an earlier page showing "
                                     "the same content (object " +
                                     std::to_string(number_) + ")");
            return;
        }
    }
    TvqPDStream* form = ContentStream(document, *dict, made == forms.end());
    TvqPDDictionary& entries = *form->Dictionary();
    entries.SetEntry("Type", std::make_unique<TvqPDName>("XObject"));
    entries.SetEntry("Subtype", std::make_unique<TvqPDName>("Form"));
    const double bbox[] = {x0, y0, x1, y1};
    entries.SetEntry("BBox", NumberArray(entries.Document(), bbox, 4));
    entries.SetEntry("Matrix", NumberArray(entries.Document(), matrix_.data(), matrix_.size()));
    if (resources) entries.SetEntry("Resources", std::move(resources));
    if (group) entries.SetEntry("Group", std::move(group));
    form->SetModified(true);
    number_ = form->ObjectNumber();
    if (raw && raw->IsReference() && raw->ObjectNumber() == number_) forms[number_] = key;
}

std::array<double, 6> TvqPDPageForm::FitMatrix(const TvqPDPaper& paper) const {
    const bool landscape = width_ > height_;
    const double paperWidth = landscape ? paper.longSide : paper.shortSide;
    const double paperHeight = landscape ? paper.shortSide : paper.longSide;
    double scale = 1;
    if (width_ > 0 && height_ > 0)
        scale = std::min({1.0, (paperWidth - 2 * paper.margin) / width_,
                          (paperHeight - 2 * paper.margin) / height_});
    return {
        scale, 0, 0, scale, (paperWidth - scale * width_) / 2, (paperHeight - scale * height_) / 2};
}

void TvqPDPageForm::ShowOn(TvqPDPage& page, const TvqPDPaper& paper) const {
    TvqPDDictionary* dict = page.Dict();
    if (!dict) throw ExMisuse("A page without a dictionary shows no form");
    TvqPDBaseDoc& core = *page.Document()->BaseDoc();
    const bool landscape = width_ > height_;
    const double mediaBox[] = {0, 0, landscape ? paper.longSide : paper.shortSide,
                               landscape ? paper.shortSide : paper.longSide};

    std::string content = "q ";
    AppendNumbers(content, FitMatrix(paper));
    content += "cm /P0 Do Q\n";
    const int32_t contentNumber = core.AddNewObject(NewStream(&core, std::move(content)));

    auto forms = std::make_unique<TvqPDDictionary>(&core);
    forms->AddEntry("P0", std::make_unique<TvqPDIndirectRef>(number_, 0));
    auto resources = std::make_unique<TvqPDDictionary>(&core);
    resources->AddEntry("XObject", std::move(forms));

    dict->RemoveAll();
    dict->AddEntry("Type", std::make_unique<TvqPDName>("Page"));
    dict->AddEntry("MediaBox", NumberArray(&core, mediaBox, 4));
    dict->AddEntry("Resources", std::move(resources));
    dict->AddEntry("Contents", std::make_unique<TvqPDIndirectRef>(contentNumber, 0));
    // Upright whatever the page's ancestors pass on.
    dict->AddEntry("Rotate", std::make_unique<TvqPDInteger>(0));
    page.EntriesChanged();
}
