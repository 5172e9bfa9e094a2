// The work behind every object's Serialize: new object numbers, the walk over
// the objects a container refers to, the text of arrays, dictionaries and
// streams, and the encryption of strings and stream data for an encrypted
// output.
//
// Order: an indirect array, dictionary or stream draws its number and is
// marked Written before it writes the objects it refers to (so a reference
// back to it, like a page's /Parent, is not followed again); each of those is
// written before its referrer's body. Numbers therefore follow the order in
// which objects are first reached, and bodies the order in which they finish.
// The walk keeps its own stack, so long chains (outline items linked by
// /Next) do not deepen the call stack, and an object's text is built in
// memory and written in one piece once everything it refers to is written.
//
// An output table that keeps numbers (a file written page by page) writes
// every object under its number in the document instead, and a reference to
// an object written and let go since under that number.
//
// References are written with the new number of their target once the target
// is written; the stored reference keeps its load-time number, because arrays
// can share their elements and a stored reference may be written from more
// than one place. In a full rewrite a reference whose target was not written
// (it does not exist, or it is a null an array skipped) is written as null,
// since its old number would name another object of the new file.
//
// Encryption applies when the document's file was encrypted or its write
// settings are enabled (TvqPDDocumentLink, reached through the output table):
// every string then goes out as an encrypted hex string, keyed by the number
// of the indirect object it belongs to, except the /U and /O strings of the
// encryption dictionary and the strings of /ID.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "PDBaseObject.h"

class TvqPDArray;
class TvqPDDictionary;
class TvqPDDocumentLink;
class TvqPDObjectResolver;
class TvqPDStream;
class TvqPDString;
class TvqPDOutputXRef;
struct TvqEncryptionSettings;

class TvqPDSerializer {
public:
    // incremental: write only modified objects (an update appended to the
    // opened file). xref: the output table, whose HighestNumber is the counter
    // numbers are drawn from and where offsets are recorded.
    TvqPDSerializer(TvqStream& output, bool incremental, TvqPDOutputXRef& xref);

    // Writes the object, after every indirect object it reaches that is not
    // written yet; an indirect object written before in this save is left
    // alone. Returns the number of bytes of the object's own text.
    int64_t Write(TvqPDBaseObject& object);

private:
    // An array, dictionary or stream whose references are being written.
    struct Frame {
        TvqPDBaseObject* object;
        // The dictionary whose references are walked (a stream's own).
        TvqPDDictionary* dictionary;
        TvqPDArray* array;
        TvqPDStream* stream;
        TvqPDObjectResolver* document;
        std::vector<TvqPDIndirectRef*> references;
        size_t next = 0;
        int32_t oldNumber;
        bool drewNumber = false;
        std::optional<int64_t> lengthHint;
    };

    Frame Begin(TvqPDBaseObject& object);
    // The next number of the output table's counter, generation 0.
    void Renumber(TvqPDBaseObject& object);
    // Writes the frame's next target, or pushes a frame for it; false when
    // every reference has been handled.
    bool Step(std::vector<Frame>& stack);
    int64_t Finish(Frame& frame);
    // The object that a written target's Modified raises in its referrer.
    static TvqPDBaseObject& ModifiedHolder(Frame& frame);

    // A value that has no references to follow: a scalar, direct or indirect.
    // referrer: the container that reached it, for the encryption of an
    // indirect string.
    int64_t WriteLeaf(TvqPDBaseObject& object, TvqPDBaseObject* referrer);
    // Writes the parts, framed when the object is indirect (its offset is
    // recorded in the output table); returns the bytes written.
    int64_t WriteFramed(TvqPDBaseObject& object, std::initializer_list<std::string_view> parts);
    void AppendEncryptedString(std::string& text, const TvqPDString& string, int32_t number,
                               int32_t generation);

    // Appends the elements of an array or dictionary (without brackets).
    // plainStrings: the /ID variant, which never encrypts and leaves
    // ParentNumber alone.
    void AppendElements(std::string& text, TvqPDBaseObject& container, bool plainStrings);
    void AppendDirect(std::string& text, TvqPDBaseObject& value);
    void AppendReference(std::string& text, const TvqPDIndirectRef& reference,
                         TvqPDObjectResolver* document);
    // The number a direct container's strings are encrypted with.
    static int32_t OwnNumber(const TvqPDBaseObject& container) {
        return container.IsIndirect() ? container.ObjectNumber() : container.ParentNumber();
    }

    std::string StreamBytes(TvqPDStream& stream, const Frame& frame);
    // Whether the stream's data ends early, as far as a save judges it.
    static bool EndsEarly(TvqPDStream& stream, const Frame& frame);
    const std::string& CreationDate();

    TvqStream& output_;
    bool incremental_;
    TvqPDOutputXRef& xref_;
    TvqPDDocumentLink* link_;
    // The settings strings and streams are encrypted with, or nullptr.
    const TvqEncryptionSettings* encryption_ = nullptr;
    std::optional<std::string> creationDate_;
};
