/*
 * Forwards reads to the source while counting them down, so a bounded window ends after count
 * bytes even if the source has more.
 */
#include "Stream.h"

TvqEmbededStream::TvqEmbededStream(TvqStreamRef source, bool bounded, int64_t count)
    : source_(std::move(source)), remaining_(count), bounded_(bounded) {}

int TvqEmbededStream::PeekByte() {
    if (bounded_ && remaining_ <= 0) return -1;
    return source_->PeekByte();
}

int TvqEmbededStream::ReadByte() {
    if (bounded_ && remaining_ <= 0) return -1;
    --remaining_;
    return source_->ReadByte();
}
