// The root of every PDF value held in memory.
//
// Kinds: booleans, integers, reals, names, strings, null, references, arrays,
// dictionaries and streams, plus the lexer's own tokens (commands, the error
// marker and the end-of-input marker). Each kind answers true to exactly one
// of the type tests; Kind() maps the first test that answers to its value, and
// As<T>() gives a typed pointer or nullptr.
//
// Ownership: an object has one owner, the container that holds it or the
// document's object table. Containers hold their elements as std::unique_ptr;
// lookups hand out raw pointers that stay owned by the container. Clone and
// the lexer give new objects to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Object.h"

class TvqStream;
class TvqPDIndirectRef;
class TvqPDObjectResolver;
class TvqPDOutputXRef;

enum TvqPDObjectKind : int {
    okBoolean = 0,
    okInteger = 1,
    okReal = 2,
    okString = 3,
    okName = 4,
    okCommand = 5,
    okNull = 6,
    okEOF = 7,
    okError = 8,
    okArray = 9,
    okDictionary = 10,
    okReference = 11,
    okStream = 12,
    okNone = 13,
};

class TvqPDBaseObject : public TvqObject {
public:
    virtual void SetModified(bool flag) { modified_ = flag; }

    virtual bool IsBoolean() const { return false; }
    virtual bool IsInteger() const { return false; }
    virtual bool IsReal() const { return false; }
    virtual bool IsString() const { return false; }
    virtual bool IsName() const { return false; }
    virtual bool IsNull() const { return false; }
    virtual bool IsArray() const { return false; }
    virtual bool IsDictionary() const { return false; }
    virtual bool IsStream() const { return false; }
    virtual bool IsReference() const { return false; }
    virtual bool IsCommand() const { return false; }
    virtual bool IsError() const { return false; }
    virtual bool IsEOF() const { return false; }

    // Compares a name's text with the argument after name decoding.
    virtual bool IsNameEqual(std::string_view) const { return false; }
    // Compares a command's text with the argument, byte for byte.
    virtual bool IsCommandEqual(std::string_view) const { return false; }
    // A dictionary's /Type (or, without one, /Types) is a name equal to text.
    // Not const: a dictionary orders its keys on lookup.
    virtual bool IsDictionaryOfType(std::string_view) { return false; }

    virtual std::unique_ptr<TvqPDBaseObject> Clone() const = 0;
    // Takes over the content of another object of the same kind; the base
    // takes its number and generation. A source of another kind raises
    // ExMisuse.
    virtual void CopyFrom(const TvqPDBaseObject& source);

    // What kind of object this is; each kind answers for itself.
    virtual TvqPDObjectKind Kind() const { return okNone; }
    bool IsNumber() const { return IsInteger() || IsReal(); }

    // Writes the object's PDF text to the stream as part of a save: an
    // indirect object first draws its new number from the output table's
    // counter, writes every indirect object it refers to that is not written
    // yet, records its offset in the table and is framed by "n 0 obj" and
    // "endobj". incremental: only modified objects are written. Returns the
    // number of bytes the object itself wrote (0: nothing). The work is the
    // serializer's (PDSerializer), shared by every kind.
    virtual int64_t Serialize(TvqStream& stream, bool incremental, TvqPDOutputXRef& xref);
    // Appends the PDF text of a scalar value (booleans, numbers, names,
    // strings as they stand, null, references); other kinds append nothing.
    virtual void AppendText(std::string&) const {}
    // An indirect object carries a number; a direct one has -1.
    bool IsIndirect() const { return objectNumber_ != -1; }

    // The typed object when this is a T (T::Matches tells), else nullptr.
    template <class T> T* As() { return T::Matches(*this) ? static_cast<T*>(this) : nullptr; }
    template <class T> const T* As() const {
        return T::Matches(*this) ? static_cast<const T*>(this) : nullptr;
    }

    int32_t ObjectNumber() const { return objectNumber_; }
    void SetObjectNumber(int32_t number) { objectNumber_ = number; }
    int32_t Generation() const { return generation_; }
    void SetGeneration(int32_t generation) { generation_ = generation; }
    // Number of the indirect object that encloses a direct one (set while
    // writing; strings in direct containers are encrypted with it).
    int32_t ParentNumber() const { return parentNumber_; }
    void SetParentNumber(int32_t number) { parentNumber_ = number; }
    bool Written() const { return written_; }
    void SetWritten(bool written) { written_ = written; }
    bool Modified() const { return modified_; }

protected:
    // A direct object has number and generation -1.
    TvqPDBaseObject(int32_t number = -1, int32_t generation = -1)
        : objectNumber_(number), generation_(generation) {}

    // The source as a T; ExMisuse when it is another kind.
    template <class T> static const T& SameKind(const TvqPDBaseObject& source) {
        const T* typed = source.As<T>();
        if (!typed) ThrowOtherKind();
        return *typed;
    }
    [[noreturn]] static void ThrowOtherKind();
    // What a container hands out for a stored value: the stored value, or for
    // a reference the document's object of that number (generation ignored);
    // without a document the reference itself.
    static TvqPDBaseObject* Resolved(TvqPDBaseObject* stored, TvqPDObjectResolver* document);
    // A new direct object of the source's kind (containers on document) that
    // has taken over the source's content through CopyFrom.
    static std::unique_ptr<TvqPDBaseObject> CopyOf(const TvqPDBaseObject& source,
                                                   TvqPDObjectResolver* document);
    // Appends every reference among the elements of a container (an array or a
    // dictionary), descending into nested arrays and dictionaries in element
    // order, not into streams. Walks with its own stack, so deep nesting does
    // not deepen the call stack.
    static void CollectReferencesOf(const TvqPDBaseObject& container,
                                    std::vector<TvqPDIndirectRef*>& list);

private:
    int32_t parentNumber_ = 0;
    int32_t objectNumber_;
    int32_t generation_;
    bool written_ = false;
    bool modified_ = false;
};

using TvqPDObjectPtr = std::unique_ptr<TvqPDBaseObject>;

// The object as a T; nullptr when it is nil or of another kind.
template <class T> T* As(TvqPDBaseObject* object) {
    return object ? object->As<T>() : nullptr;
}
template <class T> const T* As(const TvqPDBaseObject* object) {
    return object ? object->As<T>() : nullptr;
}
