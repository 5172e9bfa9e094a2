#include "PDWriter.h"

#include <algorithm>
#include <charconv>

#include "Encrypt.h"
#include "Leafwright.h"
#include "OutputStream.h"
#include "PDArray.h"
#include "PDBaseDoc.h"
#include "PDEncryptDictionary.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDString.h"
#include "StandardSecurity.h"

namespace {

// A percent sign, four bytes above 0x7F and CR LF: tells tools that the file
// holds binary data.
constexpr std::string_view kBinaryComment("%\xE2\xE3\xCF\xD3\r\n", 7);

std::string Decimal(int64_t value) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::unique_ptr<TvqPDInteger> Integer(int32_t value) {
    return std::make_unique<TvqPDInteger>(value);
}

} // namespace

TvqPDWriter::TvqPDWriter(TvqPDBaseDoc& document) : document_(document) {}

TvqPDWriter::~TvqPDWriter() = default;

void TvqPDWriter::Write(PlatformStreamPtr stream) {
    Start(std::move(stream), false);
    Finish();
}

void TvqPDWriter::Start(PlatformStreamPtr stream, bool keepNumbers) {
    if (!stream) throw ExInvalidStream();
    platform_ = std::move(stream);
    output_ = MakeStream<TvqOutputStream>(platform_);
    xref_ = std::make_unique<TvqPDOutputXRef>(&document_);
    xref_->SetKeepsNumbers(keepNumbers);
    xref_->EnsureSize(document_.LastObjectNumber() + 1);

    const TvqPDSaveOptions options = document_.SaveOptions();
    const bool incremental = options.Incremental();
    // An update keeps the opened file's objects as they are, encrypted under
    // the file's key; a save derives a new key (a new file identifier, and
    // for a file opened with the user password a new owner password), so the
    // old objects would no longer decrypt.
    if (incremental && EncryptsOutput())
        throw ExUnsupportedEncryption("An encrypted document cannot be updated incrementally");
    if (incremental)
        AppendToOriginal();
    else if (options.FullRewrite())
        WriteHeader();

    // A linearized source is written without its linearization dictionary.
    if (TvqPDDictionary* linearization = document_.LinearizationDictionary())
        linearization->SetWritten(true);

    own_ = document_.EncryptDictionary();
    // Built before anything is written: a damaged file may reach the
    // dictionary from its pages (its number given to another object as well),
    // and whatever reaches it first must write the dictionary of the output.
    encrypt_ = BuildEncryptDictionary();
    // The trailer names it by the number of the document's table, which the
    // serialisation maps to the number it is written under.
    if (encrypt_ && encrypt_->IsIndirect())
        document_.TrailerForWrite()->SetEntry(
            "Encrypt", std::make_unique<TvqPDIndirectRef>(encrypt_->ObjectNumber(), 0));
}

void TvqPDWriter::WriteObject(TvqPDBaseObject& object) {
    object.Serialize(*output_, false, *xref_);
}

void TvqPDWriter::Finish() {
    TvqOutputStream& output = *output_;
    const bool incremental = document_.SaveOptions().Incremental();
    document_.RootDictionary()->Serialize(output, incremental, *xref_);
    document_.InfoDictionary()->Serialize(output, incremental, *xref_);
    if (encrypt_) {
        if (encrypt_->IsIndirect()) encrypt_->Serialize(output, incremental, *xref_);
    } else if (own_ && own_->IsIndirect()) {
        own_->Serialize(output, incremental, *xref_);
    }

    // Objects written under their own numbers leave the counter alone.
    if (xref_->KeepsNumbers()) {
        xref_->EnsureSize(document_.LastObjectNumber() + 1);
        xref_->SetHighestNumber(document_.LastObjectNumber());
    }
    xref_->WriteSection(output, incremental);
    WriteTrailer(incremental);
    output.WriteString("startxref\r\n" + Decimal(xref_->StartXref()) + "\r\n" + endOfFile_);
    output.Flush();
}

void TvqPDWriter::WriteHeader() {
    output_->WriteString(document_.SaveOptions().Header);
    output_->WriteString(kBinaryComment);
    xref_->SetFirstNumber(0);
}

