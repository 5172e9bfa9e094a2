// The save pipeline of a document: the security request and the write.
#include "Leafwright.h"
#include "PDDocument.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDPageTree.h"

#include <algorithm>
#include <functional>

void TvqPDDocument::ApplySecuritySettings(const TvqPDPermissions& request, std::string password) {
    password_ = std::move(password);
    if (!request.Enabled) return;
    auto settings = std::make_unique<TvqEncryptionSettings>();
    settings->Enabled = true;
    settings->OwnerPassword = request.OwnerPassword;
    settings->UserPassword = request.UserPassword;
    if (request.Level <= elAES_256Bit) {
        settings->Level = static_cast<TvqPDFEncryptionLevel>(request.Level);
        permissions_.Level = request.Level;
    }
    settings->Algorithm = settings->Level == elAES_256Bit   ? cryptAES256
                          : settings->Level == elAES_128Bit ? cryptAES
                                                            : cryptRC4;
    settings->UserPermissions = request.Requested();
    writeSettings_ = std::move(settings);
}

void TvqPDDocument::PrepareSave(const TvqPDSaveFlags& flags) {
    baseDoc_->SetWriteEncryption(std::move(writeSettings_));
    // Names are written with "#" escapes, which files before PDF 1.2 do not
    // know: such a file's names would read differently under its own header.
    uint8_t version = std::max<uint8_t>(headerVersion_, 2);
    if (const TvqEncryptionSettings* output = baseDoc_->WriteSettings();
        output && (baseDoc_->IsEncrypted() || output->Enabled) && output->Level == elAES_256Bit) {
        // AES-256 came with PDF 1.7 as an extension; readers look for both.
        version = std::max<uint8_t>(version, 7);
        MarkAes256Extension();
    }
    baseDoc_->SetSaveOptions("%PDF-1." + std::to_string(version) + "\r\n", flags);
}

void TvqPDDocument::WriteTo(PlatformStreamPtr stream, const TvqPDSaveFlags& flags) {
    if (!baseDoc_) return;
    PrepareSave(flags);
    if (catalog_) {
        // A full rewrite lists the pages before the tree is flushed, so that
        // the file is always written with a flat tree: a loop or a wrong
        // /Count of the source is not carried over, even when no page was
        // touched. An update changes only what the model changed.
        if (flags[0] == 0)
            if (TvqPDPageTree* tree = catalog_->PageTree()) tree->ListedPageCount();
        SettleImports();
        catalog_->Flush();
    }
    WriteOut([&] { baseDoc_->Write(std::move(stream)); });
}

void TvqPDDocument::SettleImports() {
    links_.ForgetAll(*baseDoc_);
    if (TvqPDDictionary* catalog = catalog_ ? catalog_->Dict() : nullptr)
        optionalContent_.WriteInto(*catalog);
}

void TvqPDDocument::WriteOut(const std::function<void()>& write) {
    imports_.Clear();
    links_.Clear();
    optionalContent_.Clear();
    // The wrappers point at objects the write releases.
    struct Release {
        TvqPDDocument& document;
        ~Release() {
            document.docInfo_.reset();
            document.catalog_.reset();
        }
    } release{*this};
    write();
}

void TvqPDDocument::StartWriteThrough(PlatformStreamPtr stream) {
    TvqPDPageTree* tree = PageTree();
    if (!tree) throw ExMisuse("The document has no pages to write");
    PrepareSave(TvqPDSaveFlags{0, 1});
    tree->ListedPageCount();
    // The pages name the root as /Parent: it is written last, with every
    // page in /Kids, and held back meanwhile.
    tree->FlushRoot();
    tree->Dict()->SetWritten(true);
    baseDoc_->StartWriteThrough(std::move(stream));
    pagesWritten_ = 0;
    writtenPages_.clear();
    releaseFrom_ = baseDoc_->LastObjectNumber() + 1;
}

void TvqPDDocument::WritePagesThrough() {
    // Links that waited for their pages and no longer do.
    for (const int32_t number : links_.TakeSettled())
        if (TvqPDBaseObject* holder = baseDoc_->ObjectByNumber(number))
            baseDoc_->WriteThrough(*holder);
    for (const int32_t count = PageCount(); pagesWritten_ < count; ++pagesWritten_) {
        TvqPDPage* page = PageAt(pagesWritten_ + 1);
        if (!page || !page->Dict()) continue;
        page->Flush();
        baseDoc_->WriteThrough(*page->Dict());
        writtenPages_.insert(page->Dict()->ObjectNumber());
        PageTree()->SettlePage(pagesWritten_ + 1);
    }
    // The page dictionaries stay, empty, as the pages' handles (outline
    // destinations name them); everything else written goes.
    baseDoc_->ReleaseWritten(releaseFrom_, [&](int32_t number) {
        return writtenPages_.count(number) != 0 || links_.IsHeld(number);
    });
    releaseFrom_ = baseDoc_->LastObjectNumber() + 1;
}

void TvqPDDocument::FinishWriteThrough() {
    links_.ForgetAll(*baseDoc_);
    WritePagesThrough();
    if (TvqPDDictionary* catalog = catalog_ ? catalog_->Dict() : nullptr)
        optionalContent_.WriteInto(*catalog);
    TvqPDPageTree* tree = PageTree();
    tree->Dict()->SetWritten(false);
    tree->FlushRoot();
    writtenPages_.clear();
    WriteOut([&] { baseDoc_->FinishWriteThrough(); });
}

void TvqPDDocument::MarkAes256Extension() {
    TvqPDDictionary* catalog = baseDoc_->RootDictionary();
    TvqPDBaseObject* value = catalog->Lookup("Extensions");
    auto* extensions = As<TvqPDDictionary>(value);
    if (!extensions) {
        catalog->SetEntry("Extensions", std::make_unique<TvqPDDictionary>(baseDoc_.get()));
        extensions = catalog->Lookup("Extensions")->As<TvqPDDictionary>();
    }
    TvqPDBaseObject* adobe = extensions->Lookup("ADBE");
    auto* adobeDict = As<TvqPDDictionary>(adobe);
    TvqPDBaseObject* level = adobeDict ? adobeDict->Lookup("ExtensionLevel") : nullptr;
    const auto* levelNumber = As<TvqPDInteger>(level);
    if (levelNumber && levelNumber->Value() >= 8) return;
    auto entry = std::make_unique<TvqPDDictionary>(baseDoc_.get());
    entry->AddEntry("BaseVersion", std::make_unique<TvqPDName>("1.7"));
    entry->AddEntry("ExtensionLevel", std::make_unique<TvqPDInteger>(8));
    extensions->SetEntry("ADBE", std::move(entry));
}
