// A PDF document in memory. Opening is cheap and lazy: only the header, the
// cross-reference data, the trailer, the encryption dictionary, the catalog
// and the information dictionary are read; every other object is read the
// first time it is needed. The core (TvqPDBaseDoc) deals with the file, the
// catalog wrapper with the pages.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "PDBaseDoc.h"
#include "PDCatalog.h"
#include "PDDocInfo.h"
#include "PDImportMap.h"
#include "PDOptionalContent.h"
#include "PDPageLinks.h"
#include "PDPermissions.h"
#include "PlatformStream.h"

class TvqPDDocument final : public TvqObject {
public:
    TvqPDDocument();
    ~TvqPDDocument() override;

    // Opens the document held in the stream, trying the password when it is
    // encrypted; a refused password raises ExPasswordRequired. The stream
    // stays the caller's and must stay valid and unchanged for the life of
    // the document, which reads objects from it on demand. After a failed
    // open the partly opened core stays installed and OpenFrom may be called
    // again (with another password).
    void OpenFrom(PlatformStreamPtr stream, const std::string& password = {});
    // Makes the document a new one without pages, of version 1.4, read from
    // no file.
    void OpenEmpty();

    TvqPDBaseDoc* BaseDoc() const { return baseDoc_.get(); }
    TvqPDCatalog* Catalog() const { return catalog_.get(); }
    // The information-dictionary wrapper, made on first use (OpenFrom makes
    // it); nullptr before the document was opened.
    TvqPDDocInfo* DocInfo();

    // The minor version of the file header, 0 to 7; 0 in a new document and
    // when the header has no readable one.
    uint8_t HeaderVersion() const { return headerVersion_; }
    // 2 for a "%PDF-2." header, else 1.
    uint8_t HeaderMajorVersion() const { return headerMajorVersion_; }
    // The password ApplySecuritySettings was given.
    const std::string& Password() const { return password_; }
    TvqPDPermissions Permissions() const { return permissions_; }
    bool IsEncrypted() const { return isEncrypted_; }
    // The file was damaged and was read, in part, from a scan of its objects.
    bool Repaired() const { return baseDoc_ && baseDoc_->Repaired(); }
    bool IsOwner() const { return baseDoc_ && baseDoc_->IsOwner(); }

    int32_t LastObjectNumber() const { return baseDoc_ ? baseDoc_->LastObjectNumber() : 0; }
    void SetLastObjectNumber(int32_t number);

    // The page operations of the catalog's page tree; without an opened
    // document there are no pages.
    int32_t PageCount();
    TvqPDPage* PageAt(int32_t n);
    TvqPDPage* PageByDictionary(const TvqPDBaseObject* object);
    // See TvqPDPageTree::PageObjectNumber and VisitPage.
    int32_t PageObjectNumber(int32_t n);
    void VisitPage(int32_t n, const std::function<void(TvqPDPage&)>& use);
    void DeletePage(int32_t n);

    // --- page import (PDPageImport.cpp) ---
    // Copies count pages of source, from its page first, to the end.
    void AppendPageFrom(TvqPDDocument& source, int32_t first, int32_t count, int option);
    // Copies count pages of source, from its page first, so that the first
    // copy becomes page position + 1 (source may be this document). A source
    // form that asks viewers for new appearances passes the request on to a
    // document without a form. option has no effect.
    void InsertPagesFrom(int32_t position, TvqPDDocument& source, int32_t first, int32_t count,
                         int option);
    // Appends a copy of page n (1 <= n <= the pages found) to the end of
    // each of the other documents, reading the page once; each target takes
    // the form's appearance request as InsertPagesFrom does.
    void CopyPageToEach(int32_t n, const std::vector<TvqPDDocument*>& targets);
    // What the imports made of the objects of the sources they took pages
    // from, the links of the copied pages and the layers they use.
    TvqPDImportMap& Imports() { return imports_; }
    TvqPDPageLinks& Links() { return links_; }
    TvqPDOptionalContent& OptionalContent() { return optionalContent_; }
    // The content streams made into page forms (see TvqPDPageForm), by
    // object number, with what each form was made with, as text.
    std::map<int32_t, std::string>& PageForms() { return pageForms_; }
    // No more pages come from source: what the copies from it made is
    // forgotten (later copies are made whole again), and its links that
    // wait for pages not copied go without their destinations.
    void ForgetImportsOf(const TvqPDBaseDoc& source);

    // --- saving (PDDocumentSave.cpp) ---
    // Takes the password and, when the request is enabled, new write
    // settings: its passwords, level (0 RC4 40-bit, 1 RC4 128-bit, 2 AES
    // 128-bit; another byte keeps the settings' default and the Permissions
    // level) and the permissions its eight flags map to. The last enabled
    // request wins; without one an encrypted file keeps its own settings.
    void ApplySecuritySettings(const TvqPDPermissions& request, std::string password);
    // Writes the whole document to the stream with the save flags (byte 0:
    // incremental update, byte 1: full rewrite with header). Afterwards the
    // document holds no objects and is only destroyed; without an opened
    // document nothing happens.
    void WriteTo(PlatformStreamPtr stream, const TvqPDSaveFlags& flags);

    // --- writing page by page (PDDocumentSave.cpp) ---
    // A document that gets its pages by import can be written as they come,
    // so that neither the copies nor the sources they came from stay in
    // memory: StartWriteThrough writes the header; WritePagesThrough writes
    // the pages appended since, with every object they reach that is not
    // written yet, and lets go of those objects (the sources of the pages
    // may then be closed); FinishWriteThrough writes the rest (outline,
    // page tree, catalog, information) and the cross-reference section, as
    // WriteTo does. Pages already written must stay where they are.
    void StartWriteThrough(PlatformStreamPtr stream);
    void WritePagesThrough();
    void FinishWriteThrough();

private:
    void ReadHeaderVersion(const PlatformStreamPtr& stream);
    // Hands the write settings to the core and sets the header and flags.
    void PrepareSave(const TvqPDSaveFlags& flags);
    // Runs the core's write; the wrappers go with the objects it releases.
    void WriteOut(const std::function<void()>& write);
    // Passes a source form's request for new appearances on to a document
    // without a form.
    void TakeAppearanceRequest(TvqPDDocument& source);
    // Before the catalog is written: links still waiting for their pages go
    // without them, and the copied layers are declared.
    void SettleImports();
    // Declares in the catalog the extension level that AES-256 belongs to.
    void MarkAes256Extension();
    TvqPDPageTree* PageTree() const { return catalog_ ? catalog_->PageTree() : nullptr; }

    // Declared first, destroyed last: the wrappers below point into it.
    std::unique_ptr<TvqPDBaseDoc> baseDoc_;
    std::unique_ptr<TvqPDCatalog> catalog_;
    std::unique_ptr<TvqPDDocInfo> docInfo_;
    uint8_t headerVersion_ = 0;
    uint8_t headerMajorVersion_ = 1;
    std::string password_;
    TvqPDPermissions permissions_;
    bool isEncrypted_ = false;
    // Made by an enabled security request; handed to the core by WriteTo.
    std::unique_ptr<TvqEncryptionSettings> writeSettings_;
    TvqPDImportMap imports_;
    TvqPDPageLinks links_;
    TvqPDOptionalContent optionalContent_;
    std::map<int32_t, std::string> pageForms_;
    // A write page by page: the pages written so far, their dictionaries'
    // numbers, and the number from which written objects are let go.
    int32_t pagesWritten_ = 0;
    std::unordered_set<int32_t> writtenPages_;
    int32_t releaseFrom_ = 0;
};
