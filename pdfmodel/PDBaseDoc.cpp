#include "PDBaseDoc.h"

#include <algorithm>

#include "CryptStream.h"
#include "Leafwright.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDEncryptDictionary.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDString.h"
#include "PDWriter.h"
#include "PDXRef.h"

namespace {

constexpr const char* kNewInfoProducer = "Marvessa Leafwright v 4.0";

// A part of the file identifier as FileID carries it: "<" digits ">" for a
// hex string, a literal string as its bytes.
std::string StoredText(TvqPDBaseObject* value) {
    const auto* text = As<TvqPDString>(value);
    if (!text) return {};
    return text->IsHex() ? "<" + text->RawText() + ">" : text->RawText();
}

} // namespace

TvqPDBaseDoc::TvqPDBaseDoc() : trailer_(std::make_unique<TvqPDDictionary>(this)) {
    static uint64_t cores = 0;
    serial_ = ++cores;
}

TvqPDBaseDoc::~TvqPDBaseDoc() = default;

TvqPDCollection& TvqPDBaseDoc::Table() {
    if (!table_) table_ = std::make_unique<TvqPDCollection>(this);
    return *table_;
}

void TvqPDBaseDoc::OpenEmpty() {
    auto catalog = std::make_unique<TvqPDDictionary>(this, 1, 0);
    catalog->AddEntry("Type", std::make_unique<TvqPDName>("Catalog"));
    catalog->AddEntry("Pages", std::make_unique<TvqPDIndirectRef>(2, 0));
    auto pages = std::make_unique<TvqPDDictionary>(this, 2, 0);
    pages->AddEntry("Type", std::make_unique<TvqPDName>("Pages"));
    pages->AddEntry("Kids", std::make_unique<TvqPDArray>(this));
    pages->AddEntry("Count", std::make_unique<TvqPDInteger>(0));
    AddObject(std::move(catalog));
    AddObject(std::move(pages));
    lastNumber_ = 2;
    trailer_->SetEntry("Size", std::make_unique<TvqPDInteger>(3));
    trailer_->SetEntry("Root", std::make_unique<TvqPDIndirectRef>(1, 0));
}

void TvqPDBaseDoc::Open(PlatformStreamPtr stream, std::string_view password) {
    struct Opening {
        bool& flag;
        explicit Opening(bool& f) : flag(f) { flag = true; }
        ~Opening() { flag = false; }
    } opening(opening_);

    reader_ = std::make_unique<TvqPDReader>(this);
    reader_->LoadFrom(std::move(stream));
    // Without a trailer the catalog is not found (ExBadRootObj).
    if (auto trailer = reader_->Trailer()) trailer_ = std::move(trailer);

    if (const TvqPDBaseObject* named = trailer_->LookupRaw("Encrypt"); named && !named->IsNull()) {
        // An encryption dictionary the file lost leaves its strings and
        // streams undecipherable: nothing true can be read or written.
        TvqPDBaseObject* value = trailer_->Lookup("Encrypt");
        auto* dict = As<TvqPDDictionary>(value);
        if (!dict)
            throw ExUnsupportedEncryption(value ? "Unsupported encryption"
                                                : "Encrypted PDF: the encryption dictionary "
                                                  "cannot be read");
        encrypt_ = dict;
    }
    isEncrypted_ = ReadEncryptionSettings();
    if (!isEncrypted_) return;

    // A key length the file leaves open is the one its password check
    // accepts.
    TvqShareRef<TvqCryptStream> accepted;
    for (const int32_t bits : keyLengths_) {
        if (readSettings_->Level != elAES_256Bit)
            TvqPDEncryptDictionary::SetKeyLength(*readSettings_, bits);
        auto check = MakeStream<TvqCryptStream>(std::string_view(), 0, 0, *readSettings_);
        writeSettings_ = std::make_unique<TvqEncryptionSettings>();
        writeSettings_->Algorithm = readSettings_->Algorithm;
        writeSettings_->Level = readSettings_->Level;
        if (check->Configure(*writeSettings_, password)) {
            accepted = std::move(check);
            break;
        }
    }
    if (!accepted) {
        writeSettings_.reset();
        throw ExInvalidPassword();
    }
    TvqCryptStream* check = accepted.get();
    isOwner_ = check->IsOwner();
    if (check->PermsMismatch()) Warn("Encrypted PDF: /Perms does not match the permissions in /P");
    // The file key is derived once here; every string and stream of the file
    // is decrypted with it.
    readSettings_->FileKey = check->FileKey();
}

