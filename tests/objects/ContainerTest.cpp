/*
 * Checks how arrays and dictionaries own, order, resolve and copy their elements, and how
 * references are gathered from nested containers. Values are built by small helpers, moved into a
 * container and read back either through Item and Lookup, which follow references through the
 * document, or through their raw counterparts, which return what is stored. A FakeResolver stands
 * in for the document and holds objects by number. Dictionary lookups also sort the entries, so
 * the order of calls inside a test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "FakeResolver.h"
#include "Leafwright.h"
#include "PDArray.h"
#include "PDDictionary.h"
#include "PDIndirectRef.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDStream.h"
#include "PDString.h"

namespace {

TvqPDObjectPtr Int(int value) {
    return std::make_unique<TvqPDInteger>(value);
}
TvqPDObjectPtr Ref(int number) {
    return std::make_unique<TvqPDIndirectRef>(number, 0);
}
TvqPDObjectPtr Name(const char* text) {
    return std::make_unique<TvqPDName>(text);
}

// Reads by position, which does not sort the entries, so it shows the order as it stands. A Lookup
// in here would change the very thing the tests observe.
std::string Keys(const TvqPDDictionary& dictionary) {
    std::string keys;
    for (int i = 0; i < dictionary.Count(); ++i)
        keys += (i ? " " : "") + dictionary.KeyAt(i);
    return keys;
}

// Null and non-integers give -999, a value no test stores, so a wrong object fails the comparison
// and does not crash.
int IntAt(TvqPDBaseObject* object) {
    auto* integer = object ? object->As<TvqPDInteger>() : nullptr;
    return integer ? integer->Value() : -999;
}

std::vector<int> Numbers(const std::vector<TvqPDIndirectRef*>& references) {
    std::vector<int> numbers;
    for (auto* reference : references)
        numbers.push_back(reference->ObjectNumber());
    return numbers;
}

} // namespace

TEST(Array, ItemResolvesReferencesThroughTheDocument) {
    FakeResolver document;
    auto* five = document.Add(5, std::make_unique<TvqPDInteger>(55));
    TvqPDArray array(&document);
    array.Add(Ref(5));
    array.Add(Ref(7)); // no object 7 in the document
    array.Add(Int(1));
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array.Item(0), five);
    EXPECT_TRUE(array.RawItem(0)->IsReference());
    EXPECT_EQ(array.Item(1), nullptr);
    EXPECT_TRUE(array.ItemCopy(1)->IsNull());
    EXPECT_EQ(array.ItemCopy(0)->As<TvqPDInteger>()->Value(), 55);
    for (int outside : {-1, 3, 1000}) {
        EXPECT_EQ(array.Item(outside), nullptr);
        EXPECT_EQ(array.RawItem(outside), nullptr);
        EXPECT_TRUE(array.ItemCopy(outside)->IsNull());
    }

    TvqPDArray detached(nullptr);
    detached.Add(Ref(5));
    EXPECT_TRUE(detached.Item(0)->IsReference()) << "without a document the reference itself";
}

TEST(Array, AddAndInsertTakeOwnershipAndMarkModified) {
    TvqPDArray array(nullptr);
    EXPECT_FALSE(array.Modified());
    array.Add(Int(2));
    EXPECT_TRUE(array.Modified());
    // The list grows from [2] to [1, 2], then [1, 2, 4], then [0, 1, 2, 4]; inserting 3 at index 3
    // puts it before the 4.
    array.Insert(Int(1), 0);
    array.Insert(Int(4), 99); // clamped to the end
    array.Insert(Int(0), -5); // clamped to the front
    array.Insert(Int(3), 3);
    std::vector<int> values;
    for (int i = 0; i < array.Count(); ++i)
        values.push_back(IntAt(array.RawItem(i)));
    EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 4}));
    // A null object is the program's fault, never a file's damage.
    try {
        // A try block and not EXPECT_THROW, because the kind of the exception is checked as well.
        array.Add(nullptr);
        FAIL() << "no exception";
    } catch (const ExMisuse& error) {
        EXPECT_EQ(error.Kind(), FailureKind::fkFault);
    }
    EXPECT_THROW(array.Insert(nullptr, 0), ExMisuse);
}

TEST(Array, CloneSharesElementsCopyFromDoesNot) {
    FakeResolver document;
    auto array = std::make_unique<TvqPDArray>(&document, 4, 0);
    array->Add(Int(1));
    auto clone = array->Clone();
    auto* cloned = clone->As<TvqPDArray>();
    EXPECT_EQ(cloned->ObjectNumber(), 4);
    cloned->Add(Int(2));
    EXPECT_EQ(array->Count(), 2) << "an element added to the clone shows in the source";
    EXPECT_EQ(cloned->Storage(), array->Storage());
    array.reset(); // the clone keeps the shared storage alive
    EXPECT_EQ(IntAt(cloned->RawItem(1)), 2);

    FakeResolver other;
    auto nested = std::make_unique<TvqPDArray>(&document);
    nested->Add(Ref(9));
    cloned->Add(std::move(nested));
    // `cloned` holds 1, 2 and the nested array by now. The copy gets storage of its own on both
    // levels, but takes over object number 4 and the reference to object 9 unchanged.
    TvqPDArray copy(&other);
    copy.CopyFrom(*cloned);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_NE(copy.Storage(), cloned->Storage());
    EXPECT_EQ(copy.ObjectNumber(), 4);
    auto* nestedCopy = copy.RawItem(2)->As<TvqPDArray>();
    ASSERT_NE(nestedCopy, nullptr);
    EXPECT_NE(nestedCopy->Storage(), cloned->RawItem(2)->As<TvqPDArray>()->Storage());
    EXPECT_EQ(nestedCopy->Document(), &other) << "copied containers live on the target's document";
    EXPECT_EQ(nestedCopy->RawItem(0)->ObjectNumber(), 9);
    copy.Add(Int(3));
    EXPECT_EQ(cloned->Count(), 3);

    // CopyFrom appends and does not clear the target first. The copy has four elements here and
    // ends with eight; the number to copy must be settled before the first append, or the copying
    // would run after its own additions.
    copy.CopyFrom(copy); // copying into itself doubles the elements once
    EXPECT_EQ(copy.Count(), 8);
}

TEST(Dictionary, KeysKeepInsertionOrderUntilALookupSortsThem) {
    TvqPDDictionary dictionary(nullptr);
    dictionary.AddEntry("Type", Name("Page"));
    dictionary.AddEntry("MediaBox", Int(1));
    dictionary.AddEntry("a", Int(2));
    dictionary.AddEntry("Contents", Int(3));
    EXPECT_EQ(Keys(dictionary), "Type MediaBox a Contents");
    EXPECT_EQ(IntAt(dictionary.Lookup("MediaBox")), 1);
    EXPECT_EQ(Keys(dictionary), "Contents MediaBox Type a") << "byte order: upper case first";
    // A new entry goes behind the sorted part and stays there until the next lookup.
    // IsDictionaryOfType looks up /Type, so it sorts too.
    dictionary.AddEntry("B", Int(4));
    EXPECT_EQ(Keys(dictionary), "Contents MediaBox Type a B");
    EXPECT_TRUE(dictionary.IsDictionaryOfType("Page"));
    EXPECT_EQ(Keys(dictionary), "B Contents MediaBox Type a");
    EXPECT_EQ(dictionary.KeyAt(5), "");
    EXPECT_EQ(dictionary.KeyAt(-1), "");
    EXPECT_EQ(dictionary.RawValueAt(5), nullptr);
    EXPECT_EQ(dictionary.LookupRaw("b"), nullptr) << "keys are case-sensitive";
}

TEST(Dictionary, DuplicateKeysLookupGivesTheLastAndSetEntryReplacesOne) {
    TvqPDDictionary dictionary(nullptr);
    dictionary.AddEntry("Type", Int(1));
    dictionary.AddEntry("Size", Int(0));
    dictionary.AddEntry("Type", Int(2));
    EXPECT_EQ(IntAt(dictionary.Lookup("Type")), 2);
    // Sorted, the entries are Size 0, Type 1, Type 2. SetEntry takes out the last Type, 2, and
    // puts 3 in its place, leaving 1 alone. Each RemoveEntry below also takes just the last one:
    // first 3 goes and 1 shows again, then 1 goes.
    dictionary.SetEntry("Type", Int(3));
    EXPECT_EQ(Keys(dictionary), "Size Type Type");
    EXPECT_EQ(IntAt(dictionary.RawValueAt(1)), 1) << "the first of the old entries stays";
    EXPECT_EQ(IntAt(dictionary.Lookup("Type")), 3);
    dictionary.RemoveEntry("Type");
    EXPECT_EQ(IntAt(dictionary.Lookup("Type")), 1);
    dictionary.RemoveEntry("Type");
    EXPECT_EQ(dictionary.Lookup("Type"), nullptr);
    EXPECT_EQ(Keys(dictionary), "Size");
}

TEST(Dictionary, ModifiedFlagFollowsChanges) {
    TvqPDDictionary dictionary(nullptr);
    dictionary.AddEntry("A", Int(1));
    // AddEntry has set the flag; clearing it lets the checks below see the effect of their own
    // calls.
    dictionary.SetModified(false);
    dictionary.RemoveEntry("Missing");
    EXPECT_FALSE(dictionary.Modified());
    EXPECT_NE(dictionary.LookupCopy("A"), nullptr);
    EXPECT_FALSE(dictionary.Modified());
    dictionary.RemoveEntry("A");
    EXPECT_TRUE(dictionary.Modified());

    dictionary.SetModified(false);
    dictionary.AddNameEntry(TvqPDInteger(1), Int(1)); // not a name: the value is dropped
    EXPECT_EQ(dictionary.Count(), 0);
    EXPECT_TRUE(dictionary.Modified());
    dictionary.AddNameEntry(TvqPDName("Key X"), Int(2));
    EXPECT_EQ(dictionary.KeyAt(0), "Key X");
    EXPECT_THROW(dictionary.AddEntry("B", nullptr), ExMisuse);
}

TEST(Dictionary, LookupResolvesLookupRawDoesNot) {
    FakeResolver document;
    auto* target = document.Add(7, std::make_unique<TvqPDName>("Catalog"));
    TvqPDDictionary dictionary(&document);
    dictionary.AddEntry("Root", Ref(7));
    dictionary.AddEntry("Info", Ref(8));
    EXPECT_EQ(dictionary.Lookup("Root"), target);
    EXPECT_TRUE(dictionary.LookupRaw("Root")->IsReference());
    EXPECT_EQ(dictionary.Lookup("Info"), nullptr);
    EXPECT_TRUE(dictionary.LookupCopy("Info")->IsNull());
    EXPECT_TRUE(dictionary.LookupCopy("Absent")->IsNull());
    auto copy = dictionary.LookupCopy("Root");
    EXPECT_NE(copy.get(), target);
    EXPECT_TRUE(copy->IsNameEqual("Catalog"));
    EXPECT_EQ(dictionary.ValueAt(1), target); // sorted: Info, Root
    EXPECT_EQ(dictionary.ValueAt(2), nullptr);
}

TEST(Dictionary, IsDictionaryOfType) {
    FakeResolver document;
    document.Add(3, std::make_unique<TvqPDName>("Page"));
    struct Case {
        const char* key;
        TvqPDObjectPtr value;
        bool isPage;
    };
    Case cases[] = {
        {"Type", Name("Page"), true},
        {"Types", Name("Page"), true},
        {"Type", Name("Pages"), false},
        {"Type", std::make_unique<TvqPDString>("Page", false), false},
        {"Type", Ref(3), false}, // taken as stored, not resolved
        {"Subtype", Name("Page"), false},
    };
    // Each case owns its value through a unique_ptr, which cannot be copied. Hence the non-const
    // reference, and the move into the dictionary leaves the case empty.
    for (Case& c : cases) {
        TvqPDDictionary dictionary(&document);
        dictionary.AddEntry(c.key, std::move(c.value));
        EXPECT_EQ(dictionary.IsDictionaryOfType("Page"), c.isPage) << c.key;
    }
    TvqPDDictionary both(nullptr);
    both.AddEntry("Types", Name("Page"));
    both.AddEntry("Type", Name("Font"));
    EXPECT_FALSE(both.IsDictionaryOfType("Page")) << "/Types only counts without /Type";
    EXPECT_TRUE(both.IsDictionaryOfType("Font"));
}

TEST(Dictionary, CloneIsDeepAndSortedSourceOrderUntouched) {
    FakeResolver document;
    TvqPDDictionary source(&document, 6, 0);
    source.AddEntry("Z", Int(1));
    source.AddEntry("A", std::make_unique<TvqPDArray>(&document));
    // Cleared so that the flag found on the clone must come from the cloning itself.
    source.SetModified(false);
    auto clone = source.Clone();
    auto* copy = clone->As<TvqPDDictionary>();
    // Cloning must not sort the source. So /A is at index 0 in the clone but at index 1 in the
    // source, which the comparison of the arrays below relies on.
    EXPECT_EQ(Keys(source), "Z A");
    EXPECT_EQ(Keys(*copy), "A Z");
    EXPECT_TRUE(copy->Modified());
    EXPECT_EQ(copy->ObjectNumber(), 6);
    EXPECT_EQ(copy->Document(), &document);
    EXPECT_NE(copy->Storage(), source.Storage());
    // Values are clones: the nested array is a new object (on shared storage,
    // as an array's clone is).
    EXPECT_NE(copy->RawValueAt(0), source.RawValueAt(1));
    copy->SetEntry("Z", Int(2));
    EXPECT_EQ(IntAt(source.Lookup("Z")), 1);
}

TEST(Dictionary, CopyFromKeepsOrderNullsAndHexDigits) {
    TvqPDDictionary source(nullptr);
    // An odd number of digits in mixed case: decoding and writing them anew could change either,
    // so the copy has to carry the text itself.
    source.AddEntry("S", std::make_unique<TvqPDString>("0aF", true));
    source.AddEntry("N", std::make_unique<TvqPDNull>());
    source.AddEntry("D", std::make_unique<TvqPDDictionary>(nullptr));
    FakeResolver document;
    TvqPDDictionary target(&document);
    target.CopyFrom(source);
    EXPECT_EQ(Keys(target), "S N D") << "copied in the source's order, not sorted";
    auto* string = target.RawValueAt(0)->As<TvqPDString>();
    ASSERT_NE(string, nullptr);
    EXPECT_NE(string, source.RawValueAt(0));
    EXPECT_EQ(string->RawText(), "0aF");
    EXPECT_TRUE(string->IsHex());
    EXPECT_TRUE(target.RawValueAt(1)->IsNull());
    EXPECT_NE(target.RawValueAt(1), source.RawValueAt(1));
    EXPECT_EQ(target.RawValueAt(2)->As<TvqPDDictionary>()->Document(), &document);
}

// The storage sorts only what was appended since the last sort and merges it
// in; whatever the mix of operations, the observable order must be that of a
// stable sort of the whole list at every lookup.
TEST(Dictionary, OrderMatchesAFullStableSortUnderRandomEdits) {
    // The fixed seed repeats the same edits on every run, so the step named in a failure can be
    // reached again.
    std::mt19937 random(12345);
    TvqPDDictionary dictionary(nullptr);
    // Holds the expected entries in insertion order and is sorted at the moments when the
    // dictionary sorts. The sort must be stable to keep equal keys in the order they were added.
    std::vector<std::pair<std::string, int>> model;
    auto sortModel = [&] {
        std::stable_sort(model.begin(), model.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    };
    // Mirrors RemoveEntry: it sorts even if the key is absent, then drops the last entry with that
    // key.
    auto removeFromModel = [&](const std::string& key) {
        sortModel();
        for (auto it = model.rbegin(); it != model.rend(); ++it)
            if (it->first == key) {
                // A reverse iterator refers to the element before its base(). For a match at index
                // 2, it.base() stands at 3 and std::next(it).base() at 2, the one to erase. The
                // return must follow at once, as erasing invalidates the iterators.
                model.erase(std::next(it).base());
                return;
            }
    };
    for (int step = 0; step < 3000; ++step) {
        // Twelve letters, A to L, over 3000 steps make duplicate keys common. The step number as
        // value is unique, so a swap of two equal keys is noticed.
        std::string key(1, static_cast<char>('A' + random() % 12));
        int value = step;
        switch (random() % 4) {
        case 0:
        case 1:
            dictionary.AddEntry(key, Int(value));
            model.emplace_back(key, value);
            break;
        case 2:
            dictionary.SetEntry(key, Int(value));
            removeFromModel(key);
            model.emplace_back(key, value);
            break;
        case 3: {
            dictionary.RemoveEntry(key);
            removeFromModel(key);
            break;
        }
        }
        if (step % 7 == 0) {
            // Sorts the dictionary even if it has no "A". Between these steps appended entries can
            // pile up unsorted, which gives the merge runs of differing length.
            dictionary.LookupRaw("A");
            sortModel();
        }
        ASSERT_EQ(dictionary.Count(), static_cast<int>(model.size()));
        for (int i = 0; i < dictionary.Count(); ++i) {
            ASSERT_EQ(dictionary.KeyAt(i), model[i].first) << "step " << step;
            ASSERT_EQ(IntAt(dictionary.RawValueAt(i)), model[i].second) << "step " << step;
        }
    }
}

TEST(CollectReferences, ElementOrderIntoNestedContainersNotStreams) {
    auto streamDictionary = std::make_shared<TvqPDDictionary>(nullptr);
    // Number 99 must not turn up below: the search does not go into a stream's dictionary.
    streamDictionary->AddEntry("Length", Ref(99));
    auto inner = std::make_unique<TvqPDDictionary>(nullptr);
    inner->AddEntry("K", Ref(3));
    auto nested = std::make_unique<TvqPDArray>(nullptr);
    nested->Add(Ref(2));
    nested->Add(std::move(inner));
    nested->Add(std::make_unique<TvqPDArray>(nullptr));
    TvqPDArray array(nullptr);
    array.Add(Ref(1));
    array.Add(Int(0));
    array.Add(std::move(nested));
    array.Add(std::make_unique<TvqPDStream>(nullptr, streamDictionary));
    array.Add(Ref(5));

    // Expected are 1, then 2 and 3 from the nested array and the dictionary in it, then 5. The
    // integer, the empty array and the stream add nothing. The pointers refer to objects the array
    // owns.
    std::vector<TvqPDIndirectRef*> found;
    array.CollectReferences(found);
    EXPECT_EQ(Numbers(found), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(found[0], array.RawItem(0)) << "the stored references themselves";

    TvqPDDictionary dictionary(nullptr);
    dictionary.AddEntry("Z", Ref(10));
    dictionary.AddEntry("A", Ref(11));
    found.clear();
    dictionary.CollectReferences(found);
    EXPECT_EQ(Numbers(found), (std::vector<int>{10, 11})) << "entries in their current order";
    // This lookup sorts /A before /Z, so the same two references now come out as 11, 10.
    dictionary.Lookup("A");
    found.clear();
    dictionary.CollectReferences(found);
    EXPECT_EQ(Numbers(found), (std::vector<int>{11, 10}));
}
