// The core of a document: everything that concerns the file itself. It reads
// the cross-reference data and the trailer, recognises the encryption and
// checks the password, and from then on loads every other object the first
// time somebody asks for its number, keeping it so that later lookups return
// the same object.
//
// Ownership: the object table owns every indirect object loaded from the file
// or made by the model. The catalog, encryption and information slots only
// name objects of the table (or of the trailer) for quick access, and only the
// trailer's /Root, /Encrypt and /Info fill them: a dictionary is never taken
// for the catalog or the encryption dictionary by its look, and filling a slot
// never moves or frees an object.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "EncryptionSettings.h"
#include "PDCollection.h"
#include "PDDictionary.h"
#include "PDDocumentLink.h"
#include "PDReader.h"
#include "PDSaveOptions.h"

class TvqPDWriter;

class TvqPDBaseDoc final : public TvqObject, public TvqPDDocumentLink {
public:
    TvqPDBaseDoc();
    ~TvqPDBaseDoc() override;

    // Reads the cross-reference data and the trailer, then the encryption
    // dictionary; for an encrypted file checks the password (ExInvalidPassword
    // when refused). Encryption this handler does not know raises
    // ExUnsupportedEncryption.
    void Open(PlatformStreamPtr stream, std::string_view password);
    // Makes a document of its own, read from no file: a catalog (object 1)
    // naming a page tree without pages (object 2); new objects are numbered
    // on from 3.
    void OpenEmpty();

    TvqPDDictionary* Trailer() const { return trailer_.get(); }
    // The catalog, always an object of its own (a direct /Root is made
    // one). A file without a usable /Root or /Pages gets the page tree found
    // among its objects (a new catalog when there is none); failing that,
    // ExBadRootObj when there is no catalog, ExNoPageTreeObj when the
    // catalog's /Pages is no dictionary.
    TvqPDDictionary* RootDictionary();
    // Whether the file was damaged and what was read of it came, in part,
    // from a scan of the file instead of its cross-reference data.
    bool Repaired() const override;
    TvqPDDictionary* EncryptDictionary() const { return encrypt_; }
    // The information dictionary; a file without one gets a new one with this
    // program's /Producer, referenced from the trailer.
    TvqPDDictionary* InfoDictionary();
    // The two /ID strings of the trailer as stored: a hex string as "<" digits
    // ">", a literal string as its bytes; empty without /ID.
    std::pair<std::string, std::string> FileID();

    // --- the document link ---
    // The object of the table, else loaded from the file and kept in the
    // table; nullptr when there is none or it cannot be read.
    TvqPDBaseObject* ObjectByNumber(int number) override;
    bool IsWritten(int number) override;
    bool IsEncrypted() override { return isEncrypted_; }
    TvqStreamRef DecryptStream(TvqStreamRef data, int number, int generation) override;
    std::string DecryptString(std::string_view bytes, int number, int generation) override;

    // Lets go of every object numbered from `from` on that was written,
    // except those kept says to keep: a file written page by page refers to them by
    // number from then on.
    void ReleaseWritten(int32_t from, const std::function<bool(int32_t)>& kept);
    // --- letting go of what was read, for documents pages are copied from ---
    // Notes the number of every object read from the file while it lives
    // (a log made inside another takes the reads from the outer one).
    class ReadLog {
    public:
        explicit ReadLog(TvqPDBaseDoc& core)
            : core_(core), outer_(std::exchange(core.readLog_, &numbers_)) {}
        ~ReadLog() { core_.readLog_ = outer_; }
        ReadLog(const ReadLog&) = delete;
        ReadLog& operator=(const ReadLog&) = delete;
        const std::vector<int32_t>& Numbers() const { return numbers_; }

    private:
        TvqPDBaseDoc& core_;
        std::vector<int32_t>* outer_;
        std::vector<int32_t> numbers_;
    };
    // Lets go of the logged objects that nothing changed since, for the use
    // of one page (reader: any number that tells the pages apart); each is
    // read again when next needed. An object let go before for another page
    // is shared by pages and stays, until kLetGoRounds more calls have
    // passed: then the shared objects are let go too, and those still in use
    // are read once more. An object asked for outside a log stays for good
    // (somebody may hold it). The caller holds no pointer to the objects of
    // the log.
    void LetGoOfReads(const ReadLog& log, int32_t reader);
    static constexpr int32_t kLetGoRounds = 64;
    // Lets go of one object read from the file that nothing changed since;
    // the caller holds no pointer to it.
    void Unload(int32_t number);
    // Whether the object is in the table (read, or made).
    bool IsLoaded(int32_t number) const { return Loaded(number) != nullptr; }

    // Registers a new indirect object under its ObjectNumber; nil raises
    // ExMisuse.
    void AddObject(TvqPDObjectPtr object);
    // Registers object, made direct, as a new indirect object under the
    // next free number (generation 0); returns the number. Nil raises
    // ExMisuse.
    int32_t AddNewObject(TvqPDObjectPtr object);
    // The next free object number, which becomes the last one in use.
    int32_t NewObjectNumber();
    // The highest object number in use, kept by the reader's table.
    int32_t LastObjectNumber() const;
    void SetLastObjectNumber(int32_t number);

