#include "PDParser.h"

#include <algorithm>

#include "PDArray.h"
#include "PDCommand.h"
#include "PDDictionary.h"
#include "PDDocumentLink.h"
#include "PDError.h"
#include "PDFilterManager.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDStream.h"
#include "PDString.h"

namespace {

bool IsCommand(const TvqPDBaseObject& token, std::string_view text) {
    return token.IsCommandEqual(text);
}

// Where an unclosed array or dictionary ends: at the end of input, or, in a
// damaged file, where its object ends or the next object begins.
bool EndsContainers(const TvqPDBaseObject& token) {
    return token.IsEOF() || IsCommand(token, "endobj") || IsCommand(token, "obj");
}

// What a dictionary keeps as a value: a stray keyword (a damaged byte, as in
// "/Re{ources") stands for nothing.
bool IsValue(const TvqPDObjectPtr& object) {
    return object && !object->IsCommand();
}

} // namespace

TvqPDParser::TvqPDParser(TvqPDDocumentLink* document, bool allowStreams, TvqStreamRef stream)
    : document_(document), lexer_(std::move(stream)), allowStreams_(allowStreams) {
    // Parsing starts at the beginning of the stream, wherever it stood before.
    lexer_.Stream()->Rewind();
    current_ = lexer_.NextToken();
    next_ = lexer_.NextToken();
}

bool TvqPDParser::Encrypted() const {
    return document_ && document_->IsEncrypted();
}

// Advances one token, but stops reading ahead at an inline image. When "ID" moves into current_,
// the lexer stands on the first byte of image data, and null placeholders keep that binary data
// from being read as tokens. The mode goes 0, 1 (current_ is "ID"), 2 (both tokens are
// placeholders), then back to 0.
void TvqPDParser::Shift() {
    if (inlineImageMode_ == 1) {
        inlineImageMode_ = 2;
    } else if (inlineImageMode_ == 2) {
        inlineImageMode_ = 0;
    } else if (IsCommand(*next_, "ID")) {
        lexer_.ReadByte(); // the separator after ID
        inlineImageMode_ = 1;
    }
    current_ = std::move(next_);
    next_ = inlineImageMode_ > 0 ? std::make_unique<TvqPDNull>() : lexer_.NextToken();
}

// Never returns nullptr. Generation comes before number here and in the Parse methods, while the
// document's decrypt calls take number first; both are ints, so a swap compiles silently.
TvqPDObjectPtr TvqPDParser::GetObject(std::string_view decryptMarker, int generation, int number) {
    if (auto object = ParseObject(decryptMarker, generation, number, 0)) return object;
    return std::make_unique<TvqPDError>();
}

TvqPDObjectPtr TvqPDParser::ParseObject(std::string_view marker, int generation, int number,
                                        int depth) {
    if (depth > vqLimits::kMaxParseDepth) {
        // The value's tokens must still be consumed, or the enclosing container would take them
        // for its own elements. That container then drops the nullptr through IsValue.
        SkipValue();
        if (document_)
            document_->Warn("A value nested deeper than " +
                            std::to_string(vqLimits::kMaxParseDepth) +
                            " levels was left out (object " + std::to_string(number) + ")");
        return nullptr;
    }
    if (inlineImageMode_ == 2) {
        // Both tokens are placeholders here, so they are read afresh from wherever the lexer
        // stands now.
        current_ = lexer_.NextToken();
        next_ = lexer_.NextToken();
        inlineImageMode_ = 0;
    }
    if (IsCommand(*current_, "[")) return ParseArray(marker, generation, number, depth);
    if (IsCommand(*current_, "<<")) return ParseDictionary(marker, generation, number, depth);
    if (current_->IsInteger()) return ParseReferenceOrInteger();
    if (current_->IsString() && !marker.empty() && Encrypted())
        return ParseDecryptedString(generation, number);
    // Everything else is returned as it is, stray commands included. The Shift guarantees
    // progress, which the container loops rely on.
    auto copy = current_->Clone();
    Shift();
    return copy;
}

