#include "PDEncryptDictionary.h"

#include <string_view>

#include "Encrypt.h"
#include "Leafwright.h"
#include "PDBoolean.h"
#include "PDDictionary.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDString.h"
#include "StandardSecurity.h"

namespace {

// What each level writes: /V, /R, the standard crypt filter's method (none:
// the dictionary has no crypt filters) and the key's length in bits. A file
// is read as encrypted with AES when its entries are those of an AES row
// (AES-256 also with revision 5, which came before 6).
struct Level {
    TvqPDFEncryptionLevel level;
    TvqCryptAlgorithm algorithm;
    int32_t v;
    int32_t r;
    const char* method;
    int32_t keyBits;
};
constexpr Level kLevels[] = {
    {elRC4_40Bit, cryptRC4, 1, 2, nullptr, 40},
    {elRC4_128Bit, cryptRC4, 2, 3, nullptr, 128},
    {elAES_128Bit, cryptAES, 4, 4, "AESV2", 128},
    {elAES_256Bit, cryptAES256, 5, 6, "AESV3", 256},
};

const Level& RowOf(TvqPDFEncryptionLevel level) {
    for (const Level& row : kLevels)
        if (row.level == level) return row;
    return kLevels[0];
}

bool IsName(TvqPDBaseObject* value, std::string_view name) {
    return value && value->IsNameEqual(name);
}

// A string as the settings record carries it: "<" digits ">" for a hex
// string; a literal string as its bytes wrapped in parentheses.
std::string StoredText(TvqPDBaseObject* value) {
    const auto* text = As<TvqPDString>(value);
    if (!text) return {};
    return text->IsHex() ? "<" + text->RawText() + ">" : "(" + text->RawText() + ")";
}

std::string BytesOf(TvqPDBaseObject* value) {
    const auto* text = As<TvqPDString>(value);
    return text ? text->Bytes() : std::string();
}

std::unique_ptr<TvqPDInteger> Integer(int32_t value) {
    return std::make_unique<TvqPDInteger>(value);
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

// The algorithm a file's /V, /R and crypt filter method ask for: AES when
// they are those of an AES row, else RC4.
TvqCryptAlgorithm AlgorithmOf(int32_t v, int32_t r, TvqPDBaseObject* method) {
    for (const Level& row : kLevels) {
        if (!row.method || v != row.v || !IsName(method, row.method)) continue;
        const bool revision = r == row.r || (row.algorithm == cryptAES256 && r == 5);
        if (revision) return row.algorithm;
    }
    return cryptRC4;
}

} // namespace

TvqPDEncryptDictionary::Reading TvqPDEncryptDictionary::Read(TvqPDDictionary& encrypt,
                                                             const std::string& fileId) {
    Reading reading;
    auto settings = std::make_unique<TvqEncryptionSettings>();
    settings->FileIDText = fileId;
    settings->OwnerPassword = StoredText(encrypt.Lookup("O"));
    settings->UserPassword = StoredText(encrypt.Lookup("U"));
    settings->EncryptMetadata = true;
    if (const auto* flag = encrypt.LookupAs<TvqPDBoolean>("EncryptMetadata"))
        settings->EncryptMetadata = flag->Value();

    const auto* v = encrypt.LookupAs<TvqPDInteger>("V");
    const auto* r = encrypt.LookupAs<TvqPDInteger>("R");
    const int32_t version = v ? v->Value() : 0;
    const int32_t revision = r ? r->Value() : 0;
    const TvqCryptAlgorithm algorithm = AlgorithmOf(version, revision, CryptFilterMethod(encrypt));
    settings->Algorithm = algorithm;
    if (const auto* p = encrypt.LookupAs<TvqPDInteger>("P")) settings->PermissionBits = p->Value();
    if (algorithm == cryptAES256) {
        settings->Level = elAES_256Bit;
        settings->Aes256 = {BytesOf(encrypt.Lookup("O")), BytesOf(encrypt.Lookup("U")),
                            BytesOf(encrypt.Lookup("OE")), BytesOf(encrypt.Lookup("UE")),
                            BytesOf(encrypt.Lookup("Perms"))};
        reading.keyLengths = {RowOf(elAES_256Bit).keyBits};
    } else {
        reading.keyLengths =
            KeyLengthsToTry(encrypt.Lookup("Length"), version, revision, algorithm);
        SetKeyLength(*settings, reading.keyLengths.front());
    }
    settings->Revision = revision;
    settings->PlainStreams = IsName(encrypt.Lookup("StmF"), "Identity");
    settings->PlainStrings = IsName(encrypt.Lookup("StrF"), "Identity");
    if (!IsSupported(encrypt, version, revision, algorithm))
        throw Located(ExUnsupportedEncryption(), encrypt.ObjectNumber(), -1);
    reading.settings = std::move(settings);
    return reading;
}

void TvqPDEncryptDictionary::SetKeyLength(TvqEncryptionSettings& settings, int32_t bits) {
    settings.KeyBytes = 0;
    if (bits == RowOf(elRC4_40Bit).keyBits) {
        settings.Level = elRC4_40Bit;
        return;
    }
    settings.Level = settings.Algorithm == cryptAES ? elAES_128Bit : elRC4_128Bit;
    if (bits != RowOf(settings.Level).keyBits) settings.KeyBytes = bits / 8;
}

void TvqPDEncryptDictionary::Write(TvqPDDictionary& encrypt, bool made,
                                   const TvqEncryptionSettings& settings,
                                   const TvqEncrypt& encryptor) {
    auto put = [&](const char* key, TvqPDObjectPtr value) {
        if (made)
            encrypt.AddEntry(key, std::move(value));
        else
            encrypt.SetEntry(key, std::move(value));
    };
    const Level& row = RowOf(settings.Level);
    const bool aes256 = row.algorithm == cryptAES256;
    // RC4 keys between 40 and 128 bits keep their length (revision 3).
    const size_t keyBytes = settings.KeyBytes > 0 && !aes256
                                ? size_t(settings.KeyBytes)
                                : TvqStandardSecurity::KeyLength(settings.Level);
    put("Filter", std::make_unique<TvqPDName>("Standard"));
    put("U", TvqPDString::CreateHex(encryptor.UserValue()));
    put("O", TvqPDString::CreateHex(encryptor.OwnerValue()));
    put("P", Integer(encryptor.PermissionValue()));
    put("V", Integer(row.v));
    // A file read at revision 5 keeps it.
    put("R", Integer(aes256 && settings.Revision == 5 ? 5 : row.r));
    if (aes256) {
        put("UE", TvqPDString::CreateHex(settings.Aes256.UserKey));
        put("OE", TvqPDString::CreateHex(settings.Aes256.OwnerKey));
        put("Perms", TvqPDString::CreateHex(settings.Aes256.Perms));
    } else if (!made) {
        for (const char* key : {"UE", "OE", "Perms"})
            encrypt.RemoveEntry(key);
    }
    if (row.method) {
        auto standard = std::make_unique<TvqPDDictionary>(encrypt.Document());
        standard->AddEntry("Length", Integer(row.keyBits / 8));
        standard->AddEntry("AuthEvent", std::make_unique<TvqPDName>("DocOpen"));
        standard->AddEntry("CFM", std::make_unique<TvqPDName>(row.method));
        auto filters = std::make_unique<TvqPDDictionary>(encrypt.Document());
        filters->AddEntry("StdCF", std::move(standard));
        put("CF", std::move(filters));
        put("StmF", std::make_unique<TvqPDName>("StdCF"));
        put("StrF", std::make_unique<TvqPDName>("StdCF"));
    } else if (!made) {
        for (const char* key : {"CF", "StmF", "StrF", "EFF"})
            encrypt.RemoveEntry(key);
    }
    if (!made) encrypt.RemoveEntry("EncryptMetadata");
    put("Length", Integer(static_cast<int32_t>(8 * keyBytes)));
}
