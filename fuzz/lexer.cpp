// Tokenises arbitrary bytes to the end of input. Every token consumes at least
// one byte, so the loop ends; the first byte of the input also decides whether
// lines are skipped in between, which exercises SkipLine on the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PDLexer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bool skipLines = size > 0 && (data[0] & 1) != 0;
    TvqPDLexer lexer(
        MakeStream<TvqMemoryStream>(std::make_shared<PlatformMemoryStream>(bytes), 0, 0, false));
    for (int64_t last = -1;;) {
        auto token = lexer.NextToken();
        if (token->IsEOF()) break;
        int64_t position = lexer.Position();
        if (position <= last) __builtin_trap(); // no progress: the lexer would spin
        last = position;
        if (skipLines && token->IsCommand()) lexer.SkipLine();
    }
    return 0;
}
