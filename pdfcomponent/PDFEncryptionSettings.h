// The security settings a component writes with, and what it learnt from an
// encrypted document it loaded.
#pragma once

#include <string>

#include "EncryptionSettings.h"

namespace vqCrypt {
// The component's levels. The document model has a three-value type of the
// same name; the component hands each level over as its number, which is the
// model's level of the same strength.
enum TvqPDFEncryptionLevel : uint8_t {
    el40bit = 0,
    el128bit = 1,
    elAES128bit = 2,
    elAES256bit = 3,
};
static_assert(int(el40bit) == int(elRC4_40Bit) && int(el128bit) == int(elRC4_128Bit) &&
                  int(elAES128bit) == int(elAES_128Bit) && int(elAES256bit) == int(elAES_256Bit),
              "component and model levels are handed over by number");
}  // namespace vqCrypt

class TvqPDFEncryptionSettings {
public:
    bool Enabled = false;
    vqCrypt::TvqPDFEncryptionLevel Level = vqCrypt::el40bit;
    std::string OwnerPassword;
    std::string UserPassword;
    TvqUserPermissions UserPermissions;
};