bool TvqPDBaseDoc::ReadEncryptionSettings() {
    if (!encrypt_) return false;
    TvqPDEncryptDictionary::Reading reading =
        TvqPDEncryptDictionary::Read(*encrypt_, FileID().first);
    readSettings_ = std::move(reading.settings);
    keyLengths_ = std::move(reading.keyLengths);
    return true;
}

std::pair<std::string, std::string> TvqPDBaseDoc::FileID() {
    TvqPDBaseObject* id = trailer_->Lookup("ID");
    const auto* array = As<TvqPDArray>(id);
    if (!array) return {};
    return {StoredText(array->Item(0)), StoredText(array->Item(1))};
}

TvqPDDictionary* TvqPDBaseDoc::RootDictionary() {
    if (catalogChecked_) return catalog_;
    auto hasPageTree = [](TvqPDDictionary* catalog) {
        return catalog && catalog->LookupAs<TvqPDDictionary>("Pages");
    };
    TvqPDDictionary* root = trailer_->LookupAs<TvqPDDictionary>("Root");
    const bool damaged = !hasPageTree(root) && RepairFile();
    if (damaged) {
        // The trailer's catalog, or its page tree, sits elsewhere than the
        // cross-reference data says; failing that, the file's last catalog
        // with a page tree stands in for it.
        root = trailer_->LookupAs<TvqPDDictionary>("Root");
        if (!hasPageTree(root)) {
            const int32_t found = reader_->XRef()->FoundCatalog();
            if (found >= 0) {
                trailer_->SetEntry("Root", std::make_unique<TvqPDIndirectRef>(found, 0));
                root = trailer_->LookupAs<TvqPDDictionary>("Root");
            }
        }
    }
    // A file without any catalog still has its pages when a page tree is
    // found among its objects: a new catalog names it.
    const int32_t tree = hasPageTree(root) ? -1 : FindPageTree();
    if (!root && tree >= 0) {
        auto catalog = std::make_unique<TvqPDDictionary>(this);
        catalog->AddEntry("Type", std::make_unique<TvqPDName>("Catalog"));
        trailer_->SetEntry("Root", std::move(catalog));
        root = trailer_->LookupAs<TvqPDDictionary>("Root");
        Warn("No catalog found: a new one is made over the page tree (object " +
             std::to_string(tree) + ")");
    }
    if (!root) {
        // The report names the object the trailer calls the catalog.
        const TvqPDBaseObject* named = trailer_->LookupRaw("Root");
        throw Located(ExBadRootObj(), named && named->IsReference() ? named->ObjectNumber() : -1,
                      -1);
    }
    if (tree >= 0 && !hasPageTree(root))
        root->SetEntry("Pages", std::make_unique<TvqPDIndirectRef>(tree, 0));
    // A catalog held in the trailer itself becomes an object of its own: a
    // written file names its catalog by reference.
    if (!root->IsIndirect()) root = OwnObject("Root", *root);
    catalog_ = root;
    // A damaged file whose catalog names a page tree object the file no
    // longer holds opens without pages (and says so), as other readers open
    // it; a /Pages that is no reference at all still names no page tree.
    const TvqPDBaseObject* pages = root->LookupRaw("Pages");
    const bool pagesLost = damaged && pages && pages->As<TvqPDIndirectRef>();
    if (!hasPageTree(root) && !pagesLost)
        throw Located(ExNoPageTreeObj(), root->ObjectNumber(), -1);
    catalogChecked_ = true;
    return root;
}

TvqPDDictionary* TvqPDBaseDoc::OwnObject(const char* key, TvqPDDictionary& direct) {
    TvqPDObjectPtr object = direct.Clone();
    auto* dict = object->As<TvqPDDictionary>();
    const int32_t number = AddNewObject(std::move(object));
    trailer_->SetEntry(key, std::make_unique<TvqPDIndirectRef>(number, 0));
    return dict;
}

