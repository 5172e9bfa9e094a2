// What arrays, dictionaries and streams need of the document that owns them:
// turning a reference into its object, and asking whether an object has
// already been written in the current save. The document model implements it;
// the object layer only holds a pointer to it, so it never depends on the model.
#pragma once

class TvqPDBaseObject;

class TvqPDObjectResolver {
public:
    virtual ~TvqPDObjectResolver() = default;

    // The indirect object with this load-time number (loaded on first use), or
    // nullptr when the document has none.
    virtual TvqPDBaseObject* ObjectByNumber(int number) = 0;
    // True when the object with this load-time number was written in the
    // current save.
    virtual bool IsWritten(int number) = 0;
};
