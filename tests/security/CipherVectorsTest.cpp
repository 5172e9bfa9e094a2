// The three primitives against published test vectors.
#include <gtest/gtest.h>

#include "Aes.h"
#include "Leafwright.h"
#include "Md5.h"
#include "Rc4.h"
#include "SecurityTestSupport.h"
#include "Sha2.h"

namespace {

// Checks MD5, RC4, AES and SHA-2 against published values, written as hexadecimal so that a
// mismatch can be read. Known answers come first; other checks feed the same data in several
// calls, because the hashes and RC4 carry state inside the object while AES in CBC mode carries it
// in a chain block the caller holds. Reverse operations must give back the input, and keys of
// unsupported length must throw. Small helpers turn digests, keys and blocks into the forms the
// classes and comparisons take.
std::string Hex(const TvqMd5::Digest& digest) {
    return ToHex(std::string(digest.begin(), digest.end()));
}

} // namespace

// RFC 1321, appendix A.5.
TEST(Md5, RfcTestSuite) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [message, digest] : cases)
        EXPECT_EQ(Hex(TvqMd5::Of(message)), digest) << message;
}

TEST(Md5, PiecewiseUpdatesEqualOneUpdate) {
    std::string message;
    for (int i = 0; i < 1000; ++i)
        message.push_back(char(i * 7));
    // MD5 works on 64-byte blocks and keeps the last 8 bytes of the padded message for its length,
    // so the sizes lie around 56 and 64. The last piece may be shorter: with 3, the one at 999 is
    // a single byte, which substr cuts by itself.
    for (size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 200u}) {
        TvqMd5 md5;
        for (size_t at = 0; at < message.size(); at += piece)
            md5.Update(std::string_view(message).substr(at, piece));
        EXPECT_EQ(md5.Final(), TvqMd5::Of(message)) << piece;
    }
}

// RFC 6229: key stream at offsets 0, 16, 240, 256, 4080 and 4096 for a 40-bit
// and a 128-bit key.
TEST(Rc4, RfcKeyStreams) {
    struct Case {
        std::string key;
        std::vector<std::pair<size_t, std::string>> stream;
    };
    const Case cases[] = {
        {"0102030405",
         {{0, "b2396305f03dc027ccc3524a0a1118a8"},
          {16, "6982944f18fc82d589c403a47a0d0919"},
          {240, "28cb1132c96ce286421dcaadb8b69eae"},
          {256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
          {4080, "068326a2118416d21f9d04b2cd1ca050"},
          {4096, "ff25b58995996707e51fbdf08b34d875"}}},
        {"0102030405060708090a0b0c0d0e0f10",
         {{0, "9ac7cc9a609d1ef7b2932899cde41b97"},
          {16, "5248c4959014126a6e8a84f11d1a9e1c"},
          {240, "065902e4b620f6cc36c8589f66432f2b"},
          {256, "d39d566bc6bce3010768151549f3873f"},
          {4080, "ff38265c1642c1abe8d3c2fe5e572bf8"},
          {4096, "a36a4c301ae8ac13610ccbc12256cacc"}}},
    };
    for (const auto& c : cases) {
        // The key stream is what encrypting zero bytes gives; it is produced in
        // uneven pieces to check that calls continue one another.
        std::string stream(4112, '\0');
        // The zeros are overwritten in place, so the buffer ends up holding the key stream itself.
        // It is 4112 bytes long because the last sample starts at 4096 and takes 16.
        TvqRc4 rc4(FromHex(c.key));
        // Four calls of 1000 bytes and one of 112. The minimum keeps the last call inside the
        // buffer, and a cipher that started over on each call would fail at the samples from 4080
        // on.
        for (size_t at = 0; at < stream.size(); at += 1000)
            rc4.Process(reinterpret_cast<uint8_t*>(stream.data()) + at,
                        std::min<size_t>(1000, stream.size() - at));
        for (const auto& [offset, expected] : c.stream)
            EXPECT_EQ(ToHex(stream.substr(offset, 16)), expected) << c.key << " @" << offset;
        // RC4 is its own inverse, so a fresh cipher with the same key turns the stream back into
        // zeros, this time in one call.
        EXPECT_EQ(TvqRc4::Apply(FromHex(c.key), stream), std::string(4112, '\0'));
    }
}

TEST(Rc4, KeyLengthOutsideOneTo256BytesIsRefused) {
    // The shortest and longest keys allowed; the loop below tries the lengths just outside them, 0
    // and 257.
    EXPECT_NO_THROW(TvqRc4(std::string(1, 'k')));
    EXPECT_NO_THROW(TvqRc4(std::string(256, 'k')));
    for (size_t length : {0u, 257u}) {
        try {
            TvqRc4 rc4{std::string(length, 'k')};
            ADD_FAILURE() << "accepted a key of " << length << " bytes";
        } catch (const ExInvalidKeyLen& e) {
            EXPECT_STREQ(e.what(), "RC4: Invalid key length");
        }
    }
}

namespace {

// The key must be 32 hexadecimal digits, since the span takes 16 bytes without looking at the
// string's length. That string is gone on return, so the cipher has to take what it needs from the
// key while being constructed.
TvqAes AesOf(const std::string& hexKey) {
    const std::string key = FromHex(hexKey);
    return TvqAes(std::span<const uint8_t, 16>(reinterpret_cast<const uint8_t*>(key.data()), 16));
}

// Works on its own copy of exactly 16 bytes and passes the same pointer as input and output, so it
// also shows that a block can be processed in place.
std::string Blocks(const TvqAes& aes, std::string data, bool encrypt) {
    auto* p = reinterpret_cast<uint8_t*>(data.data());
    encrypt ? aes.EncryptBlock(p, p) : aes.DecryptBlock(p, p);
    return data;
}

} // namespace

// FIPS 197, appendix B and appendix C.1.
TEST(Aes, FipsBlocks) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
         "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
    };
    for (const auto& [key, plain, cipher] : cases) {
        const TvqAes aes = AesOf(key);
        // Each direction starts from the published value and not from the other's result, so an
        // error shared by both cannot cancel out.
        EXPECT_EQ(ToHex(Blocks(aes, FromHex(plain), true)), cipher);
        EXPECT_EQ(ToHex(Blocks(aes, FromHex(cipher), false)), plain);
    }
}