int32_t TvqPDBaseDoc::FindPageTree() {
    // The root of a page tree is a node whose /Parent names no node. Every
    // object is looked at once; those not kept are let go again.
    const int32_t last = std::min(LastObjectNumber(), vqLimits::kMaxObjectNumber);
    for (int32_t number = 1; number <= last; ++number) {
        const bool wasLoaded = IsLoaded(number);
        TvqPDDictionary* node = As<TvqPDDictionary>(ObjectByNumber(number));
        if (node && node->IsDictionaryOfType("Pages") && node->Lookup("Kids")) {
            TvqPDDictionary* parent = node->LookupAs<TvqPDDictionary>("Parent");
            if (!parent || !parent->IsDictionaryOfType("Pages")) return number;
        }
        if (!wasLoaded) Unload(number);
    }
    return -1;
}

void TvqPDBaseDoc::Warn(const std::string& text) {
    if (std::find(warnings_.begin(), warnings_.end(), text) != warnings_.end()) return;
    warnings_.push_back(text);
    if (warningHandler_) warningHandler_(text);
}

bool TvqPDBaseDoc::RepairFile() {
    if (!reader_ || !reader_->XRef() || !reader_->XRef()->Repair()) return false;
    // Numbers the table could not deliver may be in the file after all.
    missing_.clear();
    return true;
}

bool TvqPDBaseDoc::Repaired() const {
    return reader_ && reader_->XRef() && reader_->XRef()->Repaired();
}

TvqPDDictionary* TvqPDBaseDoc::InfoDictionary() {
    if (info_) return info_;
    if (TvqPDDictionary* info = trailer_->LookupAs<TvqPDDictionary>("Info")) {
        // Held in the trailer itself, it becomes an object of its own, which
        // a written trailer can name.
        if (!info->IsIndirect()) info = OwnObject("Info", *info);
        info_ = info;
        if (TvqPDBaseObject* date = info->Lookup("CreationDate")) {
            const auto* text = date->As<TvqPDString>();
            if (text && text->IsHex())
                info->SetEntry("CreationDate", std::make_unique<TvqPDString>(text->Text(), false));
        }
        return info;
    }
    const int32_t number = NewObjectNumber();
    auto info = std::make_unique<TvqPDDictionary>(this, number, 0);
    info->AddEntry("Producer", std::make_unique<TvqPDString>(kNewInfoProducer, false));
    trailer_->SetEntry("Info", std::make_unique<TvqPDIndirectRef>(number, 0));
    info_ = info.get();
    AddObject(std::move(info));
    return info_;
}

TvqPDBaseObject* TvqPDBaseDoc::Loaded(int32_t number) const {
    // The slots name objects of this table (or direct ones of the trailer),
    // so the table alone answers.
    TvqPDBaseObject* stored = table_ ? table_->Get(number) : nullptr;
    return stored && !stored->IsError() ? stored : nullptr;
}

TvqPDBaseObject* TvqPDBaseDoc::ObjectByNumber(int number) {
    if (TvqPDBaseObject* loaded = Loaded(number)) {
        // A shared object handed out beyond a page's use may be held.
        if (!readLog_ && number < static_cast<int32_t>(letGoFor_.size()) &&
            letGoFor_[size_t(number)] > 0)
            letGoFor_[size_t(number)] = kHeld;
        return loaded;
    }
    if (number < 0 || !reader_ || missing_.count(number) || loading_.count(number) ||
        (table_ && table_->IsReleased(number)) || loading_.size() >= vqLimits::kMaxNestedLoads)
        return nullptr;

    struct Loading {
        std::unordered_set<int32_t>& set;
        int32_t number;
        ~Loading() { set.erase(number); }
    } loading{loading_, number};
    loading_.insert(number);
    TvqPDObjectPtr object = reader_->GetObject(number);
    if (!object) {
        // While the cross-reference data is still being read, an object may
        // be missing only for now.
        if (!opening_) missing_.insert(number);
        return nullptr;
    }
    TvqPDBaseObject* loaded = object.get();
    Table().Put(std::move(object));
    if (readLog_) readLog_->push_back(number);
    return loaded;
}

void TvqPDBaseDoc::Unload(int32_t number) {
    const TvqPDBaseObject* object = Loaded(number);
    // The slots and what is being loaded stay; so does what was changed,
    // which the file no longer tells.
    if (!object || object->Modified() || object->Written() || !loading_.empty() ||
        object == catalog_ || object == encrypt_ || object == info_)
        return;
    table_->Forget(number);
}

