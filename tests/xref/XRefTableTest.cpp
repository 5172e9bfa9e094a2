// The table of entries alone: growth within its bound, the newest definition
// of a number kept, a writer's entries replaced freely.
#include <gtest/gtest.h>

#include "PDXRefTable.h"

namespace {
TvqPDXRefEntry InUse(int32_t offset, int32_t generation = 0) {
    return {TvqPDXRefEntry::kInUse, offset, generation};
}
} // namespace

TEST(XRefTable, GrowsByDoublingWithinItsBound) {
    struct Case {
        int64_t held; // entries held before
        int64_t count;
        int64_t limit;
        bool grown;
        int32_t size; // after
    };
    const Case cases[] = {
        {0, 0, 100, true, 0},         {0, 1, 5000, true, 1024},       {0, 1025, 5000, true, 2048},
        {0, 3000, 5000, true, 4096},  {0, 4097, 5000, true, 5000},    {0, 5001, 5000, false, 0},
        {1024, 10, 5000, true, 1024}, {1024, 1025, 1500, true, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.held << " " << c.count << " " << c.limit);
        TvqPDXRefTable table;
        if (c.held > 0) {
            ASSERT_TRUE(table.Grow(c.held, c.held));
        }
        EXPECT_EQ(table.Grow(c.count, c.limit), c.grown);
        EXPECT_EQ(table.Count(), c.size);
    }
}

TEST(XRefTable, NewestDefinitionWinsAndSetReplaces) {
    TvqPDXRefTable table;
    ASSERT_TRUE(table.Grow(10, 100));
    EXPECT_FALSE(table.At(3).Defined());
    EXPECT_EQ(table.At(3).EntryGeneration(), 65535);
    // Sections come newest first: the first definition of a number stays.
    EXPECT_TRUE(table.Define(3, InUse(500, 2)));
    EXPECT_FALSE(table.Define(3, InUse(100)));
    EXPECT_EQ(table.At(3).Offset, 500);
    EXPECT_EQ(table.At(3).EntryGeneration(), 2);
    // A free entry is a definition too.
    EXPECT_TRUE(table.Define(4, TvqPDXRefEntry{TvqPDXRefEntry::kFree, 0, 1}));
    EXPECT_FALSE(table.Define(4, InUse(100)));
    EXPECT_EQ(table.At(4).EntryType, TvqPDXRefEntry::kFree);

    table.Set(3, InUse(700));
    EXPECT_EQ(table.At(3).Offset, 700);
    // Beyond the end the table grows by a run of entries; a negative number
    // is no entry at all.
    table.Set(2000, InUse(900));
    EXPECT_EQ(table.Count(), 3024);
    EXPECT_EQ(table.At(2000).Offset, 900);
    table.Set(-1, InUse(1));
    EXPECT_EQ(table.Count(), 3024);
    table.EnsureSize(10);
    EXPECT_EQ(table.Count(), 3024);
    table.EnsureSize(4000);
    EXPECT_EQ(table.Count(), 4000);

    table.SetNumberShift(1);
    table.SetHighestNumber(2000);
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.NumberShift(), 0);
    EXPECT_EQ(table.HighestNumber(), 0);
}

TEST(XRefTable, StoredGenerationsAboveTheLastReadAsIt) {
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0}, {65534, 65534}, {65535, 65535}, {70000, 65535}, {-1, 65535}};
    for (const auto& [stored, read] : cases) {
        TvqPDXRefEntry entry;
        entry.StoredGeneration = stored;
        EXPECT_EQ(entry.EntryGeneration(), read) << stored;
    }
}
