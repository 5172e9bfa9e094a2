// The standard security handler's encryption dictionary, read from a file
// and written for an output from one table: what each level writes as /V, /R,
// the crypt filter's method and the key length, and what a file's entries say
// of the level it was encrypted at.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EncryptionSettings.h"

class TvqEncrypt;
class TvqPDDictionary;

class TvqPDEncryptDictionary {
public:
    // What a file's encryption dictionary says: the record to decrypt with
    // and the key lengths in bits to try the password with, in turn.
    struct Reading {
        std::unique_ptr<TvqEncryptionSettings> settings;
        std::vector<int32_t> keyLengths;
    };
    // Raises ExUnsupportedEncryption for what the handler does not read:
    // other handlers, versions and revisions beyond AES-256, other crypt
    // filters. fileId: the first part of the file's identifier.
    static Reading Read(TvqPDDictionary& encrypt, const std::string& fileId);
    // Sets the level and key length of a record read from a file for an RC4
    // or AES-128 key of that many bits.
    static void SetKeyLength(TvqEncryptionSettings& settings, int32_t bits);
    // Writes the entries of an output encrypted as settings say, with the
    // values encryptor worked out. A new dictionary (made) takes its keys in
    // the table's order; a file's own is brought fully in line with the
    // output's level, so that no entry of the old handler (another version,
    // crypt filters, unencrypted metadata) contradicts how the output is
    // encrypted.
    static void Write(TvqPDDictionary& encrypt, bool made, const TvqEncryptionSettings& settings,
                      const TvqEncrypt& encryptor);
};