// NIST SP 800-38A, F.2.1 (CBC-AES128.Encrypt) and F.2.2 (CBC-AES128.Decrypt).
TEST(Aes, Sp800CbcExamples) {
    const TvqAes aes = AesOf("2b7e151628aed2a6abf7158809cf4f3c");
    const std::string iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const std::string plain =
        FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string cipher = "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                               "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
    // The CBC calls change the chain they are given, so each run begins with a fresh copy of the
    // initialization vector.
    auto chainOf = [&] {
        TvqAes::Block chain;
        std::copy(iv.begin(), iv.end(), chain.begin());
        return chain;
    };

    // In two calls, to check that the chain carries over.
    std::string data = plain;
    auto* p = reinterpret_cast<uint8_t*>(data.data());
    TvqAes::Block chain = chainOf();
    // After this call the chain must hold the first cipher block, which the 48 bytes of the next
    // call are chained to.
    aes.EncryptCbc(p, 16, chain);
    aes.EncryptCbc(p + 16, 48, chain);
    EXPECT_EQ(ToHex(data), cipher);

    // The chain still holds the last cipher block from encrypting; decryption has to begin with
    // the vector again.
    chain = chainOf();
    // The split is 32 and 32 here, so the chain is handed over at another block than before. In
    // place, each cipher block is overwritten by its plaintext although the following block still
    // needs it, so it must be kept aside first.
    aes.DecryptCbc(p, 32, chain);
    aes.DecryptCbc(p + 32, 32, chain);
    EXPECT_EQ(data, plain);
}

// FIPS 180-4 examples: one block, two blocks, and a million "a".
TEST(Sha2, FipsExamples) {
    const std::string abc = "abc";
    // The 56 characters fill less than one 64-byte block, but the padding byte and the 8-byte
    // length no longer fit, which forces a second block. The longer message does the same for
    // 128-byte blocks: 112 + 1 + 16 is 129.
    const std::string twoBlocks256 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const std::string twoBlocks512 =
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
        "nopqrsmnopqrstnopqrstu";
    auto sha256 = [](const std::string& m) {
        const auto d = TvqSha256::Of(m);
        return ToHex(std::string(d.begin(), d.end()));
    };
    EXPECT_EQ(sha256(abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256(twoBlocks256),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(sha256(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // The second argument selects SHA-384, whose digest is 48 bytes; without it the same class
    // gives the 64 bytes of SHA-512.
    EXPECT_EQ(ToHex(TvqSha512::Of(abc, true)),
              "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358b"
              "aeca134c825a7");
    EXPECT_EQ(ToHex(TvqSha512::Of(twoBlocks512, true)),
              "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c"
              "3e9fa91746039");
    EXPECT_EQ(ToHex(TvqSha512::Of(abc)),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836b"
              "a3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    EXPECT_EQ(ToHex(TvqSha512::Of(twoBlocks512)),
              "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b"
              "99dec4b5433ac7d329eeb6dd26545e96e55b874be909");
    // Pieces that straddle the block boundary give the same digest.
    TvqSha512 pieces;
    for (size_t at = 0; at < twoBlocks512.size(); at += 37)
        pieces.Update(std::string_view(twoBlocks512).substr(at, 37));
    EXPECT_EQ(pieces.Final(), TvqSha512::Of(twoBlocks512));
}

// FIPS 197 appendix C: the same plaintext under 128-, 192- and 256-bit keys.
TEST(Aes, FipsExamplesForEveryKeySize) {
    const std::string plain = FromHex("00112233445566778899aabbccddeeff");
    const std::pair<std::string, std::string> cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& [key, cipher] : cases) {
        // This constructor takes the key size from the string's length: 16, 24 or 32 bytes.
        const TvqAes aes(FromHex(key));
        std::string out(16, '\0');
        // Input and output are separate buffers here, so the plaintext stays intact for the next
        // key and for the comparison after decrypting in place.
        aes.EncryptBlock(reinterpret_cast<const uint8_t*>(plain.data()),
                         reinterpret_cast<uint8_t*>(out.data()));
        EXPECT_EQ(ToHex(out), cipher) << key;
        aes.DecryptBlock(reinterpret_cast<const uint8_t*>(out.data()),
                         reinterpret_cast<uint8_t*>(out.data()));
        EXPECT_EQ(out, plain) << key;
    }
    // 20 bytes lies between two valid sizes; it must be refused and not cut to 16 or padded to 24.
    EXPECT_THROW(TvqAes(std::string(20, 'k')), ExInvalidKeyLen);
}
