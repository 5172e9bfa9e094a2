// A document stand-in for the object tests: holds indirect objects by number.
#pragma once

#include <map>
#include <memory>

#include "PDBaseObject.h"
#include "PDObjectResolver.h"

class FakeResolver final : public TvqPDObjectResolver {
public:
    // Stores the object as indirect object number (generation 0).
    template <class T> T* Add(int number, std::unique_ptr<T> object) {
        object->SetObjectNumber(number);
        object->SetGeneration(0);
        T* raw = object.get();
        objects_[number] = std::move(object);
        return raw;
    }
    TvqPDBaseObject* ObjectByNumber(int number) override {
        auto found = objects_.find(number);
        return found == objects_.end() ? nullptr : found->second.get();
    }
    bool IsWritten(int) override { return false; }

private:
    std::map<int, TvqPDObjectPtr> objects_;
};
