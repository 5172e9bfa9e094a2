// The component's state: loading, closing, writing and re-serialising.
#include "CustomPDFDocument.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "Leafwright.h"
#include "PDDocument.h"
#include "ShellOpen.h"
#include "TemporaryFile.h"

namespace fs = std::filesystem;

// A file being written: the name it is to take, the file it leads to and the
// hidden file written until then.
struct TvqCustomPDFDocument::Target {
    std::string name;
    fs::path path;
    TemporaryFile file;
    std::shared_ptr<PlatformFileStream> output;

    Target(std::string targetName, fs::path targetPath)
        : name(std::move(targetName)), path(std::move(targetPath)), file(path),
          output(file.Stream()) {}

    // Runs a write into the file: the writer only knows that the stream took
    // less than it gave, the stream knows why.
    template <class Write> void Run(Write write) {
        try {
            write();
        } catch (const ELeafwright&) {
            if (output->WriteError() != 0) throw Failed();
            throw;
        }
    }
    EFileWriteError Failed() const {
        return EFileWriteError(name,
                               std::error_code(output->WriteError(), std::generic_category()));
    }
};

TvqCustomPDFDocument::TvqCustomPDFDocument(TvqPDFBaseComponent*) {}

TvqCustomPDFDocument::~TvqCustomPDFDocument() {
    // The model goes before the held sources whose data its copied pages use.
    model_.reset();
}

TvqPDDocument& TvqCustomPDFDocument::Model() {
    if (!model_) model_ = std::make_unique<TvqPDDocument>();
    return *model_;
}

std::string TvqCustomPDFDocument::HeaderVersion() const {
    if (!isLoaded_ || !model_) return {};
    return std::to_string(model_->HeaderMajorVersion()) + "." +
           std::to_string(model_->HeaderVersion());
}

bool TvqCustomPDFDocument::IsOwner() const {
    return isLoaded_ && model_ && model_->IsOwner();
}

void TvqCustomPDFDocument::SetFileName(const std::string& name) {
    if (name.empty())
        fileName_.clear();
    else
        OpenFile(name, "");
}

void TvqCustomPDFDocument::Status(const std::string& text) {
    if (OnStatusMessage) OnStatusMessage(*this, text);
}

void TvqCustomPDFDocument::Progress(TvqOperation operation, int32_t current, int32_t total) {
    if (OnOperationProgress) OnOperationProgress(*this, operation, current, total);
}

bool TvqCustomPDFDocument::OpenFile(const std::string& name, const std::string& password) {
    std::error_code error;
    const fs::file_type type = fs::status(PathOfText(name), error).type();
    if (type == fs::file_type::not_found) throw EFileNotFound(name);
    // A FIFO, a device, a folder or a loop of links is there, but no file.
    if (type != fs::file_type::regular)
        throw EPlatformStream("Cannot open " + name + ": " +
                                  (error ? error.message() : "not a regular file"),
                              error.value());
    CloseDocument();
    // Held until CloseDocument; while it is held, nobody may write the file.
    PlatformStreamPtr file = PlatformFileStream::OpenRead(PathOfText(name));
    if (!Load(std::move(file), password)) return false;
    fileName_ = workFileName_ = name;
    return true;
}

bool TvqCustomPDFDocument::OpenStream(PlatformStream& stream, const std::string& password) {
    // The model reads from a copy of the whole stream, so the caller keeps
    // its stream (and its position).
    auto copy = std::make_shared<PlatformMemoryStream>();
    const int64_t position = stream.Position();
    stream.Seek(0, SeekOrigin::soBeginning);
    char buffer[65536];
    for (int64_t n; (n = stream.Read(buffer, sizeof buffer)) > 0;)
        copy->Bytes().append(buffer, static_cast<size_t>(n));
    stream.Seek(position, SeekOrigin::soBeginning);
    CloseDocument();
    return Load(std::move(copy), password);
}

