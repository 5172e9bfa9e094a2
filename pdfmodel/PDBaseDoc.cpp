#include "PDBaseDoc.h"

#include <algorithm>

#include "CryptStream.h"
#include "Leafwright.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDBoolean.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDString.h"
#include "PDWriter.h"
#include "PDXRef.h"

namespace {

constexpr const char* kNewInfoProducer = "Marvessa Leafwright v 4.0";

bool IsName(TvqPDBaseObject* value, std::string_view name) {
    return value && value->IsNameEqual(name);
}

// A string as the settings record and FileID carry it: "<" digits ">" for a
// hex string; a literal string as its bytes, or wrapped in parentheses.
std::string StoredText(TvqPDBaseObject* value, bool wrapLiteral) {
    const auto* text = As<TvqPDString>(value);
    if (!text) return {};
    if (text->IsHex()) return "<" + text->RawText() + ">";
    return wrapLiteral ? "(" + text->RawText() + ")" : text->RawText();
}

std::string BytesOf(TvqPDBaseObject* value) {
    const auto* text = As<TvqPDString>(value);
    return text ? text->Bytes() : std::string();
}

// The method of the standard crypt filter (/CF /StdCF /CFM), or nullptr.
TvqPDBaseObject* CryptFilterMethod(TvqPDDictionary& encrypt) {
    TvqPDDictionary* filters = encrypt.LookupAs<TvqPDDictionary>("CF");
    TvqPDDictionary* standard = filters ? filters->LookupAs<TvqPDDictionary>("StdCF") : nullptr;
    return standard ? standard->Lookup("CFM") : nullptr;
}

// Everything the settings record cannot describe, or describes in a way the
// standard security handler would decrypt wrongly, is refused: other handlers,
// versions and revisions beyond AES-256 (/V 5 with /R 5 or 6), and crypt
// filters other than RC4 (/V2), AES-128 (/AESV2) and AES-256 (/AESV3). /StmF
// and /StrF each name the standard filter or /Identity. The key length is
// always one the handler takes (KeyLengthsToTry).
bool IsSupported(TvqPDDictionary& encrypt, int32_t v, int32_t r, TvqCryptAlgorithm algorithm) {
    if (!IsName(encrypt.Lookup("Filter"), "Standard")) return false;
    if (v == 5) return (r == 5 || r == 6) && algorithm == cryptAES256;
    if ((v != 1 && v != 2 && v != 4) || r < 2 || r > 4) return false;
    if (v != 4) return true;
    auto usable = [&](const char* key) {
        TvqPDBaseObject* name = encrypt.Lookup(key);
        return IsName(name, "StdCF") || IsName(name, "Identity");
    };
    TvqPDBaseObject* method = CryptFilterMethod(encrypt);
    return (IsName(method, "V2") || (algorithm == cryptAES && IsName(method, "AESV2"))) &&
           usable("StmF") && usable("StrF");
}

// The RC4 or AES-128 key lengths in bits to try the password with, in turn.
// /V 1 means 40 bits and AES-128 128 bits, whatever /Length says; otherwise a
// /Length of 40 to 128 bits in whole bytes is the length. Without such a
// /Length (missing, misspelt, no integer, out of range) the length is not
// known: the standard's default is 40 bits, yet most files of revision 3 or
// later use 128, so both are tried, and the one whose password check succeeds
// is the file's. Revision 2 keys are 40 bits only. Two tries at most, so a
// wrong password costs no more than twice the check.
std::vector<int32_t> KeyLengthsToTry(TvqPDBaseObject* length, int32_t v, int32_t r,
                                     TvqCryptAlgorithm algorithm) {
    if (v == 1) return {40};
    if (algorithm == cryptAES) return {128};
    const auto* stated = As<TvqPDInteger>(length);
    const int32_t bits = stated ? stated->Value() : 0;
    if (bits >= 40 && bits <= 128 && bits % 8 == 0) return {bits};
    if (r < 3) return {40};
    return v == 4 ? std::vector<int32_t>{128, 40} : std::vector<int32_t>{40, 128};
}

// Sets the level and key length of a record read from a file for an RC4 or
// AES-128 key of that many bits.
void SetKeyLength(TvqEncryptionSettings& settings, int32_t bits) {
    settings.KeyBytes = 0;
    if (bits == 40) {
        settings.Level = elRC4_40Bit;
        return;
    }
    settings.Level = settings.Algorithm == cryptAES ? elAES_128Bit : elRC4_128Bit;
    if (bits != 128) settings.KeyBytes = bits / 8;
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
        if (readSettings_->Level != elAES_256Bit) SetKeyLength(*readSettings_, bits);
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
    TvqPDDictionary& encrypt = *encrypt_;
    auto settings = std::make_unique<TvqEncryptionSettings>();
    settings->FileIDText = FileID().first;
    settings->OwnerPassword = StoredText(encrypt.Lookup("O"), true);
    settings->UserPassword = StoredText(encrypt.Lookup("U"), true);
    settings->EncryptMetadata = true;
    if (TvqPDBaseObject* metadata = encrypt.Lookup("EncryptMetadata"))
        if (const auto* flag = metadata->As<TvqPDBoolean>())
            settings->EncryptMetadata = flag->Value();

    const auto* v = encrypt.LookupAs<TvqPDInteger>("V");
    const auto* r = encrypt.LookupAs<TvqPDInteger>("R");
    const int32_t version = v ? v->Value() : 0;
    const int32_t revision = r ? r->Value() : 0;
    TvqPDBaseObject* method = CryptFilterMethod(encrypt);
    const TvqCryptAlgorithm algorithm = version == 5 && IsName(method, "AESV3") ? cryptAES256
                                        : version == 4 && revision == 4 && IsName(method, "AESV2")
                                            ? cryptAES
                                            : cryptRC4;
    settings->Algorithm = algorithm;
    if (const auto* p = encrypt.LookupAs<TvqPDInteger>("P")) settings->PermissionBits = p->Value();
    if (algorithm == cryptAES256) {
        settings->Level = elAES_256Bit;
        settings->Aes256 = {BytesOf(encrypt.Lookup("O")), BytesOf(encrypt.Lookup("U")),
                            BytesOf(encrypt.Lookup("OE")), BytesOf(encrypt.Lookup("UE")),
                            BytesOf(encrypt.Lookup("Perms"))};
        keyLengths_ = {256};
    } else {
        keyLengths_ = KeyLengthsToTry(encrypt.Lookup("Length"), version, revision, algorithm);
        SetKeyLength(*settings, keyLengths_.front());
    }
    settings->Revision = revision;
    settings->PlainStreams = IsName(encrypt.Lookup("StmF"), "Identity");
    settings->PlainStrings = IsName(encrypt.Lookup("StrF"), "Identity");
    if (!IsSupported(encrypt, version, revision, algorithm)) throw ExUnsupportedEncryption();
    readSettings_ = std::move(settings);
    return true;
}

std::pair<std::string, std::string> TvqPDBaseDoc::FileID() {
    TvqPDBaseObject* id = trailer_->Lookup("ID");
    const auto* array = As<TvqPDArray>(id);
    if (!array) return {};
    return {StoredText(array->Item(0), false), StoredText(array->Item(1), false)};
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
    if (!root) throw ExBadRootObj();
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
    if (!hasPageTree(root) && !pagesLost) throw ExNoPageTreeObj();
    catalogChecked_ = true;
    return root;
}

TvqPDDictionary* TvqPDBaseDoc::OwnObject(const char* key, TvqPDDictionary& direct) {
    const int32_t number = NewObjectNumber();
    TvqPDObjectPtr object = direct.Clone();
    object->SetObjectNumber(number);
    object->SetGeneration(0);
    auto* dict = object->As<TvqPDDictionary>();
    AddObject(std::move(object));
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
