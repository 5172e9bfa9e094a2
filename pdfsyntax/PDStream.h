// A PDF stream: a dictionary and a byte stream that yields the decoded data
// (the filter pipeline behind it is built when the stream is parsed).
//
// Sharing: the data is held through TvqStreamRef, one share per stream object.
// The dictionary is held by std::shared_ptr because a Clone refers to the same
// dictionary object as its source; it is freed with the last stream that holds
// it. CopyFrom takes a share of the source's innermost data (its still-encoded
// bytes) and copies its dictionary into a new one, so the two streams can be
// freed in either order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Leafwright.h"
#include "PDBaseObject.h"
#include "Stream.h"

class TvqPDDictionary;
class TvqPDObjectResolver;
struct TvqEncryptionSettings;

class TvqPDStream final : public TvqPDBaseObject {
public:
    // An empty stream: no data, an empty dictionary on the document.
    explicit TvqPDStream(TvqPDObjectResolver* document);
    TvqPDStream(TvqStreamRef data, std::shared_ptr<TvqPDDictionary> dictionary);
    TvqPDStream(TvqStreamRef data, std::shared_ptr<TvqPDDictionary> dictionary, int32_t number,
                int32_t generation);

    static bool Matches(const TvqPDBaseObject& object) { return object.IsStream(); }
    bool IsStream() const override { return true; }
    TvqPDObjectKind Kind() const override { return okStream; }

    TvqPDDictionary* Dictionary() const { return dictionary_.get(); }
    // Replaces the dictionary; the old one is freed unless a clone still
    // holds it.
    void SetDictionary(std::shared_ptr<TvqPDDictionary> dictionary);
    TvqStream* Data() const { return data_.get(); }
    // The document: the dictionary's, else the one given when created empty.
    TvqPDObjectResolver* Document() const;

    // Resets the data; any failure (or missing data) raises ExInvalidStream.
    void Rewind();
    // The next byte of the data, -1 at its end or without data.
    int ReadByte() { return data_ ? data_->ReadByte() : -1; }
    // Writes to the data; without data they raise ExInvalidStream. The
    // stream is Modified and its data changed from then on.
    int WriteString(std::string_view bytes);
    int WriteBytes(const uint8_t* buffer, int count);
    // Whether the data was written to: a save then encodes it anew, where
    // unchanged encoded data is carried over as stored (a changed dictionary,
    // which makes the stream Modified, does not change the data).
    bool DataChanged() const { return dataChanged_; }
    // Marks the data as changed by the program.
    void SetDataChanged() { dataChanged_ = true; }
    // Whether the data may be damaged: it comes from a file that had to be
    // repaired, or its /Length did not fit. Only such data is decoded before
    // a save to find whether it ends early; a sound file's data is carried
    // as stored without that cost.
    bool Doubtful() const { return doubtful_; }
    void SetDoubtful(bool doubtful) { doubtful_ = doubtful; }

    // --- writing ---
    // The data as the file stores it, decrypted: the stream below every
    // filter of Data (a crypt stream, or the window over the file); Data
    // itself when there is no filter; nullptr without data.
    TvqStream* StoredData() const;
    // Every byte StoredData yields from its start; expected, when known, is
    // how many there should be, and they are then read in one block.
    std::string StoredBytes(size_t expected = 0) const;
    // The stored encoded bytes, decrypted, for a save that carries them over
    // unchanged under their own /Filter and /DecodeParms; /Length becomes
    // their count. Nothing when the stream has no /Filter, or when the stored
    // window does not hold exactly length bytes (the data is then encoded
    // anew).
    std::optional<std::string> CarriedBytes(std::optional<int64_t> length);
    // Whether reading Data undoes every filter /Filter names: each filter
    // stream of the chain is one this system decodes (Flate, LZW, ASCIIHex,
    // ASCII85, RunLength), and there is one when /Filter is present. Image
    // codecs and unknown filters are carried over undecoded.
    bool DecodesFilters() const;
    // Whether a decoder of Data finds that the data ends early, where every
    // reader stops too (TvqDataDamage's ddEndsEarly), and none finds it
    // corrupt: the data is decoded (and dropped) to its end, or as far as
    // `most` bytes, past which it is not judged. Only the filters this
    // system decodes are judged, and only when it decodes every filter of
    // the stream.
    bool EndsEarlyWithin(int64_t most);
    // The data as a save writes it, before encryption; sets /Length (and,
    // where the data is encoded anew, /Filter /FlateDecode without
    // /DecodeParms):
    // - /Length absent or not above 0: no data (a /Length that is not an
    //   integer becomes 0);
    // - filters this system does not decode: the stored bytes, under their
    //   own /Filter and /DecodeParms;
    // - /Type /Metadata: the decoded bytes, without /Filter and /DecodeParms,
    //   so that the XML stays readable;
    // - otherwise the decoded bytes compressed with Flate (level 1).
    std::string EncodeForWrite();
    // The encoded bytes encrypted with the stream's own number and generation
    // under the settings and the /CreationDate text of the save; /Length
    // becomes their count (with AES it includes the vector and the padding).
    std::string EncryptForWrite(std::string_view encoded, const TvqEncryptionSettings& settings,
                                std::string_view creationDate);

    // The decoded bytes from the start of the data; ExStreamTooLarge, naming
    // the object, when they pass DecodeLimit (a decompression bomb, or data
    // the decoder had to cut short).
    std::string DecodedBytes();
    // The largest decoded size DecodedBytes accepts, for every stream of the
    // process; vqLimits::kDefaultMaxStreamBytes unless a LimitScope lives.
    static int64_t DecodeLimit();
    // Sets the decode limit for as long as it lives; the limit before comes
    // back after (a test's smaller bound, say, never outlives the test).
    class LimitScope {
    public:
        explicit LimitScope(int64_t bytes);
        ~LimitScope();
        LimitScope(const LimitScope&) = delete;
        LimitScope& operator=(const LimitScope&) = delete;

    private:
        int64_t before_;
    };
    // The decoded size that is accepted in fact: DecodeLimit, or less where
    // the decoders themselves end.
    static int64_t DecodedSizeLimit() { return Limit(); }

    // Same number and generation, one more share of the data, the same
    // dictionary object.
    TvqPDObjectPtr Clone() const override;
    void CopyFrom(const TvqPDBaseObject& source) override;

private:
    TvqStream& CheckedData() const;
    // The decoded size DecodedBytes and EncodeForWrite accept.
    static int64_t Limit();
    // The error for data past Limit, naming this stream's object.
    ExStreamTooLarge TooLarge() const;
    // Sets /Length to a direct integer of the size unless it already is one.
    void SetLength(size_t size);

    TvqStreamRef data_;
    std::shared_ptr<TvqPDDictionary> dictionary_;
    TvqPDObjectResolver* document_ = nullptr;
    bool dataChanged_ = false;
    bool doubtful_ = false;
};
