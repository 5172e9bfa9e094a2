// Which bytes a stream writes: copied as stored, decoded and compressed
// anew, carried over undecoded, and encrypted.
#include <gtest/gtest.h>

#include "Encrypt.h"
#include "FakeDocument.h"
#include "FixturePdf.h"
#include "ModelDocuments.h"
#include "PDDictionary.h"
#include "PDStream.h"
#include "SerializeTestSupport.h"
#include "ZlibOracle.h"

namespace {

struct Written {
    std::string dictionary;
    std::string data;
};

// Object 1 of the output, split at "stream" and "endstream".
Written Split(const std::string& file) {
    const std::string head = "1 0 obj\r\n";
    const size_t start = file.find(head);
    const size_t stream = file.find("\r\nstream\r\n");
    // Searching from the end passes over the same words inside the data, while the start of the
    // stream is found from the front because the dictionary comes before the data.
    const size_t end = file.rfind("\r\nendstream\r\nendobj\r\n");
    // The whole output goes into the dictionary field, so the comparison in the test fails and
    // shows what was written.
    if (start == std::string::npos || stream == std::string::npos || end == std::string::npos)
        return {"malformed: " + file, ""};
    // The 10 is the length of "stream" with a CR LF on both sides, so data starts at its first
    // byte.
    return {file.substr(start + head.size(), stream - start - head.size()),
            file.substr(stream + 10, end - stream - 10)};
}

// A one-object file: object 1 is the stream with the given dictionary text
// (the body as it stands in the file, /Length included).
std::string StreamFile(const std::string& dictionary, const std::string& data) {
    FixturePdf pdf;
    // The newline before endstream is not part of the data, so a /Length made by WithLength does
    // not count it.
    pdf.Object(1, dictionary + "\nstream\n" + data + "\nendstream");
    return pdf.Finish("");
}

std::string WithLength(const std::string& entries, const std::string& data) {
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>";
}

const std::string kText = "BT /F1 12 Tf (Hello, stream) Tj ET BT /F1 12 Tf (Hello) Tj ET";
// Only the first and last bytes are those of a JPEG file; the middle is plain text that no picture
// decoder could read, so the data can only be carried.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "not really a picture" + "\xFF\xD9";

} // namespace

