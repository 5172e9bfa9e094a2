// The save pipeline of a document: the security request and the write.
#include "PDDocument.h"
#include "PDPageTree.h"

void TvqPDDocument::ApplySecuritySettings(const TvqPDPermissions& request, std::string password) {
    password_ = std::move(password);
    if (!request.Enabled) return;
    auto settings = std::make_unique<TvqEncryptionSettings>();
    settings->Enabled = true;
    settings->OwnerPassword = request.OwnerPassword;
    settings->UserPassword = request.UserPassword;
    if (request.Level <= elAES_128Bit) {
        settings->Level = static_cast<TvqPDFEncryptionLevel>(request.Level);
        permissions_.Level = request.Level;
    }
    settings->Algorithm = settings->Level == elAES_128Bit ? cryptAES : cryptRC4;
    settings->UserPermissions = request.Requested();
    writeSettings_ = std::move(settings);
}

void TvqPDDocument::WriteTo(PlatformStreamPtr stream, const TvqPDSaveFlags& flags) {
    if (!baseDoc_) return;
    baseDoc_->SetSaveOptions("%PDF-1." + std::to_string(headerVersion_) + "\r\n", flags);
    if (catalog_) {
        // A full rewrite lists the pages before the tree is flushed, so that
        // the file is always written with a flat tree: a loop or a wrong
        // /Count of the source is not carried over, even when no page was
        // touched. An update changes only what the model changed.
        if (flags[0] == 0)
            if (TvqPDPageTree* tree = catalog_->PageTree()) tree->ListedPageCount();
        catalog_->Flush();
    }
    baseDoc_->SetWriteEncryption(std::move(writeSettings_));
    imports_.Clear();
    // The wrappers point at objects the write releases.
    struct Release {
        TvqPDDocument& document;
        ~Release() {
            document.docInfo_.reset();
            document.catalog_.reset();
        }
    } release{*this};
    baseDoc_->Write(std::move(stream));
}