bool TvqCustomPDFDocument::Load(PlatformStreamPtr stream, std::string password) {
    source_ = std::move(stream);
    try {
        for (;;) {
            TvqPDDocument& model = Model();
            if (OnBeginRead) OnBeginRead(*this);
            try {
                model.OpenFrom(source_, password);
                break;
            } catch (const ExPasswordRequired&) {
                // Without a handler nobody can give a password: the error
                // says that one is required.
                if (!OnPassword) throw;
            }
            // Tries counts the requests made before this one in this load.
            OnPassword(*this, password, continue_, passwordTries_);
            ++passwordTries_;
            if (!continue_) {
                CloseDocument();
                return false;
            }
        }
    } catch (...) {
        // A half-opened document is never presented as loaded.
        CloseDocument();
        throw;
    }

    password_ = std::move(password);
    isEncrypted_ = model_->IsEncrypted();
    Encryption.Enabled = isEncrypted_;
    // An encrypted document is written again at no less than its own
    // strength: an AES file is not re-encrypted with 40-bit RC4.
    if (const TvqEncryptionSettings* read = model_->BaseDoc()->ReadSettings())
        Encryption.Level =
            std::max(Encryption.Level, static_cast<vqCrypt::TvqPDFEncryptionLevel>(read->Level));
    Encryption.UserPermissions = TvqUserPermissions::FromBits(
        Encryption.UserPermissions.Bits() | model_->Permissions().Requested().Bits());
    isLoaded_ = true;
    fileSize_ = source_->Size();
    CheckLoadedDocument();
    if (OnEndRead) OnEndRead(*this);
    return true;
}

void TvqCustomPDFDocument::CheckLoadedDocument() {
    for (const std::string& warning : model_->BaseDoc()->Warnings())
        Warn(warning);
    // What later reads of the file find (a stream's data that its /Length
    // does not fit, read when the page is written) is told as it is found.
    model_->BaseDoc()->SetWarningHandler([this](const std::string& warning) { Warn(warning); });
    if (model_->Repaired()) {
        repaired_ = true;
        Warn("File repaired: its cross-reference data was damaged and has been rebuilt");
    }
    const int64_t claimed = model_->Catalog()->PageTree()->ClaimedPageCount();
    const int32_t found = PageCount();
    if (found == 0)
        Warn("No pages found");
    else if (found < claimed)
        Warn("Page tree claims " + std::to_string(claimed) + " pages, " + std::to_string(found) +
             " found");
}

void TvqCustomPDFDocument::Warn(const std::string& text) {
    warnings_.push_back(text);
    if (OnWarning) OnWarning(*this, text);
}

void TvqCustomPDFDocument::CloseDocument() {
    if (model_) model_ = std::make_unique<TvqPDDocument>();
    heldSources_.clear();
    writing_.reset();
    source_.reset();
    isLoaded_ = false;
    isEncrypted_ = false;
    fileName_.clear();
    workFileName_.clear();
    fileSize_ = 0;
    saveTarget_.clear();
    password_.clear();
    passwordTries_ = 0;
    continue_ = true;
    repaired_ = false;
    warnings_.clear();
}

TvqPDPermissions TvqCustomPDFDocument::SecurityRequest() const {
    TvqPDPermissions request;
    request.SetFlags(Encryption.UserPermissions);
    request.OwnerPassword = Encryption.OwnerPassword;
    request.UserPassword = Encryption.UserPassword;
    request.Level = static_cast<uint8_t>(Encryption.Level);
    request.Enabled = Encryption.Enabled;
    return request;
}

void TvqCustomPDFDocument::Save(PlatformStreamPtr stream, bool incremental) {
    if (!model_) return;
    // ShowSetupDialog: this library has no settings dialog, so every write
    // goes ahead as if the dialog had been confirmed.
    Status("Saving File " + saveTarget_);
    if (Encryption.Enabled || OnPassword) {
        model_->ApplySecuritySettings(SecurityRequest(), password_);
    }
    TvqPDSaveFlags flags{};
    flags[0] = incremental ? 1 : 0;
    flags[1] = incremental ? 0 : 1;
    model_->WriteTo(std::move(stream), flags);
    // The model is written away; the sources its pages were copied from are
    // no longer needed.
    isLoaded_ = false;
    heldSources_.clear();
    Status("Save Complete");
}

