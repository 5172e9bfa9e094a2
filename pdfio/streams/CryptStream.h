// The crypt stream: decrypts one object's string or stream data while it is
// read, and encrypts data for a save, with the standard security handler.
//
// Opening a document: wrap an empty crypt stream (no bytes, object 0) around
// the record read from /Encrypt and call Configure(record, password) once.
// When it accepts, store FileKey() in the read record: the file key is cached
// deliberately, so that each per-object crypt stream made with that record
// decrypts at once instead of running the whole password check again for
// every string and stream (the results are identical).
#pragma once

#include <string>
#include <string_view>

#include "Decrypt.h"
#include "Encrypt.h"
#include "EncryptionSettings.h"
#include "Stream.h"

class TvqCryptStream final : public TvqFilterStream {
public:
    // Over a stream object's data.
    TvqCryptStream(TvqStreamRef source, int generation, int objectNumber,
                   const TvqEncryptionSettings& settings, std::string_view text = {});
    // Over a string's bytes.
    TvqCryptStream(std::string_view bytes, int generation, int objectNumber,
                   const TvqEncryptionSettings& settings, std::string_view text = {});

    TvqStreamKind StreamKind() override { return skCrypt; }

    using TvqFilterStream::Configure;
    // The password check; fills the record for a later save (TvqDecrypt).
    bool Configure(TvqEncryptionSettings& settings, std::string_view password) {
        return decrypt_->Configure(settings, password);
    }
    const std::string& FileKey() const { return decrypt_->FileKey(); }
    bool IsOwner() const { return decrypt_->IsOwner(); }
    bool PermsMismatch() const { return decrypt_->PermsMismatch(); }

private:
    void Build(int generation, int objectNumber, const TvqEncryptionSettings& settings,
               std::string_view text);

    TvqDecrypt* decrypt_ = nullptr; // owned by the filter stream
};
