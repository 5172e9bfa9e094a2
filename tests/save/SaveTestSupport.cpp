#include "SaveTestSupport.h"

std::string SaveToBytes(TvqPDDocument& document, const TvqPDSaveFlags& flags) {
    auto output = std::make_shared<PlatformMemoryStream>();
    document.WriteTo(output, flags);
    return output->Bytes();
}