void TvqPDParser::SkipValue() {
    // Counts brackets instead of recursing, so depth costs no stack. For "[ 1 [ 2 ] ]" open goes
    // 1, 2, 1, 0 and the last "]" is consumed; a simple value leaves it at 0 and ends after one
    // token.
    for (int open = 0;;) {
        if (EndsContainers(*current_)) return;
        if (IsCommand(*current_, "[") || IsCommand(*current_, "<<")) ++open;
        if (IsCommand(*current_, "]") || IsCommand(*current_, ">>")) --open;
        Shift();
        if (open <= 0) return;
    }
}

TvqPDObjectPtr TvqPDParser::ParseReferenceOrInteger() {
    // Copied out first because Shift destroys the token. With "12 0 R", current_ is then 0 and
    // next_ is "R", giving a reference; with "12 0 5" only 12 is used and 0 stays current.
    const int32_t value = current_->As<TvqPDInteger>()->Value();
    Shift();
    if (current_->IsInteger() && IsCommand(*next_, "R")) {
        auto reference =
            std::make_unique<TvqPDIndirectRef>(value, current_->As<TvqPDInteger>()->Value());
        Shift();
        Shift();
        return reference;
    }
    return std::make_unique<TvqPDInteger>(value);
}

TvqPDObjectPtr TvqPDParser::ParseArray(std::string_view marker, int generation, int number,
                                       int depth) {
    Shift();
    auto array = std::make_unique<TvqPDArray>(document_);
    while (!IsCommand(*current_, "]") && !EndsContainers(*current_)) {
        // Elements are read by their place (a width per glyph, parameters
        // per filter): what stands for no value, a damaged byte or a value
        // nested too deep, keeps its place as a null.
        auto item = ParseObject(marker, generation, number, depth + 1);
        if (!IsValue(item) || item->IsError()) item = std::make_unique<TvqPDNull>();
        array->Add(std::move(item));
    }
    if (IsCommand(*current_, "]")) Shift();
    return array;
}

TvqPDObjectPtr TvqPDParser::ParseDictionary(std::string_view marker, int generation, int number,
                                            int depth) {
    Shift();
    auto dictionary = std::make_unique<TvqPDDictionary>(document_);
    while (!IsCommand(*current_, ">>") && !EndsContainers(*current_)) {
        const auto* key = current_->As<TvqPDName>();
        // Anything that is not a name cannot be a key; it is skipped one token at a time until a
        // name turns up.
        if (!key) {
            Shift();
            continue;
        }
        std::string text = key->Text();
        Shift();
        if (EndsContainers(*current_) || current_->IsError()) break;
        if (auto value = ParseObject(marker, generation, number, depth + 1); IsValue(value))
            dictionary->AddEntry(std::move(text), std::move(value));
    }
    if (!IsCommand(*current_, ">>")) return dictionary;
    // The test is made while ">>" is still current: one more Shift would read the stream's binary
    // data as a token.
    if (allowStreams_ && IsCommand(*next_, "stream")) {
        if (auto stream = ParseStream(std::move(dictionary), generation, number)) return stream;
        return std::make_unique<TvqPDError>();
    }
    Shift();
    return dictionary;
}

