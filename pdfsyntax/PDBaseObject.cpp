#include "PDBaseObject.h"

#include "Leafwright.h"
#include "PDArray.h"
#include "PDBoolean.h"
#include "PDCommand.h"
#include "PDDictionary.h"
#include "PDEOF.h"
#include "PDError.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDObjectResolver.h"
#include "PDReal.h"
#include "PDSerializer.h"
#include "PDStream.h"
#include "PDString.h"

// Takes over the identity only. The Modified flag stays as it is, and values or elements are the
// business of the overrides.
void TvqPDBaseObject::CopyFrom(const TvqPDBaseObject& source) {
    objectNumber_ = source.objectNumber_;
    generation_ = source.generation_;
}

int64_t TvqPDBaseObject::Serialize(TvqStream& stream, bool incremental, TvqPDOutputXRef& xref) {
    return TvqPDSerializer(stream, incremental, xref).Write(*this);
}

void TvqPDBaseObject::ThrowOtherKind() {
    throw ExMisuse("An object of another kind was given");
}

TvqPDBaseObject* TvqPDBaseObject::Resolved(TvqPDBaseObject* stored, TvqPDObjectResolver* document) {
    // A reference carries its target's number as its own object number, and the generation plays
    // no part in the lookup. Without a document the reference itself comes back, so callers can
    // still meet one.
    if (!stored || !document || !stored->IsReference()) return stored;
    return document->ObjectByNumber(stored->ObjectNumber());
}

TvqPDObjectPtr TvqPDBaseObject::CopyOf(const TvqPDBaseObject& source,
                                       TvqPDObjectResolver* document) {
    TvqPDObjectPtr copy;
    // The values given here are placeholders that CopyFrom replaces below. There is no default
    // case: a new kind needs its own, or copy would still be null at that call.
    switch (source.Kind()) {
    case okBoolean:
        copy = std::make_unique<TvqPDBoolean>(false);
        break;
    case okInteger:
        copy = std::make_unique<TvqPDInteger>(0);
        break;
    case okReal:
        copy = std::make_unique<TvqPDReal>(0.0);
        break;
    case okString:
        copy = std::make_unique<TvqPDString>(std::string(), false);
        break;
    case okName:
        copy = std::make_unique<TvqPDName>("");
        break;
    case okCommand:
        copy = std::make_unique<TvqPDCommand>(std::string());
        break;
    case okNull:
        copy = std::make_unique<TvqPDNull>();
        break;
    case okEOF:
        copy = std::make_unique<TvqPDEOF>();
        break;
    case okError:
        copy = std::make_unique<TvqPDError>();
        break;
    case okArray:
        copy = std::make_unique<TvqPDArray>(document);
        break;
    case okDictionary:
        copy = std::make_unique<TvqPDDictionary>(document);
        break;
    case okReference:
        copy = std::make_unique<TvqPDIndirectRef>(0, 0);
        break;
    case okStream:
        copy = std::make_unique<TvqPDStream>(document);
        break;
    case okNone:
        return source.Clone();
    }
    copy->CopyFrom(source);
    return copy;
}

// Walks depth first with its own stack, so deep nesting does not use up the call stack. References
// are listed but not followed, so cycles made through them cannot trap the walk. An array holding
// 1 0 R, a nested array with 2 0 R, and 3 0 R gives 1, 2, 3.
void TvqPDBaseObject::CollectReferencesOf(const TvqPDBaseObject& container,
                                          std::vector<TvqPDIndirectRef*>& list) {
    // One frame per container being walked: the container and the index of
    // its next element.
    struct Frame {
        const TvqPDBaseObject* container;
        int next;
    };
    auto elementAt = [](const TvqPDBaseObject& object, int index) -> TvqPDBaseObject* {
        if (const auto* array = object.As<TvqPDArray>()) return array->RawItem(index);
        if (const auto* dictionary = object.As<TvqPDDictionary>())
            return dictionary->RawValueAt(index);
        return nullptr;
    };
    std::vector<Frame> stack{{&container, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // The index moves on before a nested container is pushed, so the walk resumes after it;
        // the push may also reallocate the stack and leave frame dangling, so frame must not be
        // used after it.
        TvqPDBaseObject* element = elementAt(*frame.container, frame.next++);
        // A null element marks the end of the container.
        if (!element) {
            stack.pop_back();
        } else if (auto* reference = element->As<TvqPDIndirectRef>()) {
            // The list borrows the pointer; the container still owns the reference.
            list.push_back(reference);
        } else if (element->IsArray() || element->IsDictionary()) {
            stack.push_back({element, 0});
        }
    }
}