void TvqPDWriter::AppendToOriginal() {
    TvqPDReader* reader = document_.Reader();
    const PlatformStreamPtr original = reader ? reader->Platform() : nullptr;
    if (!original) throw ExInvalidStream();
    original->Seek(0, SeekOrigin::soBeginning);
    std::string chunk(1 << 20, '\0');
    for (int64_t n; (n = original->Read(chunk.data(), static_cast<int64_t>(chunk.size()))) > 0;)
        output_->WriteString(std::string_view(chunk.data(), static_cast<size_t>(n)));

    // The end-of-file text is the opened file's own tail from its last
    // marker, so that the update ends the way the file did.
    PlatformStream& written = *output_->Platform();
    const int64_t size = written.Size();
    std::string tail(static_cast<size_t>(std::min<int64_t>(size, 24)), '\0');
    written.Seek(size - static_cast<int64_t>(tail.size()), SeekOrigin::soBeginning);
    tail.resize(static_cast<size_t>(written.Read(tail.data(), static_cast<int64_t>(tail.size()))));
    const size_t marker = tail.find("%%EOF");
    endOfFile_ = marker == std::string::npos || marker == 0 ? "%%EOF" : tail.substr(marker);
    if (endOfFile_.find("\r\n") == std::string::npos) {
        output_->WriteString("\r\n");
        endOfFile_ = "%%EOF\r\n";
    }

    const int32_t highest = document_.LastObjectNumber();
    xref_->SetFirstNumber(highest + 1);
    xref_->SetHighestNumber(highest);
}

bool TvqPDWriter::EncryptsOutput() {
    const TvqEncryptionSettings* settings = document_.WriteSettings();
    return settings && (document_.IsEncrypted() || settings->Enabled);
}

TvqPDDictionary* TvqPDWriter::BuildEncryptDictionary() {
    if (!EncryptsOutput()) return nullptr;
    const TvqEncryptionSettings* settings = document_.WriteSettings();
    const TvqEncrypt encryptor(nullptr, 0, 0, *settings, document_.CreationDateText());
    const std::string identifier = encryptor.FileIdentifier();
    document_.SetFileID(identifier, identifier);

    TvqPDDictionary* encrypt = document_.EncryptDictionary();
    const bool made = !encrypt;
    if (made) {
        auto dictionary =
            std::make_unique<TvqPDDictionary>(&document_, document_.NewObjectNumber(), 0);
        encrypt = dictionary.get();
        document_.AddObject(std::move(dictionary));
    }
    TvqPDEncryptDictionary::Write(*encrypt, made, *settings, encryptor);
    return encrypt;
}

void TvqPDWriter::WriteTrailer(bool incremental) {
    TvqPDDictionary& stored = *document_.TrailerForWrite();
    TvqPDDictionary trailer(&document_);
    trailer.AddEntry("Size", Integer(xref_->HighestNumber() + 1));
    if (incremental && document_.Reader())
        if (const std::optional<int64_t> previous = document_.Reader()->StartXref())
            trailer.AddEntry("Prev", Integer(static_cast<int32_t>(*previous)));
    for (const char* key : {"Root", "Info", "Encrypt"}) {
        // The trailer's serialisation turns the stored numbers into the new ones.
        const TvqPDBaseObject* value = stored.LookupRaw(key);
        if (const auto* reference = As<TvqPDIndirectRef>(value))
            trailer.AddEntry(key, std::make_unique<TvqPDIndirectRef>(reference->ObjectNumber(),
                                                                     reference->Generation()));
    }
    if (const TvqPDBaseObject* id = stored.Lookup("ID")) {
        TvqPDObjectPtr copy = id->Clone();
        // Written inside the trailer, even when the file kept it indirect.
        copy->SetObjectNumber(-1);
        trailer.AddEntry("ID", std::move(copy));
    }
    output_->WriteString("trailer\r\n");
    trailer.Serialize(*output_, incremental, *xref_);
    output_->WriteString("\r\n");
}