TvqPDObjectPtr TvqPDParser::ParseStream(std::unique_ptr<TvqPDDictionary> dictionary, int generation,
                                        int number) {
    lexer_.SkipLine();
    const int64_t dataStart = lexer_.Position();
    const auto lengthObject = dictionary->LookupCopy("Length");
    const auto* lengthValue = lengthObject->As<TvqPDInteger>();
    TvqBaseStream* source = lexer_.Stream()->InnermostSource();
    if (!source) return nullptr;
    int64_t length = lengthValue ? lengthValue->Value() : -1;
    bool lengthHolds = false;
    bool lengthRepaired = false;
    if (length >= 0) {
        lexer_.Seek(dataStart + length);
        Shift();
        Shift();
        lengthHolds = IsCommand(*current_, "endstream");
    }
    if (!lengthHolds) {
        // /Length is missing, negative, or does not lead to "endstream": the
        // data ends where the keyword stands (or, without one, where the
        // object ends), and /Length becomes what the data really holds.
        const int64_t found = DataLengthBeforeEnd(*source, dataStart);
        if (found < 0 && !lengthValue) return nullptr;
        if (found < 0) {
            // No end in the rest of the file: give the window some slack and
            // let the filters find the end of the data.
            length = std::max<int64_t>(length, 0) + 5000;
        } else {
            if (lengthValue && document_)
                document_->Warn("File repaired: stream data that its /Length did not fit was "
                                "taken up to \"endstream\"");
            length = found;
            lengthRepaired = true;
            dictionary->SetEntry("Length",
                                 std::make_unique<TvqPDInteger>(static_cast<int32_t>(length)));
            lexer_.Seek(dataStart + length);
            Shift();
            Shift();
            lengthHolds = IsCommand(*current_, "endstream");
        }
    }
    if (lengthHolds) Shift();
    const bool doubtful = lengthRepaired || (document_ && document_->Repaired());
    TvqStreamRef window = source->SubStream(dataStart, length, true);
    if (Encrypted()) window = document_->DecryptStream(std::move(window), number, generation);
    auto stream = TvqPDFilterManager::BuildStreamObject(std::move(dictionary), std::move(window));
    if (stream) stream->SetDoubtful(doubtful);
    return stream;
}

int64_t TvqPDParser::DataLengthBeforeEnd(TvqBaseStream& source, int64_t dataStart) {
    // Read in blocks that overlap by a keyword's length, so a keyword across
    // two blocks is found; the first "endstream" or "endobj" ends the data.
    constexpr size_t kBlock = 64 * 1024;
    // The length of "endstream". At most eight bytes of a split keyword lie in the earlier block,
    // so the nine kept ones hold them.
    constexpr size_t kOverlap = 9;
    TvqStreamRef rest = source.SubStream(dataStart, 0, false);
    rest->Rewind();
    std::string bytes;
    int64_t base = 0; // position of bytes[0] after dataStart
    for (;;) {
        const size_t kept = bytes.size();
        bytes.resize(kept + kBlock);
        const int n = rest->ReadBytes(reinterpret_cast<uint8_t*>(bytes.data() + kept),
                                      static_cast<int>(kBlock));
        bytes.resize(kept + static_cast<size_t>(std::max(n, 0)));
        // A keyword not found gives npos, the largest value, so the minimum is the earlier match.
        // For "abc", CR LF and "endstream", at is 5 and steps back to 3.
        size_t at = std::min(bytes.find("endstream"), bytes.find("endobj"));
        if (at != std::string::npos) {
            // The line end before the keyword belongs to the keyword.
            if (at > 0 && bytes[at - 1] == '\n') --at;
            if (at > 0 && bytes[at - 1] == '\r') --at;
            return base + static_cast<int64_t>(at);
        }
        // Tested after the search, so the kept bytes are looked through once more before giving
        // up.
        if (n <= 0) return -1;
        if (bytes.size() > kOverlap) {
            // After a first full block of 65536 bytes, base is 65527 and bytes holds the last
            // nine.
            base += static_cast<int64_t>(bytes.size() - kOverlap);
            bytes.erase(0, bytes.size() - kOverlap);
        }
    }
}

TvqPDObjectPtr TvqPDParser::ParseDecryptedString(int generation, int number) {
    const auto* token = current_->As<TvqPDString>();
    // The result holds raw bytes, so it is marked as not hexadecimal even when the token was a hex
    // string.
    auto decrypted =
        std::make_unique<TvqPDString>(document_->DecryptString(token->Bytes(), number, generation),
                                      false, token->ObjectNumber(), token->Generation());
    Shift();
    return decrypted;
}