TEST(StreamWrite, BytesChosenPerStream) {
    const std::string flate = ZlibCompress(kText);
    const std::string xml = "<?xpacket begin?><x:xmpmeta/>";
    const std::string xmlFlate = ZlibCompress(xml);
    const std::string jpegFlate = ZlibCompress(kJpeg);
    const std::string hex = "48656C6C6F>";
    // With modify false the stored bytes are kept if they carry a filter and their /Length fits;
    // both wrong lengths force a new encoding even so. With modify true, data that can be decoded
    // is compressed again, while JPEG, JPX and unknown filters keep their bytes and parameters.
    // Predictor 1 means no prediction, so that stream still decodes to kText. The one fixed
    // length, 11, is ten hex digits and the closing ">".
    const struct {
        const char* name;
        std::string dictionary;
        std::string data;
        bool modify;
        // Expected: the dictionary text (without %L, the new /Length) and
        // either the data as written or, when inflate is set, what it
        // inflates to.
        std::string written;
        std::string bytes;
        bool inflate;
    } cases[] = {
        {"unchanged Flate is copied", WithLength("/Filter /FlateDecode", flate), flate, false,
         "<</Filter /FlateDecode /Length %L >>", flate, false},
        {"data without a filter is compressed", WithLength("", kText), kText, false,
         "<</Filter /FlateDecode /Length %L >>", kText, true},
        {"unchanged ASCIIHex is copied", WithLength("/Filter /ASCIIHexDecode", hex), hex, false,
         "<</Filter /ASCIIHexDecode /Length 11 >>", hex, false},
        {"changed ASCIIHex is decoded and compressed", WithLength("/Filter /ASCIIHexDecode", hex),
         hex, true, "<</Filter /FlateDecode /Length %L >>", "Hello", true},
        {"Flate with a predictor loses its parameters",
         WithLength("/Filter /FlateDecode /DecodeParms << /Predictor 1 >>", flate), flate, true,
         "<</Filter /FlateDecode /Length %L >>", kText, true},
        {"compressed metadata is written as plain XML",
         WithLength("/Type /Metadata /Subtype /XML /Filter /FlateDecode", xmlFlate), xmlFlate, true,
         "<</Subtype /XML /Type /Metadata /Length %L >>", xml, false},
        {"JPEG data is carried with its parameters",
         WithLength("/Filter /DCTDecode /DecodeParms << /ColorTransform 0 >>", kJpeg), kJpeg, true,
         "<</DecodeParms <</ColorTransform 0 >> /Filter /DCTDecode /Length %L >>", kJpeg, false},
        {"a chain ending in JPEG is carried as stored",
         WithLength("/Filter [/FlateDecode /DCTDecode] /DecodeParms [null << /ColorTransform 0 >>]",
                    jpegFlate),
         jpegFlate, true,
         "<</DecodeParms [ null <</ColorTransform 0 >> ] /Filter [ /FlateDecode /DCTDecode ] "
         "/Length %L >>",
         jpegFlate, false},
        {"JPX without /Type keeps its filter", WithLength("/Filter /JPXDecode", kJpeg), kJpeg, true,
         "<</Filter /JPXDecode /Length %L >>", kJpeg, false},
        {"an unknown filter is carried", WithLength("/Filter /Unheard", kJpeg), kJpeg, true,
         "<</Filter /Unheard /Length %L >>", kJpeg, false},
        {"a /Length too short for the data is encoded anew", "<< /Filter /FlateDecode /Length 5 >>",
         flate, false, "<</Filter /FlateDecode /Length %L >>", kText, true},
        {"a /Length past the data, within the file, is encoded anew",
         "<< /Filter /FlateDecode /Length " + std::to_string(flate.size() + 40) + " >>", flate,
         false, "<</Filter /FlateDecode /Length %L >>", kText, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocument document(StreamFile(c.dictionary, c.data));
        auto* stream = document.ObjectByNumber(1)->As<TvqPDStream>();
        ASSERT_NE(stream, nullptr);
        // Only changed data is encoded anew; a changed dictionary alone is
        // not enough.
        stream->Dictionary()->SetModified(true);
        // This flag, unlike the one on the dictionary, makes the writer give up the stored bytes:
        // the same ASCIIHex data is copied without it and becomes Flate with it.
        if (c.modify) stream->SetDataChanged();
        MemoryOutput output(&document);
        const Written written = Split(output.Write(*stream));
        std::string dictionary = c.written;
        // The placeholder takes the size of the data really found, so a /Length that disagrees
        // with the bytes fails the comparison. Compressed sizes need not be known in advance.
        if (const size_t at = dictionary.find("%L"); at != std::string::npos)
            dictionary.replace(at, 2, std::to_string(written.data.size()));
        EXPECT_EQ(written.dictionary, dictionary);
        // Compressed data is compared by what it inflates to, because the same text can have
        // several valid compressed forms.
        EXPECT_EQ(c.inflate ? ZlibInflated(written.data) : written.data, c.bytes);
    }
}

TEST(StreamWrite, EncryptedOutputEncryptsWhatItWouldWrite) {
    const TvqEncryptionSettings settings = EncryptionSettingsFor(elRC4_128Bit);
    // RC4 undoes itself: encrypting again with the object's key decrypts.
    auto decrypt = [&](const std::string& bytes) {
        // The 1 is the stream's number in the output, which is part of the key, and the date must
        // equal the one given to the document. With either one different, the result would not be
        // the plain data.
        return TvqEncrypt(nullptr, 0, 1, settings, "D:2024").EncryptBytes(bytes);
    };
    {
        SCOPED_TRACE("Flate is decoded, compressed and encrypted");
        // The stream is unchanged, and without encryption it would be copied as it stands.
        const std::string flate = ZlibCompress(kText);
        FakeDocument document(StreamFile(WithLength("/Filter /FlateDecode", flate), flate));
        document.SetWriteSettings(settings);
        document.SetCreationDate("D:2024");
        MemoryOutput output(&document);
        const Written written = Split(output.Write(*document.ObjectByNumber(1)));
        EXPECT_EQ(written.dictionary,
                  "<</Filter /FlateDecode /Length " + std::to_string(written.data.size()) + " >>");
        EXPECT_EQ(ZlibInflated(decrypt(written.data)), kText);
    }
    {
        SCOPED_TRACE("JPEG is only encrypted");
        FakeDocument document(StreamFile(WithLength("/Filter /DCTDecode", kJpeg), kJpeg));
        document.SetWriteSettings(settings);
        document.SetCreationDate("D:2024");
        MemoryOutput output(&document);
        const Written written = Split(output.Write(*document.ObjectByNumber(1)));
        // RC4 keeps the length, so the size of the plain picture is also the /Length of the
        // encrypted one.
        EXPECT_EQ(written.dictionary,
                  "<</Filter /DCTDecode /Length " + std::to_string(kJpeg.size()) + " >>");
        EXPECT_EQ(decrypt(written.data), kJpeg);
    }
}

TEST(StreamWrite, AesAddsVectorAndPadding) {
    TvqEncryptionSettings settings = EncryptionSettingsFor(elRC4_128Bit);
    // Only the level is switched to AES; the rest of the record stays as made for RC4. No creation
    // date is needed, since the test looks at sizes and decrypts nothing.
    settings.Level = elAES_128Bit;
    for (const std::string& text : {std::string(), std::string("x"), kText, kText + kText}) {
        FakeDocument document(StreamFile(WithLength("", text), text));
        document.SetWriteSettings(settings);
        MemoryOutput output(&document);
        const Written written = Split(output.Write(*document.ObjectByNumber(1)));
        // The vector takes 16 bytes and the padding of empty data a full block of 16, which makes
        // 32.
        if (text.empty()) {
            // No data: an empty result, still padded.
            EXPECT_EQ(written.data.size(), 32u);
            continue;
        }
        // The difference is what encryption added to the compressed data. It holds only if the
        // level, 1, gives the same size as the writer's own compression.
        const size_t extra = written.data.size() - ZlibCompress(text, 1).size();
        // The vector adds 16 bytes and the padding 1 to 16, so the sum lies between 17 and 32.
        // Data that already fills its last block still gets 16 more.
        EXPECT_GE(extra, 17u);
        EXPECT_LE(extra, 32u);
        EXPECT_NE(written.dictionary.find("/Length " + std::to_string(written.data.size())),
                  std::string::npos);
    }
}
