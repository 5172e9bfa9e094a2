// Filter streams of the image codecs (CCITT fax, DCT, JBIG2, JPX). Image data
// is carried over unchanged when documents are split and merged, so these
// streams do not decode: reads deliver their source bytes, still encoded, and
// the stream kind tells the writer what the bytes are.
#pragma once

#include "Stream.h"

// Delivers the source bytes unchanged.
class TvqImageCodecDecode final : public TvqDecode {
public:
    using TvqDecode::TvqDecode;

    int PeekByte() override { return source_.PeekByte(); }
    int ReadByte() override { return source_.ReadByte(); }
    int ReadBytes(uint8_t* buffer, int count) override { return source_.ReadBytes(buffer, count); }
    void Reset() override { source_.Rewind(); }
};

// Base of the four image codec streams; they differ only in their kind.
class TvqImageCodecStream : public TvqFilterStream {
public:
    // The filter manager's constructor: the stream reads source and owns it.
    explicit TvqImageCodecStream(TvqStreamRef source);
};

class TvqCCITTStream final : public TvqImageCodecStream {
public:
    using TvqImageCodecStream::TvqImageCodecStream;
    TvqStreamKind StreamKind() override { return skCCITTFax; }
};

class TvqDCTStream final : public TvqImageCodecStream {
public:
    using TvqImageCodecStream::TvqImageCodecStream;
    TvqStreamKind StreamKind() override { return skDCT; }
};

class TvqJBIG2Stream final : public TvqImageCodecStream {
public:
    using TvqImageCodecStream::TvqImageCodecStream;
    TvqStreamKind StreamKind() override { return skJBIG2; }
};

class TvqJPXStream final : public TvqImageCodecStream {
public:
    using TvqImageCodecStream::TvqImageCodecStream;
    TvqStreamKind StreamKind() override { return skJPX; }
};
