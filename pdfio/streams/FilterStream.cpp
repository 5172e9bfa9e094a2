/*
 * Stores a filter stream's coders and sends string and whole-stream encoding to the encoder,
 * giving 0 when there is none. Raw block writes throw instead, as they have no encoded form here.
 */
#include "Leafwright.h"
#include "Stream.h"

void TvqFilterStream::SetCoders(std::unique_ptr<TvqDecodeBase> decoder,
                                std::unique_ptr<TvqEncodeBase> encoder) {
    decoder_ = std::move(decoder);
    encoder_ = std::move(encoder);
}

int TvqFilterStream::WriteBytes(const uint8_t*, int) {
    throw ExNotSupported();
}

int TvqFilterStream::WriteString(std::string_view bytes) {
    return encoder_ ? encoder_->EncodeString(bytes) : 0;
}

int TvqFilterStream::EncodeTo(TvqStream& target, int count) {
    return encoder_ ? encoder_->EncodeAll(target, count) : 0;
}

// --- EOF stream ---

TvqEOFStream::TvqEOFStream(TvqStreamRef source) : TvqFilterStream(std::move(source)) {}

int TvqEOFStream::WriteString(std::string_view) {
    throw ExNotSupported();
}
int TvqEOFStream::EncodeTo(TvqStream&, int) {
    throw ExNotSupported();
}
// This stream sets no coders, so the base version would call through a null decoder_.
int TvqEOFStream::ReadRawByte() {
    throw ExNotSupported();
}
bool TvqEOFStream::Configure(const TvqEncryptionSettings*, std::string_view) {
    throw ExNotSupported();
}
