// Arbitrary bytes through the security handler: the password check over a
// record made of the input, and decryption of the input as string and as
// stream data at every level.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CryptStream.h"
#include "Leafwright.h"
#include "PlatformStream.h"

namespace {

// Reads until the stream answers short, which ends the loop. With mixed set, odd rounds take a
// single byte through peek and read instead. As 4093 is 16 * 255 + 13, bulk reads also stop inside
// a 16-byte AES block.
void Drain(TvqStream& stream, bool mixed) {
    std::vector<uint8_t> block(4093);
    for (int round = 0;; ++round) {
        if (mixed && round % 2) {
            if (stream.PeekByte() < 0 || stream.ReadByte() < 0) return;
        } else if (stream.ReadBytes(block.data(), int(block.size())) < int(block.size())) {
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const int objectNumber = size ? data[0] : 0;
    for (TvqPDFEncryptionLevel level : {elRC4_40Bit, elRC4_128Bit, elAES_128Bit}) {
        TvqEncryptionSettings read;
        read.Level = level;
        // The values keep PDF string syntax: a literal string for the owner, a hexadecimal one for
        // the user, whose 64 digits would make 32 bytes.
        read.OwnerPassword = "(" + std::string(input.substr(0, 32)) + ")";
        read.UserPassword = "<" + std::string(input.substr(0, 64)) + ">";
        read.FileIDText = std::string(input.substr(0, 40));
        read.PermissionBits = int32_t(size);
        read.EncryptMetadata = size % 2;
        try {
            TvqCryptStream check(input.substr(0, 64), 0, objectNumber, read);
            TvqEncryptionSettings write;
            check.Configure(write, input.substr(0, 40));
        } catch (const ELeafwright&) {
        }

        // A ready key of 5 bytes (40 bits) or 16 (128 bits) is set only after the check, which has
        // to run without one. From here an ELeafwright is not caught and ends the run.
        read.FileKey = std::string(level == elRC4_40Bit ? 5 : 16, '\x5A');
        TvqCryptStream asString(input, 0, objectNumber, read);
        Drain(asString, false);
        auto source = MakeStream<TvqMemoryStream>(
            std::make_shared<PlatformMemoryStream>(std::string(input)), 0, 0, false);
        auto asStream = MakeStream<TvqCryptStream>(source, 1, objectNumber, read);
        Drain(*asStream, true);
        // Starts the same object over after a mixed pass, so state left from the first pass would
        // meet a plain bulk read.
        asStream->Rewind();
        Drain(*asStream, false);
    }
    return 0;
}