std::unique_ptr<TvqCustomPDFDocument::Target>
TvqCustomPDFDocument::OpenTarget(const std::string& name) {
    std::error_code error;
    // A link is replaced by a new file where it leads, not by a file of its own.
    const fs::path path = PathOfText(name);
    const fs::path target = fs::is_symlink(path, error) ? fs::weakly_canonical(path, error) : path;
    // A file a loaded document is read from lazily must not be replaced.
    if (PlatformFileStream::IsHeldForReading(target))
        throw EFileOpenError(name, std::make_error_code(std::errc::device_or_resource_busy));
    if (fs::is_directory(target, error))
        throw EFileOpenError(name, std::make_error_code(std::errc::is_a_directory));
    try {
        return std::make_unique<Target>(name, target);
    } catch (const EPlatformStream& refused) {
        throw EFileOpenError(name, refused.Cause());
    }
}

void TvqCustomPDFDocument::PlaceTarget(Target& target) {
    // The writer's last bytes may have gone out as it was let go, where a
    // failure cannot raise.
    if (target.output->WriteError() != 0) throw target.Failed();
    // Closed, so the file is complete on disk before it replaces the target;
    // the target keeps its permissions.
    target.output.reset();
    target.file.Close();
    std::error_code error;
    const fs::file_status old = fs::status(target.path, error);
    if (fs::exists(old)) fs::permissions(target.file.Path(), old.permissions(), error);
    try {
        target.file.Replace(target.path);
    } catch (const EPlatformStream& refused) {
        throw EFileWriteError(target.name, refused.Cause());
    }
    if (OpenAfterSave) ShellOpenFile(target.name);
}

void TvqCustomPDFDocument::WriteToFile(const std::string& name, bool incremental, bool reload) {
    const std::unique_ptr<Target> target = OpenTarget(name);
    saveTarget_ = name;
    target->Run([&] { Save(target->output, incremental); });
    PlaceTarget(*target);
    if (reload) {
        CloseDocument();
        OpenFile(name, "");
    }
}

void TvqCustomPDFDocument::StartWriting(const std::string& name) {
    std::unique_ptr<Target> target = OpenTarget(name);
    // What was asked of the output's protection holds: the new document has
    // none of its own.
    const TvqPDFEncryptionSettings requested = Encryption;
    LoadEmptyDocument();
    Encryption = requested;
    saveTarget_ = name;
    Status("Saving File " + name);
    if (Encryption.Enabled) model_->ApplySecuritySettings(SecurityRequest(), password_);
    target->Run([&] { model_->StartWriteThrough(target->output); });
    writing_ = std::move(target);
}

void TvqCustomPDFDocument::WritePages() {
    if (!writing_) throw ExMisuse("No file is being written");
    writing_->Run([&] { model_->WritePagesThrough(); });
}

void TvqCustomPDFDocument::ForgetCopiesOf(TvqCustomPDFDocument& source) {
    if (model_ && source.model_ && source.model_->BaseDoc())
        model_->ForgetImportsOf(*source.model_->BaseDoc());
}

void TvqCustomPDFDocument::FinishWriting() {
    if (!writing_) throw ExMisuse("No file is being written");
    writing_->Run([&] { model_->FinishWriteThrough(); });
    isLoaded_ = false;
    heldSources_.clear();
    const std::unique_ptr<Target> target = std::move(writing_);
    PlaceTarget(*target);
    Status("Save Complete");
}

void TvqCustomPDFDocument::WriteToStream(PlatformStream& stream, bool incremental) {
    // The model writes through a shared handle that owns nothing: the caller
    // keeps its stream.
    Save(PlatformStreamPtr(PlatformStreamPtr(), &stream), incremental);
}

void TvqCustomPDFDocument::Reserialize() {
    if (!isLoaded_) return;
    auto copy = std::make_shared<PlatformMemoryStream>();
    // The copy opens with the user password it is written with: that of
    // Encryption when the write encrypts as requested there, else the
    // document's own.
    std::string password = Encryption.Enabled ? Encryption.UserPassword : password_;
    WriteToStream(*copy, false);
    CloseDocument();
    copy->Seek(0, SeekOrigin::soBeginning);
    Load(std::move(copy), std::move(password));
}
