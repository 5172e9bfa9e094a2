// A minimal document for tests: resolves references through a cross-reference
// table, caching each object as the real document does, and decrypts
// nothing. Objects can also be placed in it by hand, and a save can be told
// to encrypt.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "PDDocumentLink.h"
#include "PDReader.h"
#include "PDXRef.h"

class FakeDocument final : public TvqPDDocumentLink {
public:
    // A document without a file: it holds only what Add puts in.
    FakeDocument() = default;
    // Opens the bytes as a PDF file; Loaded() tells what LoadFrom said.
    explicit FakeDocument(const std::string& bytes);
    explicit FakeDocument(PlatformStreamPtr platform);

    TvqPDBaseObject* ObjectByNumber(int number) override;
    // Whether the object of that number, once loaded, was written.
    bool IsWritten(int number) override;
    bool IsEncrypted() override { return encrypted_; }
    TvqStreamRef DecryptStream(TvqStreamRef data, int, int) override { return data; }
    std::string DecryptString(std::string_view bytes, int, int) override {
        return std::string(bytes);
    }
    const TvqEncryptionSettings* WriteSettings() const override {
        return writeSettings_ ? &*writeSettings_ : nullptr;
    }
    std::string CreationDateText() override { return creationDate_; }

    // Stores an indirect object under its ObjectNumber; returns it.
    TvqPDBaseObject* Add(TvqPDObjectPtr object);
    // What a save reads of the document's security.
    void SetEncrypted(bool encrypted) { encrypted_ = encrypted; }
    void SetWriteSettings(std::optional<TvqEncryptionSettings> settings) {
        writeSettings_ = std::move(settings);
    }
    void SetCreationDate(std::string text) { creationDate_ = std::move(text); }

    TvqPDReader& Reader() { return reader_; }
    TvqPDXRef& XRef() { return *reader_.XRef(); }
    bool Loaded() const { return loaded_; }

private:
    TvqPDReader reader_{this};
    bool loaded_ = false;
    std::map<int, TvqPDObjectPtr> objects_;
    bool encrypted_ = false;
    std::optional<TvqEncryptionSettings> writeSettings_;
    std::string creationDate_;
};
