/*
 * Serves objects by number from one map, filled by the reader on first request or by Add, so
 * repeated lookups give the same object.
 */
#include "FakeDocument.h"

FakeDocument::FakeDocument(const std::string& bytes)
    : FakeDocument(std::make_shared<PlatformMemoryStream>(bytes)) {}

FakeDocument::FakeDocument(PlatformStreamPtr platform) {
    loaded_ = reader_.LoadFrom(std::move(platform));
}

TvqPDBaseObject* FakeDocument::ObjectByNumber(int number) {
    auto it = objects_.find(number);
    if (it == objects_.end()) it = objects_.emplace(number, reader_.GetObject(number)).first;
    return it->second.get();
}

bool FakeDocument::IsWritten(int number) {
    auto it = objects_.find(number);
    return it != objects_.end() && it->second && it->second->Written();
}

TvqPDBaseObject* FakeDocument::Add(TvqPDObjectPtr object) {
    // The number is read first, because the move below leaves object empty.
    const int number = object->ObjectNumber();
    return (objects_[number] = std::move(object)).get();
}
