// Opens a document from arbitrary bytes and writes it anew into memory: once
// as a full rewrite and once encrypted (which re-encodes every stream), after
// deleting its first page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Leafwright.h"
#include "PDDocument.h"

namespace {

constexpr TvqPDSaveFlags kFullRewrite{0, 1, 0, 0, 0, 0, 0, 0};

void Rewrite(const std::string& bytes, bool encrypt) {
    TvqPDDocument document;
    try {
        document.OpenFrom(std::make_shared<PlatformMemoryStream>(bytes));
        if (encrypt) {
            if (document.PageCount() > 1) document.DeletePage(1);
            TvqPDPermissions request;
            request.Enabled = true;
            request.Level = elAES_128Bit;
            request.UserPassword = "user";
            document.ApplySecuritySettings(request, {});
        }
        document.WriteTo(std::make_shared<PlatformMemoryStream>(), kFullRewrite);
    } catch (const ELeafwright&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Rewrite(bytes, false);
    Rewrite(bytes, true);
    return 0;
}
