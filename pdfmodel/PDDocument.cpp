#include "PDDocument.h"

#include "Leafwright.h"

TvqPDDocument::TvqPDDocument() = default;

TvqPDDocument::~TvqPDDocument() = default;

void TvqPDDocument::OpenFrom(PlatformStreamPtr stream, const std::string& password) {
    docInfo_.reset();
    catalog_.reset();
    links_.Clear();
    optionalContent_.Clear();
    pageForms_.clear();
    baseDoc_ = std::make_unique<TvqPDBaseDoc>();
    try {
        baseDoc_->Open(stream, password);
    } catch (const ExInvalidPassword&) {
        throw ExPasswordRequired();
    }
    isEncrypted_ = baseDoc_->IsEncrypted();
    if (isEncrypted_) {
        // The request for the next save becomes what the file grants.
        TvqPDPermissions granted;
        granted.SetFlags(baseDoc_->EffectivePermissions(permissions_.Requested()));
        granted.Level = elRC4_40Bit;
        permissions_ = granted;
    }
    catalog_ = std::make_unique<TvqPDCatalog>(baseDoc_->RootDictionary(), this);
    DocInfo();
    ReadHeaderVersion(stream);
}

void TvqPDDocument::OpenEmpty() {
    docInfo_.reset();
    catalog_.reset();
    links_.Clear();
    optionalContent_.Clear();
    pageForms_.clear();
    baseDoc_ = std::make_unique<TvqPDBaseDoc>();
    baseDoc_->OpenEmpty();
    isEncrypted_ = false;
    catalog_ = std::make_unique<TvqPDCatalog>(baseDoc_->RootDictionary(), this);
    DocInfo();
    headerMajorVersion_ = 1;
    headerVersion_ = 4;
}

void TvqPDDocument::ForgetImportsOf(const TvqPDBaseDoc& source) {
    imports_.Forget(source);
    optionalContent_.Forget(source.Serial());
    if (baseDoc_) links_.Forget(source.Serial(), *baseDoc_);
}

TvqPDDocInfo* TvqPDDocument::DocInfo() {
    if (!docInfo_ && baseDoc_) docInfo_ = std::make_unique<TvqPDDocInfo>(*this);
    return docInfo_.get();
}

void TvqPDDocument::ReadHeaderVersion(const PlatformStreamPtr& stream) {
    // The first word of the file, up to a blank or a delimiter.
    auto bytes = MakeStream<TvqFileStream>(stream, 0, 0, false);
    std::string word;
    for (int b; (b = bytes->ReadByte()) >= 0;) {
        // The explicit length 12 keeps the leading zero byte in the set; without it the view would
        // end there, empty.
        if (b < 0x60 && std::string_view("\0\t\n\r ()/<>[]", 12).find(char(b)) != std::string::npos)
            break;
        word.push_back(char(b));
    }
    size_t at = word.find("%PDF-1.");
    if (at == std::string::npos) {
        // PDF 2.0 keeps the minor version 0 of the model.
        if (word.find("%PDF-2.") != std::string::npos) headerMajorVersion_ = 2;
        return;
    }
    // The byte right after "%PDF-1." in the file.
    bytes->Seek(static_cast<int64_t>(at) + 7, SeekOrigin::soBeginning);
    const int digit = bytes->ReadByte();
    // The end of the stream or another character leaves headerVersion_ as it was.
    if (digit >= '0' && digit <= '7') headerVersion_ = static_cast<uint8_t>(digit - '0');
}

void TvqPDDocument::SetLastObjectNumber(int32_t number) {
    if (baseDoc_) baseDoc_->SetLastObjectNumber(number);
}

int32_t TvqPDDocument::PageCount() {
    TvqPDPageTree* tree = PageTree();
    return tree ? tree->PageCount() : 0;
}

TvqPDPage* TvqPDDocument::PageAt(int32_t n) {
    TvqPDPageTree* tree = PageTree();
    return tree ? tree->PageAt(n) : nullptr;
}

TvqPDPage* TvqPDDocument::PageByDictionary(const TvqPDBaseObject* object) {
    TvqPDPageTree* tree = PageTree();
    return tree ? tree->PageByDictionary(object) : nullptr;
}

int32_t TvqPDDocument::PageObjectNumber(int32_t n) {
    TvqPDPageTree* tree = PageTree();
    return tree ? tree->PageObjectNumber(n) : 0;
}

void TvqPDDocument::VisitPage(int32_t n, const std::function<void(TvqPDPage&)>& use) {
    TvqPDPageTree* tree = PageTree();
    if (!tree) throw ExBadPage();
    tree->VisitPage(n, use);
}

void TvqPDDocument::DeletePage(int32_t n) {
    if (TvqPDPageTree* tree = PageTree()) tree->DeletePage(n);
}
