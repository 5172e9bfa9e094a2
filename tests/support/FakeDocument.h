// A minimal document for reading tests: resolves references through a
// cross-reference table, caching each object as the real document does, and
// decrypts nothing.
#pragma once

#include <map>
#include <memory>

#include "PDReader.h"
#include "PDDocumentLink.h"

class FakeDocument final : public TvqPDDocumentLink {
public:
    // Opens the bytes as a PDF file; Loaded() tells what LoadFrom said.
    explicit FakeDocument(const std::string& bytes);
    explicit FakeDocument(PlatformStreamPtr platform);

    TvqPDBaseObject* ObjectByNumber(int number) override;
    bool IsWritten(int) override { return false; }
    bool IsEncrypted() override { return false; }
    TvqStreamRef DecryptStream(TvqStreamRef data, int, int) override { return data; }
    std::string DecryptString(std::string_view bytes, int, int) override {
        return std::string(bytes);
    }

    TvqPDReader& Reader() { return reader_; }
    TvqPDXRef& XRef() { return *reader_.XRef(); }
    bool Loaded() const { return loaded_; }

private:
    TvqPDReader reader_{this};
    bool loaded_ = false;
    std::map<int, TvqPDObjectPtr> objects_;
};
