// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "listops/HashedStringList.h"

namespace brenvik {
namespace {

// The expected values are the hash applied by hand: each byte rotates the 32-bit value left by
// two, then XORs the byte in. For "AB", 0x41 becomes 0x104, and XOR 0x42 gives 0x146.
TEST(StringHashTest, HashRotatesLeftByTwoAndXorsEachByte) {
  TVStringHash hash(256);
  EXPECT_EQ(hash.HashOf(""), 0u);
  EXPECT_EQ(hash.HashOf("A"), 0x41u);
  EXPECT_EQ(hash.HashOf("AB"), (0x41u << 2) ^ 0x42u);
  // Seventeen bytes of 0xFF rotate bits across the 32-bit boundary.
  uint32_t h = 0;
  // The rotation is written separately from the class, so HashOf is checked against its own
  // reference and not against itself.
  for (int i = 0; i < 17; ++i) h = ((h << 2) | (h >> 30)) ^ 0xFFu;
  EXPECT_EQ(hash.HashOf(std::string(17, '\xFF')), h);
}

// Seven buckets and a repeated key show that entries with the same key are kept side by side
// instead of being overwritten.
TEST(StringHashTest, AddValueOfRemoveAndClear) {
  TVStringHash hash(7);
  EXPECT_EQ(hash.ValueOf("k"), -1);
  hash.Add("k", 1);
  hash.Add("k", 2);
  hash.Add("K", 3);
  EXPECT_EQ(hash.ValueOf("k"), 2) << "a key added twice gives the value added last";
  // Here MinValueOf gives 1, the earlier of the two values stored under "k".
  EXPECT_EQ(hash.MinValueOf("k"), 1);
  EXPECT_EQ(hash.ValueOf("K"), 3) << "keys are case-sensitive";
  // Remove needs both the key and the value to match. The value 3 belongs to "K", not to "k", so
  // nothing is removed.
  EXPECT_FALSE(hash.Remove("k", 3));
  EXPECT_TRUE(hash.Remove("k", 2));
  EXPECT_EQ(hash.ValueOf("k"), 1);
  hash.Add("other", 9);  // reuses the removed slot
  // Three items remain: "k" with 1, "K" with 3 and "other" with 9.
  EXPECT_EQ(hash.ItemCount(), 3u);
  EXPECT_EQ(hash.ValueOf("other"), 9);
  hash.Clear();
  EXPECT_EQ(hash.ValueOf("k"), -1);
  EXPECT_EQ(hash.ItemCount(), 0u);
}

// Because HashOf is virtual, every key here lands in bucket 5 of the 16. All 50 entries then share
// one chain, so lookups must compare the keys themselves rather than rely on the hash.
TEST(StringHashTest, DescendantsMayChangeTheHash) {
  struct TOneBucket : TVStringHash {
    TOneBucket() : TVStringHash(16) {}
    uint32_t HashOf(std::string_view) const noexcept override { return 5; }
  } hash;
  for (int i = 0; i < 50; ++i) hash.Add("key" + std::to_string(i), i);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(hash.ValueOf("key" + std::to_string(i)), i);
}

TEST(HashedStringListTest, ValuesReadWriteAndDelete) {
  TVHashedStringList list;
  list.Add("plain line");
  list.SetValues("cFile", "File");
  list.SetValues("cAdd", "Add");
  EXPECT_EQ(list.Values("CFILE"), "File") << "not case-sensitive by default";
  list.SetValues("cfile", "Fichier");
  EXPECT_EQ(list.Count(), 3);
  // Index 1 holds the replaced entry because "plain line" sits at index 0. The entry keeps its
  // position and takes the spelling of the name from the new call.
  EXPECT_EQ(list[1], "cfile=Fichier") << "the entry is replaced in place";
  EXPECT_EQ(list.Values("cFile"), "Fichier");
  EXPECT_EQ(list.Values("missing", "default"), "default");
  EXPECT_EQ(list.IndexOfName("plain line"), -1) << "an entry without separator has no name";
  // Setting an empty value deletes the entry, so the count drops to 2 and "cAdd" moves up to index
  // 1.
  list.SetValues("cFile", "");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.IndexOfName("cAdd"), 1);
  EXPECT_EQ(list.IndexOf("PLAIN LINE"), 0);

