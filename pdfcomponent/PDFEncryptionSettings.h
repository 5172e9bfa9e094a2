// The security settings a component writes with, and what it learnt from an
// encrypted document it loaded.
#pragma once

#include <string>

#include "EncryptionSettings.h"

namespace vqCrypt {
// The component's levels. The byte layer has a type of the same name outside
// this namespace (EncryptionSettings.h); the two are converted by number.
enum TvqPDFEncryptionLevel : uint8_t {
    el40bit = 0,
    el128bit = 1,
    elAES128bit = 2,
    elAES256bit = 3,
};
} // namespace vqCrypt

static_assert(int{vqCrypt::el40bit} == int{elRC4_40Bit} &&
                  int{vqCrypt::el128bit} == int{elRC4_128Bit} &&
                  int{vqCrypt::elAES128bit} == int{elAES_128Bit} &&
                  int{vqCrypt::elAES256bit} == int{elAES_256Bit},
              "the component's encryption levels convert to the byte layer's by number");

class TvqPDFEncryptionSettings {
public:
    bool Enabled = false;
    vqCrypt::TvqPDFEncryptionLevel Level = vqCrypt::el40bit;
    std::string OwnerPassword;
    std::string UserPassword;
    TvqUserPermissions UserPermissions;
};
