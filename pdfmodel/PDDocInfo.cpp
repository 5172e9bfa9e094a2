/*
 * Wraps the information dictionary, keeping its old producer text before the stamp replaces it; an
 * entry that is not a string leaves that text empty.
 */
#include "PDDocInfo.h"

#include "PDBaseDoc.h"
#include "PDDocument.h"
#include "PDString.h"

TvqPDDocInfo::TvqPDDocInfo(TvqPDDocument& document)
    : TvqPDElement(document.BaseDoc()->InfoDictionary(), &document, nullptr) {
    if (TvqPDBaseObject* producer = Dict()->Lookup("Producer"))
        if (const auto* text = producer->As<TvqPDString>()) producer_ = text->Text();
    Dict()->SetEntry("Producer", std::make_unique<TvqPDString>(kProducer, false));
}
