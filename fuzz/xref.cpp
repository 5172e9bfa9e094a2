// Opens the cross-reference data of arbitrary bytes and fetches every object.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Leafwright.h"
#include "PDReader.h"
#include "PDXRef.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TvqPDReader reader(nullptr);
    try {
        reader.LoadFrom(std::make_shared<PlatformMemoryStream>(
            std::string(reinterpret_cast<const char*>(data), size)));
        // The cap bounds the walk however large the table is: with a Count of 1000000, numbers 0
        // to 19999 are fetched. Number 0 is asked for like the others.
        const int32_t count = std::min(reader.XRef()->Table().Count(), 20000);
        for (int32_t n = 0; n < count; ++n)
            reader.GetObject(n);
    } catch (const ELeafwright&) {
    }
    return 0;
}
