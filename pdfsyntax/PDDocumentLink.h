// What the object, parsing, cross-reference and serialisation layers need of
// the document they work for: references resolved through it, and, for an
// encrypted file, the decryption of strings and stream data keyed by the
// object they belong to; for a save, the settings its output is encrypted
// with. The document model implements it; the lower layers only hold a
// pointer, so they never depend on the model.
#pragma once

#include <string>
#include <string_view>

#include "EncryptionSettings.h"
#include "PDObjectResolver.h"
#include "Stream.h"

class TvqPDDocumentLink : public TvqPDObjectResolver {
public:
    // True when the opened file is encrypted.
    virtual bool IsEncrypted() = 0;
    // A stream that yields the decrypted bytes of an object's stream data.
    virtual TvqStreamRef DecryptStream(TvqStreamRef data, int number, int generation) = 0;
    // The decrypted bytes of a string of an object.
    virtual std::string DecryptString(std::string_view bytes, int number, int generation) = 0;
    // Something found wrong with the file and let pass (a repaired stream
    // length, a misplaced startxref); the same text is told once.
    virtual void Warn(const std::string& /*text*/) {}
    // The file's cross-reference data was damaged and rebuilt: what is read
    // from it may be damaged too.
    virtual bool Repaired() const { return false; }

    // --- saving ---
    // The settings a save encrypts with: those that decrypt the opened file,
    // or the ones a security request handed over; nullptr when there are
    // none. A save encrypts when the file IsEncrypted or these are Enabled.
    virtual const TvqEncryptionSettings* WriteSettings() const = 0;
    // The text of the information dictionary's /CreationDate (empty when there
    // is none): every encryption of one save derives its keys from it.
    virtual std::string CreationDateText() = 0;
};