    TvqPDReader* Reader() const { return reader_.get(); }
    // Tells cores apart over the process's life (an address may be reused
    // by a later core).
    uint64_t Serial() const { return serial_; }
    // Settings read from the file's encryption dictionary (nullptr when not
    // encrypted); they carry the file key once the password was accepted.
    const TvqEncryptionSettings* ReadSettings() const { return readSettings_.get(); }
    // What was noticed and let pass so far (by the open, and by later reads
    // of the file), one text each.
    const std::vector<std::string>& Warnings() const { return warnings_; }
    void Warn(const std::string& text) override;
    // Called with each warning from now on.
    void SetWarningHandler(std::function<void(const std::string&)> handler) {
        warningHandler_ = std::move(handler);
    }
    // Settings that decrypt the file, for a later save.
    const TvqEncryptionSettings* WriteSettings() const override { return writeSettings_.get(); }
    bool IsOwner() const { return isOwner_; }
    // The file's permissions merged with a requested set (stored back into
    // the read settings).
    TvqUserPermissions EffectivePermissions(TvqUserPermissions requested);

    // --- saving (PDBaseDocWrite.cpp) ---
    void SetSaveOptions(std::string header, const TvqPDSaveFlags& flags);
    TvqPDSaveOptions SaveOptions() const { return saveOptions_; }
    // Takes settings (when not nil) as the new WriteSettings.
    void SetWriteEncryption(std::unique_ptr<TvqEncryptionSettings> settings);
    // Sets trailer /ID to two hex strings of the bytes.
    void SetFileID(std::string_view first, std::string_view second);
    // The trailer, without /Prev for a full rewrite.
    TvqPDDictionary* TrailerForWrite();
    // The first indirect dictionary of the file when it has /Linearized,
    // else nullptr (found once).
    TvqPDDictionary* LinearizationDictionary();
    std::string CreationDateText() override;
    // Writes the document with a TvqPDWriter (ExInvalidStream for a nil
    // stream), then releases every loaded object: serialisation renumbered
    // them, so a document is written once and afterwards only destroyed.
    void Write(PlatformStreamPtr stream);
    // Writing in steps, objects under their own numbers (TvqPDWriter's Start,
    // WriteObject and Finish); after the finish the document is written out
    // as after Write.
    void StartWriteThrough(PlatformStreamPtr stream);
    void WriteThrough(TvqPDBaseObject& object);
    void FinishWriteThrough();

private:
    void StartWriteThrough(PlatformStreamPtr stream, bool keepNumbers);
    bool ReadEncryptionSettings();
    // Makes the trailer's direct dictionary under key an object of its own,
    // which the trailer then names; that object.
    TvqPDDictionary* OwnObject(const char* key, TvqPDDictionary& direct);
    // The number of the first object that is the root node of a page tree,
    // -1 when there is none.
    int32_t FindPageTree();
    // Makes the reader look for objects where the file defines them; false
    // when the file holds no object header.
    bool RepairFile();
    // The object already in the table, without loading it.
    TvqPDBaseObject* Loaded(int32_t number) const;
    TvqPDCollection& Table();

    std::unique_ptr<TvqPDReader> reader_;
    std::unique_ptr<TvqPDCollection> table_;
    std::unique_ptr<TvqEncryptionSettings> readSettings_;
    std::unique_ptr<TvqEncryptionSettings> writeSettings_;
    std::vector<std::string> warnings_;
    std::function<void(const std::string&)> warningHandler_;
    bool isOwner_ = false;
    std::unique_ptr<TvqPDDictionary> trailer_;
    // The slots: the catalog, encryption and information dictionaries.
    TvqPDDictionary* catalog_ = nullptr;
    bool catalogChecked_ = false;
    TvqPDDictionary* encrypt_ = nullptr;
    TvqPDDictionary* info_ = nullptr;
    bool isEncrypted_ = false;
    // The key lengths in bits the password is tried with, in turn.
    std::vector<int32_t> keyLengths_;
    // True during Open.
    bool opening_ = false;
    // Numbers being loaded (a load that needs itself finds nothing), and
    // numbers the file cannot deliver (not tried again).
    std::unordered_set<int32_t> loading_;
    std::unordered_set<int32_t> missing_;
    TvqPDSaveOptions saveOptions_;
    std::unique_ptr<TvqPDDictionary> linearization_;
    bool linearizationRead_ = false;
    bool writtenOut_ = false;
    // The highest object number in use, for a document read from no file.
    int32_t lastNumber_ = 0;
    // Where reads are noted, while a ReadLog lives.
    std::vector<int32_t>* readLog_ = nullptr;
    // For each object number, 1 + the reader it was let go for (0: never;
    // kHeld: asked for outside a log, never let go).
    std::vector<int32_t> letGoFor_;
    static constexpr int32_t kHeld = -1;
    // Shared objects kept since the last round, and the calls of this round.
    std::vector<int32_t> shared_;
    int32_t letGoCalls_ = 0;
    // The writer of a write in steps, between its start and its finish.
    std::unique_ptr<TvqPDWriter> writer_;
    uint64_t serial_;
};