void TvqPDBaseDoc::LetGoOfReads(const ReadLog& log, int32_t reader) {
    if (!table_) return;
    for (const int32_t number : log.Numbers()) {
        if (number >= static_cast<int32_t>(letGoFor_.size()))
            letGoFor_.resize(static_cast<size_t>(table_->Size()));
        int32_t& before = letGoFor_[static_cast<size_t>(number)];
        if (before == kHeld) continue;
        if (before != 0 && before != reader + 1) {
            shared_.push_back(number);
            continue;
        }
        before = reader + 1;
        Unload(number);
    }
    if (++letGoCalls_ < kLetGoRounds) return;
    letGoCalls_ = 0;
    for (const int32_t number : shared_)
        if (letGoFor_[size_t(number)] != kHeld) Unload(number);
    shared_.clear();
}

bool TvqPDBaseDoc::IsWritten(int number) {
    const TvqPDBaseObject* loaded = Loaded(number);
    return loaded ? loaded->Written() : table_ && table_->IsReleased(number);
}

void TvqPDBaseDoc::ReleaseWritten(int32_t from, const std::function<bool(int32_t)>& kept) {
    if (!table_) return;
    for (int32_t number = std::max(from, 0); number < table_->Size(); ++number) {
        const TvqPDBaseObject* object = table_->Get(number);
        if (object && object->Written() && !kept(number)) table_->Release(number);
    }
}

TvqStreamRef TvqPDBaseDoc::DecryptStream(TvqStreamRef data, int number, int generation) {
    if (!readSettings_ || readSettings_->PlainStreams) return data;
    return MakeStream<TvqCryptStream>(std::move(data), generation, number, *readSettings_);
}

std::string TvqPDBaseDoc::DecryptString(std::string_view bytes, int number, int generation) {
    if (!readSettings_ || readSettings_->PlainStrings) return std::string(bytes);
    auto crypt = MakeStream<TvqCryptStream>(bytes, generation, number, *readSettings_);
    std::string text;
    uint8_t buffer[4096];
    for (int n; (n = crypt->ReadBytes(buffer, sizeof buffer)) > 0;)
        text.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    return text;
}

void TvqPDBaseDoc::AddObject(TvqPDObjectPtr object) {
    if (!object) throw ExMisuse("A null object was given");
    Table().Put(std::move(object));
}

int32_t TvqPDBaseDoc::AddNewObject(TvqPDObjectPtr object) {
    if (!object) throw ExMisuse("A null object was given");
    const int32_t number = NewObjectNumber();
    object->SetObjectNumber(number);
    object->SetGeneration(0);
    AddObject(std::move(object));
    return number;
}

int32_t TvqPDBaseDoc::LastObjectNumber() const {
    return reader_ && reader_->XRef() ? reader_->XRef()->HighestNumber() : lastNumber_;
}

void TvqPDBaseDoc::SetLastObjectNumber(int32_t number) {
    if (reader_ && reader_->XRef())
        reader_->XRef()->SetHighestNumber(number);
    else
        lastNumber_ = number;
}

int32_t TvqPDBaseDoc::NewObjectNumber() {
    // Above every number of the file and of the table, so a new object never
    // takes the place of a loaded one.
    const int32_t inTable = table_ ? table_->Size() - 1 : 0;
    const int32_t number = std::max(LastObjectNumber(), inTable) + 1;
    SetLastObjectNumber(number);
    return number;
}

TvqUserPermissions TvqPDBaseDoc::EffectivePermissions(TvqUserPermissions requested) {
    if (!readSettings_) return requested;
    TvqUserPermissions result = readSettings_->UserPermissions;
    const auto bits = static_cast<uint32_t>(readSettings_->PermissionBits);
    auto add = [&](TvqUserPermissionsType member, uint32_t bit) {
        if ((bits & bit) || requested.Has(member)) result.Include(member);
    };
    add(AllowPrint, 4);
    add(AllowModify, 8);
    add(AllowCopy, 16);
    add(AllowAnnotation, 32);
    if (readSettings_->Level == elRC4_128Bit || readSettings_->Level == elAES_256Bit) {
        add(AllowFormFill, 256);
        add(AllowAccessibility, 512);
        add(AllowDocAssembly, 1024);
        add(AllowHighResPrint, 2048);
    }
    readSettings_->UserPermissions = result;
    return result;
}