  // After the switch, lookups that used to fold letter case must now respect it, for whole entries
  // as well as names.
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("PLAIN LINE"), -1);
  EXPECT_EQ(list.IndexOf("plain line"), 0);
  // With a space as the separator, "plain line" splits into the name "plain" and the value "line".
  list.SetNameValueSeparator(' ');
  EXPECT_EQ(list.IndexOfName("plain"), 0);
  EXPECT_EQ(list.ValueFromIndex(0), "line");
}

TEST(HashedStringListTest, ObjectsAreReleasedWithTheirEntries) {
  TVHashedStringList list;
  auto object = std::make_shared<int>(7);
  list.Add("a", object);
  list.Add("b", object);
  // The count is one for the local pointer plus one for each entry holding it. Delete drops one of
  // them and Clear drops the other.
  EXPECT_EQ(object.use_count(), 3);
  list.Delete(0);
  EXPECT_EQ(object.use_count(), 2);
  list.Clear();
  EXPECT_EQ(object.use_count(), 1);
}

// The model upper-cases ASCII letters only, to compare without case the way the list does by
// default.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// Every change keeps the lookups equal to a plain scan for the first matching entry.
TEST(HashedStringListTest, LookupsMatchAPlainScanThroughRandomChanges) {
  // A fixed seed makes a failure happen again at the same reported step.
  std::mt19937 random(12345);
  // Few distinct names and values, so duplicates are common; some entries have no separator.
  const auto entry = [&] {
    // Names come from 'a' to 'd'. Three entries in four get "=0", "=1" or "=2"; the rest have no
    // separator and so no name.
    std::string text(1, static_cast<char>('a' + random() % 4));
    if (random() % 4) text += "=" + std::to_string(random() % 3);
    return text;
  };
  TVHashedStringList list(4);
  std::vector<std::string> model;
  for (int step = 0; step < 3000; ++step) {
    const auto op = random() % 5;
    const std::string text = entry();
    // When the model is empty, the step always adds, because Insert at a random place, Delete and
    // Put all need an existing index.
    if (op <= 1 || model.empty()) {
      list.Add(text);
      model.push_back(text);
    } else if (op == 2) {
      // The range runs to size + 1 so that inserting at the very end is also covered.
      const auto at = random() % (model.size() + 1);
      list.Insert(static_cast<int>(at), text);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), text);
    } else if (op == 3) {
      const auto at = random() % model.size();
      list.Delete(static_cast<int>(at));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      const auto at = random() % model.size();
      list.Put(static_cast<int>(at), text);
      model[at] = text;
    }
    const std::string probe = entry();
    const std::string name = probe.substr(0, 1);
    int firstText = -1, firstName = -1;
    for (size_t i = 0; i < model.size(); ++i) {
      // Only the first match counts. With many duplicates, this checks that the list still reports
      // the lowest index after inserts and deletes have shifted the entries.
      if (firstText < 0 && Upper(model[i]) == Upper(probe)) firstText = static_cast<int>(i);
      const auto separator = model[i].find('=');
      if (firstName < 0 && separator != std::string::npos &&
          Upper(model[i].substr(0, separator)) == Upper(name))
        firstName = static_cast<int>(i);
    }
    // ASSERT stops the test at the first step where the list and the model disagree.
    ASSERT_EQ(list.IndexOf(probe), firstText) << "step " << step;
    ASSERT_EQ(list.IndexOfName(name), firstName) << "step " << step;
  }
}

}  // namespace
}  // namespace brenvik
