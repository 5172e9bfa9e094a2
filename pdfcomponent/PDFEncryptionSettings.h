// The security settings a component writes with, and what it learnt from an
// encrypted document it loaded.
#pragma once

#include <string>

#include "EncryptionSettings.h"

namespace vqCrypt {
// The component's levels. The document model has a three-value type of the
// same name; the component hands el40bit over as 0, el128bit as 1 and
// elAES128bit as 2.
enum TvqPDFEncryptionLevel : uint8_t {
    el40bit = 0,
    el128bit = 1,
    elAES128bit = 2,
};
}  // namespace vqCrypt

class TvqPDFEncryptionSettings {
public:
    bool Enabled = false;
    vqCrypt::TvqPDFEncryptionLevel Level = vqCrypt::el40bit;
    std::string OwnerPassword;
    std::string UserPassword;
    TvqUserPermissions UserPermissions;
};
