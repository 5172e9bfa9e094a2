// Loads arbitrary bytes into the PDF document component, copies its first
// page into a second component and writes that one into memory: the road of
// sheet splitting, from outside bytes to a written file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Failure.h"
#include "PDFDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlatformMemoryStream input(std::string(reinterpret_cast<const char*>(data), size));
    try {
        TvqPDFDocument source;
        if (!source.OpenStream(input, {})) return 0;
        TvqPDFDocument target;
        source.CopyPagesInto(target, "1");
        PlatformMemoryStream output;
        target.WriteToStream(output, false);
    } catch (const EFailure&) {
    }
    return 0;
}
