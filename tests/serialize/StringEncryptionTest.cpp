// Strings of an encrypted output: which are encrypted, under which object's
// key, and which stay plain.
#include <gtest/gtest.h>

#include "Encrypt.h"
#include "FakeDocument.h"
#include "FixturePdf.h"
#include "ModelDocuments.h"
#include "SerializeTestSupport.h"

namespace {} // namespace

TEST(StringEncryption, StringsTakeTheKeyOfTheirIndirectObject) {
    FixturePdf pdf;
    pdf.Object(1, "<< /Title (secret) /U (uuu) /O (ooo) /ID [<AB> <CD>] /Sub << /Inner (deep) >> "
                  "/Str 4 0 R /Arr 5 0 R /Hex <FEFF0041> >>");
    pdf.Object(4, "(from dict)");
    pdf.Object(5, "[3 0 R (in array)]");
    pdf.Object(3, "(from array)");
    FakeDocument document(pdf.Finish("/Root 1 0 R"));
    const TvqEncryptionSettings settings = EncryptionSettingsFor(elRC4_128Bit);
    document.SetWriteSettings(settings);
    document.SetCreationDate("D:20240101");

    auto enc = [&](int number, const std::string& bytes) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string text = "<";
        for (unsigned char c :
             TvqEncrypt(nullptr, 0, number, settings, "D:20240101").EncryptBytes(bytes))
            text += {kHex[c >> 4], kHex[c & 15]};
        return text + ">";
    };
    MemoryOutput output(&document);
    output.Write(*document.ObjectByNumber(1));
    // The dictionary is 1; its string target 2; the array 3 and the array's
    // string target 4. /U, /O and /ID stay plain; a hex string is encrypted
    // as the bytes its digits stand for.
    EXPECT_EQ(output.Bytes(), "2 0 obj\r\n" + enc(2, "from dict") + "\r\nendobj\r\n" +
                                  "4 0 obj\r\n" + enc(4, "from array") + "\r\nendobj\r\n" +
                                  "3 0 obj\r\n[ 4 0 R " + enc(3, "in array") + " ]\r\nendobj\r\n" +
                                  "1 0 obj\r\n<</Title " + enc(1, "secret") +
                                  " /U (uuu) /O (ooo) /ID [ <AB> <CD> ] /Sub <</Inner " +
                                  enc(1, "deep") + " >> /Str 2 0 R /Arr 3 0 R /Hex " +
                                  enc(1, std::string("\xFE\xFF\x00\x41", 4)) + " >>\r\nendobj\r\n");
}

TEST(StringEncryption, AesStringsCarryVectorAndPadding) {
    FixturePdf pdf;
    pdf.Object(1, "<< /E () /S (12345) /L (0123456789abcdef) >>");
    FakeDocument document(pdf.Finish("/Root 1 0 R"));
    document.SetWriteSettings(EncryptionSettingsFor(elAES_128Bit));
    MemoryOutput output(&document);
    const std::string& text = output.Write(*document.ObjectByNumber(1));
    // 16 bytes of vector, then 1 to 16 bytes of padding: 32, 32 and 48 bytes.
    for (const auto& [key, digits] : {std::pair{"/E <", 64}, {"/S <", 64}, {"/L <", 96}}) {
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_EQ(text.find('>', at) - at - 4, static_cast<size_t>(digits)) << key;
    }
}

TEST(StringEncryption, AnEncryptedFileIsWrittenEncryptedWithItsOwnSettings) {
    FixturePdf pdf;
    pdf.Object(1, "<< /S (plain) >>");
    FakeDocument document(pdf.Finish("/Root 1 0 R"));
    // Settings that decrypted the file are not "enabled" by a request.
    TvqEncryptionSettings settings = EncryptionSettingsFor(elRC4_40Bit);
    settings.Enabled = false;
    document.SetWriteSettings(settings);
    MemoryOutput plain(&document);
    EXPECT_NE(plain.Write(*document.ObjectByNumber(1)).find("(plain)"), std::string::npos);

    FakeDocument encrypted(pdf.Bytes());
    encrypted.SetEncrypted(true);
    encrypted.SetWriteSettings(settings);
    MemoryOutput output(&encrypted);
    EXPECT_EQ(output.Write(*encrypted.ObjectByNumber(1)).find("(plain)"), std::string::npos);
}
