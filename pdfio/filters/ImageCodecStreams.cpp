#include "ImageCodecStreams.h"

// Nothing encodes with an image codec here: the encoder is the base one,
// which writes nothing.
TvqImageCodecStream::TvqImageCodecStream(TvqStreamRef source) : TvqFilterStream(std::move(source)) {
    SetCoders(std::make_unique<TvqImageCodecDecode>(*Source()), std::make_unique<TvqEncodeBase>());
}
