#include "PDOutputXRef.h"

#include <algorithm>
#include <cstdio>
#include <string>

void TvqPDOutputXRef::SetEntry(int32_t number, const TvqPDXRefEntry& entry) {
    if (number < 0) return;
    table_.Set(number, entry);
    changed_ = true;
}

void TvqPDOutputXRef::WriteSection(TvqStream& output, bool incremental) {
    if (!changed_) return;
    startXref_ = output.Position();
    std::string text = "xref\r\n";
    auto subsection = [&](int32_t first, int32_t last) {
        text += std::to_string(first) + " " + std::to_string(last - first + 1) + "\r\n";
        text.reserve(text.size() + 20 * static_cast<size_t>(std::max(last - first + 1, 0)));
        for (int32_t n = first; n <= last; ++n) {
            const TvqPDXRefEntry& entry = table_.At(n);
            char line[24];
            std::snprintf(line, sizeof line, "%010u %05d %c\r\n",
                          static_cast<uint32_t>(entry.Offset), entry.EntryGeneration(),
                          entry.EntryType == TvqPDXRefEntry::kFree ? 'f' : 'n');
            text += line;
        }
    };
    if (incremental) {
        // An update lists exactly the objects it holds (page dictionaries
        // keep their old numbers, below the new ones), one subsection per run
        // of consecutive numbers.
        const int32_t end = table_.Count();
        auto inUse = [&](int32_t n) { return table_.At(n).EntryType == TvqPDXRefEntry::kInUse; };
        for (int32_t n = 1; n < end;) {
            if (!inUse(n)) {
                ++n;
                continue;
            }
            int32_t last = n;
            while (last + 1 < end && inUse(last + 1))
                ++last;
            subsection(n, last);
            n = last + 1;
        }
    } else {
        SetEntry(0, TvqPDXRefEntry{TvqPDXRefEntry::kFree, 0, 65535});
        table_.EnsureSize(table_.HighestNumber() + 1);
        subsection(firstNumber_, table_.HighestNumber());
    }
    output.WriteString(text);
}
