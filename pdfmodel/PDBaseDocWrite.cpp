// The save side of the document core: options, write settings, the trailer
// and file identifier as a save needs them, and the write itself.
#include "Leafwright.h"
#include "PDArray.h"
#include "PDBaseDoc.h"
#include "PDParser.h"
#include "PDString.h"
#include "PDWriter.h"
#include "StandardSecurity.h"

namespace {

// The first indirect dictionary of a linearized file is its first object;
// the search gives up after this many objects.
constexpr int kLinearizationSearch = 1000;

} // namespace

void TvqPDBaseDoc::SetSaveOptions(std::string header, const TvqPDSaveFlags& flags) {
    saveOptions_.Header = std::move(header);
    saveOptions_.Flags = flags;
}

void TvqPDBaseDoc::SetWriteEncryption(std::unique_ptr<TvqEncryptionSettings> settings) {
    if (!settings) return;
    // AES-256 encrypts every object of the save with one random file key,
    // made here once; a record from the opened file already carries its own.
    if (settings->Level == elAES_256Bit && settings->FileKey.empty())
        TvqStandardSecurity::MakeAes256Values(*settings);
    writeSettings_ = std::move(settings);
}

void TvqPDBaseDoc::SetFileID(std::string_view first, std::string_view second) {
    // Replaced whatever /ID held: the output's keys derive from this
    // identifier, and a reader takes it from /ID.
    auto id = std::make_unique<TvqPDArray>(this);
    id->Add(TvqPDString::CreateHex(first));
    id->Add(TvqPDString::CreateHex(second));
    trailer_->SetEntry("ID", std::move(id));
}

TvqPDDictionary* TvqPDBaseDoc::TrailerForWrite() {
    if (saveOptions_.FullRewrite()) trailer_->RemoveEntry("Prev");
    return trailer_.get();
}

TvqPDDictionary* TvqPDBaseDoc::LinearizationDictionary() {
    if (linearizationRead_) return linearization_.get();
    linearizationRead_ = true;
    if (!reader_ || !reader_->Platform()) return nullptr;
    // Objects are read from the first byte until an integer, an integer,
    // "obj" and a dictionary follow each other.
    TvqPDParser parser(nullptr, false, MakeStream<TvqFileStream>(reader_->Platform(), 0, 0, false));
    int matched = 0;
    for (int read = 0; read < kLinearizationSearch; ++read) {
        TvqPDObjectPtr object = parser.GetObject({}, 0, 0);
        if (object->IsEOF()) break;
        const bool next = matched < 2    ? object->IsInteger()
                          : matched == 2 ? object->IsCommandEqual("obj")
                                         : object->IsDictionary();
        if (!next) {
            matched = 0;
            continue;
        }
        if (++matched < 4) continue;
        auto* dictionary = static_cast<TvqPDDictionary*>(object.get());
        if (dictionary->LookupRaw("Linearized")) {
            object.release();
            linearization_.reset(dictionary);
        }
        break;
    }
    return linearization_.get();
}

std::string TvqPDBaseDoc::CreationDateText() {
    TvqPDDictionary* info = InfoDictionary();
    const TvqPDBaseObject* date = info ? info->Lookup("CreationDate") : nullptr;
    const auto* text = As<TvqPDString>(date);
    return text ? text->Text() : std::string();
}

void TvqPDBaseDoc::Write(PlatformStreamPtr stream) {
    try {
        StartWriteThrough(std::move(stream), false);
        FinishWriteThrough();
    } catch (...) {
        // A write that failed may be tried again.
        writer_.reset();
        throw;
    }
}

void TvqPDBaseDoc::StartWriteThrough(PlatformStreamPtr stream) {
    StartWriteThrough(std::move(stream), true);
}

void TvqPDBaseDoc::StartWriteThrough(PlatformStreamPtr stream, bool keepNumbers) {
    if (writtenOut_ || writer_) throw ExMisuse("The document was already written");
    writer_ = std::make_unique<TvqPDWriter>(*this);
    writer_->Start(std::move(stream), keepNumbers);
}

void TvqPDBaseDoc::WriteThrough(TvqPDBaseObject& object) {
    if (!writer_) throw ExMisuse("The document is not being written");
    writer_->WriteObject(object);
}

void TvqPDBaseDoc::FinishWriteThrough() {
    if (!writer_) throw ExMisuse("The document is not being written");
    writer_->Finish();
    writer_.reset();
    // Every object the save wrote goes; the slots named some of them.
    writtenOut_ = true;
    catalog_ = {};
    encrypt_ = {};
    info_ = {};
    table_.reset();
}
