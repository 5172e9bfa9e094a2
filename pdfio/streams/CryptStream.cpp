/*
 * Both constructors end in Build, which sets a decryptor for reads and an encryptor for writes
 * over one source, with the same object numbers and settings. A string's bytes are first copied
 * into a memory stream of their own, so strings and stream data take the same path.
 */
#include "CryptStream.h"

#include <memory>

TvqCryptStream::TvqCryptStream(TvqStreamRef source, int generation, int objectNumber,
                               const TvqEncryptionSettings& settings, std::string_view text)
    : TvqFilterStream(std::move(source)) {
    Build(generation, objectNumber, settings, text);
}

TvqCryptStream::TvqCryptStream(std::string_view bytes, int generation, int objectNumber,
                               const TvqEncryptionSettings& settings, std::string_view text)
    : TvqFilterStream(MakeStream<TvqMemoryStream>(
          std::make_shared<PlatformMemoryStream>(std::string(bytes)), 0, 0, false)) {
    Build(generation, objectNumber, settings, text);
}

void TvqCryptStream::Build(int generation, int objectNumber, const TvqEncryptionSettings& settings,
                           std::string_view text) {
    auto decrypt = std::make_unique<TvqDecrypt>(*Source(), generation, objectNumber, settings);
    auto encrypt =
        std::make_unique<TvqEncrypt>(Source().get(), generation, objectNumber, settings, text);
    // Taken before the move, which leaves decrypt null; the filter stream keeps the object alive
    // for the password calls.
    decrypt_ = decrypt.get();
    SetCoders(std::move(decrypt), std::move(encrypt));
}
