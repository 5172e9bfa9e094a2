#include "PDSerializer.h"

#include <charconv>

#include "Encrypt.h"
#include "PDArray.h"
#include "PDDictionary.h"
#include "PDDocumentLink.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDOutputXRef.h"
#include "PDStream.h"
#include "PDString.h"

namespace {

// The values of the encryption dictionary that a reader needs before it has
// a key: never encrypted.
bool IsSecurityValue(std::string_view key) {
    return key == "U" || key == "O" || key == "UE" || key == "OE" || key == "Perms";
}

void AppendNumber(std::string& text, int64_t number) {
    // Room for any int64_t: at most 19 digits and a sign.
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

bool IsContainer(const TvqPDBaseObject& object) {
    return object.IsArray() || object.IsDictionary() || object.IsStream();
}

// Framed as "n 0 obj" ... "endobj": indirect objects; a reference carries its
// target's number but is never framed.
bool IsFramed(const TvqPDBaseObject& object) {
    return object.IsIndirect() && !object.IsReference();
}

// Tokens of the parser stand for nothing in a file.
bool WritesNothing(const TvqPDBaseObject& object) {
    return object.IsCommand() || object.IsError() || object.IsEOF();
}

} // namespace

TvqPDSerializer::TvqPDSerializer(TvqStream& output, bool incremental, TvqPDOutputXRef& xref)
    : output_(output), incremental_(incremental), xref_(xref), link_(xref.Document()) {
    if (!link_) return;
    const TvqEncryptionSettings* settings = link_->WriteSettings();
    const bool encrypted = link_->IsEncrypted();
    // Otherwise encryption_ stays null, which every later test reads as plain output. The pointer
    // is only borrowed, so the settings must outlive the serializer.
    if (settings && (encrypted || settings->Enabled)) encryption_ = settings;
}

int64_t TvqPDSerializer::Write(TvqPDBaseObject& object) {
    // An indirect object that something written before reached is not
    // written a second time.
    if (IsFramed(object) && object.Written()) return 0;
    if (!IsContainer(object)) return WriteLeaf(object, nullptr);
    std::vector<Frame> stack;
    stack.push_back(Begin(object));
    int64_t written = 0;
    while (!stack.empty()) {
        if (Step(stack)) continue;
        // Each finished frame overwrites the count, so the value returned is that of the bottom
        // frame, the object Write was called with.
        written = Finish(stack.back());
        // Read only after Finish, which can still change the flag: a stream takes it from its
        // dictionary there, and StreamBytes may raise it.
        const bool modified = stack.back().object->Modified();
        stack.pop_back();
        if (!stack.empty() && modified) ModifiedHolder(stack.back()).SetModified(true);
    }
    return written;
}

TvqPDSerializer::Frame TvqPDSerializer::Begin(TvqPDBaseObject& object) {
    Frame frame{};
    frame.object = &object;
    frame.stream = object.As<TvqPDStream>();
    frame.array = object.As<TvqPDArray>();
    frame.dictionary = frame.stream ? frame.stream->Dictionary() : object.As<TvqPDDictionary>();
    // A page-tree node is written in an update only when something below it
    // changed.
    const bool isDictionary = frame.dictionary && !frame.stream;
    if (isDictionary && incremental_ && frame.dictionary->IsDictionaryOfType("Pages"))
        frame.dictionary->SetModified(false);

    frame.oldNumber = object.ObjectNumber();
    if (object.IsIndirect()) {
        // An update keeps the numbers of page dictionaries.
        const bool keep =
            isDictionary && incremental_ && frame.dictionary->IsDictionaryOfType("Page");
        if (keep)
            object.SetGeneration(0);
        else
            Renumber(object);
        frame.drewNumber = !keep;
    }
    object.SetWritten(true);

    if (frame.stream) {
        frame.document = frame.stream->Document();
        const TvqPDBaseObject* length =
            frame.dictionary ? frame.dictionary->Lookup("Length") : nullptr;
        if (const auto* integer = As<TvqPDInteger>(length)) frame.lengthHint = integer->Value();
    } else {
        frame.document = frame.array ? frame.array->Document() : frame.dictionary->Document();
    }
    if (frame.dictionary) frame.dictionary->CollectReferences(frame.references);
    if (frame.array) frame.array->CollectReferences(frame.references);
    return frame;
}

void TvqPDSerializer::Renumber(TvqPDBaseObject& object) {
    if (xref_.KeepsNumbers()) {
        object.SetGeneration(0);
        return;
    }
    // With the counter at 11 the object becomes 12 and the counter moves to 12.
    xref_.SetHighestNumber(xref_.HighestNumber() + 1);
    object.SetObjectNumber(xref_.HighestNumber());
    object.SetGeneration(0);
}

// For a stream this is the dictionary, because Finish overwrites the stream's own flag with that
// of its dictionary; a flag raised on the stream during the walk would be lost.
TvqPDBaseObject& TvqPDSerializer::ModifiedHolder(Frame& frame) {
    if (frame.stream && frame.dictionary) return *frame.dictionary;
    return *frame.object;
}

bool TvqPDSerializer::Step(std::vector<Frame>& stack) {
    Frame& frame = stack.back();
    // The position is kept in the frame, so when a pushed target is finished the walk goes on with
    // the reference after it.
    while (frame.next < frame.references.size()) {
        const int32_t number = frame.references[frame.next++]->ObjectNumber();
        if (!frame.document || frame.document->IsWritten(number)) continue;
        TvqPDBaseObject* target = frame.document->ObjectByNumber(number);
        // Written already: on the stack of this walk (a document that does
        // not know yet must not send the walk round a cycle).
        if (!target || target->Written() || target->IsReference()) continue;
        // The target stays unwritten, so in a full rewrite AppendReference puts null in its place.
        if (frame.array && target->IsNull()) continue;
        target->SetParentNumber(OwnNumber(*frame.object));
        if (IsContainer(*target)) {
            // The push can move the frames in memory, so the frame reference must not be used
            // after it. Returning lets Write continue with the new top.
            stack.push_back(Begin(*target));
            return true;
        }
        WriteLeaf(*target, &ModifiedHolder(frame));
        // Leaves have no frame, so their flag is passed on here; that of a container is passed on
        // when Write pops it.
        if (target->Modified()) ModifiedHolder(frame).SetModified(true);
    }
    return false;
}

int64_t TvqPDSerializer::Finish(Frame& frame) {
    TvqPDBaseObject& object = *frame.object;
    if (frame.stream) object.SetModified(frame.dictionary && frame.dictionary->Modified());
    if (incremental_ && !object.Modified()) {
        // Nothing changed: the object keeps its number in the opened file,
        // and the number it drew goes back (an array's is left unused).
        if (frame.drewNumber) {
            // For example, a dictionary 5 that drew 12 is 5 again, and the counter drops from 12
            // to 11. References written later then name it as 5.
            object.SetObjectNumber(frame.oldNumber);
            if (!frame.array) xref_.SetHighestNumber(xref_.HighestNumber() - 1);
        }
        return 0;
    }

    std::string text;
    if (frame.stream) {
        // Must come before the dictionary's text is built: encoding and encryption can change
        // /Length, /Filter and /DecodeParms.
        const std::string data = StreamBytes(*frame.stream, frame);
        if (frame.dictionary) {
            // The dictionary's strings are encrypted under its parent number, which therefore has
            // to be the stream's new number.
            frame.dictionary->SetParentNumber(OwnNumber(object));
            AppendDirect(text, *frame.dictionary);
        } else {
            text += "<<>>";
        }
        text += "\r\nstream\r\n";
        // The line break before endstream is not part of the data and is not counted in /Length.
        return WriteFramed(object, {text, data, IsFramed(object) ? "\r\nendstream" : ""});
    }
    text += frame.array ? "[ " : "<<";
    // Each element is followed by a space, so an array of 1 and 2 reads "[ 1 2 ]".
    AppendElements(text, object, false);
    text += frame.array ? "]" : ">>";
    return WriteFramed(object, {text});
}

int64_t TvqPDSerializer::WriteLeaf(TvqPDBaseObject& object, TvqPDBaseObject* referrer) {
    const auto* string = object.As<TvqPDString>();
    if (string && referrer && encryption_ && IsFramed(object)) {
        // An indirect string that a container reaches is encrypted with its
        // own new number.
        if (incremental_ && !referrer->Modified()) return 0;
        // The new number has to be in place first because it goes into the encryption key;
        // Renumber also sets the generation to the 0 passed below.
        Renumber(object);
        std::string text;
        AppendEncryptedString(text, *string, object.ObjectNumber(), 0);
        object.SetWritten(true);
        return WriteFramed(object, {text});
    }
    // The object is not marked Written, so references to it keep its old number, under which the
    // opened file still holds it.
    if (incremental_ && !object.Modified()) return 0;
    // Also left unmarked: in a full rewrite a reference to such an object becomes null.
    if (WritesNothing(object)) return 0;
    if (IsFramed(object)) Renumber(object);
    std::string text;
    object.AppendText(text);
    object.SetWritten(true);
    return WriteFramed(object, {text});
}

int64_t TvqPDSerializer::WriteFramed(TvqPDBaseObject& object,
                                     std::initializer_list<std::string_view> parts) {
    int64_t size = 0;
    const bool framed = IsFramed(object);
    if (framed) {
        // The table holds 32-bit offsets, written as unsigned.
        const auto offset = static_cast<int32_t>(static_cast<uint32_t>(output_.Position()));
        // The offset was taken before the header is written, so the entry points at the object's
        // number. The entry is filed under the current number, which callers must have settled.
        xref_.SetEntry(object.ObjectNumber(), TvqPDXRefEntry{TvqPDXRefEntry::kInUse, offset, 0});
        std::string header;
        AppendNumber(header, object.ObjectNumber());
        header += " 0 obj\r\n";
        size += output_.WriteString(header);
    }
    for (const std::string_view part : parts)
        size += output_.WriteString(part);
    if (framed) size += output_.WriteString("\r\nendobj\r\n");
    return size;
}

void TvqPDSerializer::AppendEncryptedString(std::string& text, const TvqPDString& string,
                                            int32_t number, int32_t generation) {
    const TvqEncrypt encryptor(nullptr, generation, number, *encryption_, CreationDate());
    TvqPDString::CreateHex(encryptor.EncryptBytes(string.Bytes()))->AppendText(text);
}

void TvqPDSerializer::AppendElements(std::string& text, TvqPDBaseObject& container,
                                     bool plainStrings) {
    auto* const dictionary = container.As<TvqPDDictionary>();
    auto* const array = container.As<TvqPDArray>();
    TvqPDObjectResolver* const document = dictionary ? dictionary->Document() : array->Document();
    const int count = dictionary ? dictionary->Count() : array->Count();
    // Raising the flag on the values below carries it down through nested direct containers, since
    // each of them comes back here with its own flag set.
    const bool modified = container.Modified();
    const int32_t number = OwnNumber(container);
    const int32_t generation = container.IsIndirect() ? container.Generation() : 0;
    for (int i = 0; i < count; ++i) {
        // The raw value is the stored one, so for a reference the flag and the text concern the
        // reference itself and not its target.
        TvqPDBaseObject& value = dictionary ? *dictionary->RawValueAt(i) : *array->RawItem(i);
        const std::string* key = dictionary ? &dictionary->KeyAt(i) : nullptr;
        // A changed container is written whole in an update.
        if (modified) value.SetModified(true);
        if (key) {
            text += '/';
            text += EncodeName(*key);
            text += ' ';
        }
        const auto* string = value.As<TvqPDString>();
        if (const auto* reference = value.As<TvqPDIndirectRef>()) {
            AppendReference(text, *reference, document);
        } else if (string && encryption_ && !plainStrings && !(key && IsSecurityValue(*key))) {
            AppendEncryptedString(text, *string, number, generation);
            value.SetWritten(true);
        } else if (key && *key == "ID" && value.IsArray()) {
            // The file identifier goes into computing the key, so a reader needs it in plain form.
            // An /ID held through a reference has already been taken by the first branch.
            text += "[ ";
            AppendElements(text, value, true);
            text += ']';
            value.SetWritten(true);
        } else {
            // Hands the number of the enclosing indirect object down: in object 12, a direct
            // dictionary gets parent 12, and its strings are then encrypted with 12.
            if (!plainStrings) value.SetParentNumber(number);
            AppendDirect(text, value);
        }
        text += ' ';
    }
}

// Recurses with AppendElements, so direct nesting uses the call stack; only indirect objects go
// through the frames of Write.
void TvqPDSerializer::AppendDirect(std::string& text, TvqPDBaseObject& value) {
    if (value.IsDictionary()) {
        text += "<<";
        AppendElements(text, value, false);
        text += ">>";
    } else if (value.IsArray()) {
        text += "[ ";
        AppendElements(text, value, false);
        text += ']';
    } else if (value.IsStream()) {
        // Stream data cannot stand inside another object.
        text += "null";
    } else {
        value.AppendText(text);
    }
    value.SetWritten(true);
}

void TvqPDSerializer::AppendReference(std::string& text, const TvqPDIndirectRef& reference,
                                      TvqPDObjectResolver* document) {
    if (!document) {
        reference.AppendText(text);
        return;
    }
    TvqPDBaseObject* target = document->ObjectByNumber(reference.ObjectNumber());
    if (target && target->Written() && !target->IsReference()) {
        // If object 5 was renumbered to 12, the stored "5 0 R" goes out as "12 0 R" and the
        // reference itself stays unchanged.
        AppendNumber(text, target->ObjectNumber());
        text += " 0 R";
    } else if (!target && xref_.KeepsNumbers() && document->IsWritten(reference.ObjectNumber())) {
        // Written earlier and let go since.
        AppendNumber(text, reference.ObjectNumber());
        text += " 0 R";
    } else if (incremental_) {
        // The opened file still holds the object under its old number.
        reference.AppendText(text);
    } else {
        text += "null";
    }
}

std::string TvqPDSerializer::StreamBytes(TvqPDStream& stream, const Frame& frame) {
    // Encoded data nobody changed goes out as stored, whatever its filter:
    // only decrypted and encrypted again as the two files require. Data
    // without a filter, or changed, is encoded anew. So is data that our
    // decoders find ending early (cut short, or failing where every reader
    // stops): other readers stop where we do and show what decodes before
    // that, which is what goes out, without the damage that every reader
    // would report again. Data corrupt after some of it decoded goes out as
    // stored: readers keep differing amounts of it, so no copy could look
    // the same to all of them as the file does.
    std::optional<std::string> carried;
    if (!stream.DataChanged()) {
        if (!stream.Doubtful() || !EndsEarly(stream, frame))
            carried = stream.CarriedBytes(frame.lengthHint);
        else if (link_)
            link_->Warn("Damaged stream data (object " + std::to_string(frame.oldNumber) +
                        "): what could be decoded was written, compressed anew");
    }
    std::string bytes = carried ? std::move(*carried) : stream.EncodeForWrite();
    if (encryption_) bytes = stream.EncryptForWrite(bytes, *encryption_, CreationDate());
    if (!carried || encryption_) stream.SetModified(true);
    return bytes;
}

bool TvqPDSerializer::EndsEarly(TvqPDStream& stream, const Frame& frame) {
    // Judging the data costs decoding it. Data that expands more than this
    // many times its stored size (a decompression bomb, or data that would
    // take long to decode for no more than a check) is not judged and goes
    // out as stored, so a save's work stays proportional to the file's size.
    constexpr int64_t kExpansion = 64;
    constexpr int64_t kLeast = 64 * 1024;
    const int64_t stored = std::max<int64_t>(frame.lengthHint.value_or(0), 0);
    const int64_t most = std::min(TvqPDStream::DecodedSizeLimit(),
                                  kLeast + kExpansion * std::min<int64_t>(stored, INT32_MAX));
    return stream.EndsEarlyWithin(most);
}

const std::string& TvqPDSerializer::CreationDate() {
    // Fetched on first use and then kept, so all encryption in one save works with the same text.
    if (!creationDate_) creationDate_ = link_ ? link_->CreationDateText() : std::string();
    return *creationDate_;
}
