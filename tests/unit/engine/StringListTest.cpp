// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/Errors.h"
#include "engine/text/SyncWriteStringList.h"
#include "engine/text/UTF8StringData.h"
#include "engine/text/VStringList.h"

namespace brenvik {
namespace {

// ---- TUTF8StringData ----

TEST(StringDataTest, AppendCodePointUsesTheShortestForm) {
  const std::vector<std::pair<uint32_t, std::string>> cases = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, ""},  // beyond Unicode: ignored
  };
  TUTF8StringData data;
  for (const auto& [codePoint, bytes] : cases) {
    // Clear resets the buffer so each code point is measured on its own. Count is the number of
    // bytes, so it must equal the expected length before the bytes are compared.
    data.Clear();
    data.AppendCodePoint(codePoint);
    ASSERT_EQ(data.Count(), bytes.size()) << std::hex << codePoint;
    // CopyTo writes into an existing string, so the destination is presized with filler to exactly
    // the encoded length.
    std::string out(bytes.size(), '?');
    data.CopyTo(out, 0);
    EXPECT_EQ(out, bytes) << std::hex << codePoint;
  }
}

TEST(StringDataTest, CopyToNeedsRoomFromTheOffset) {
  TUTF8StringData data;
  // One ASCII byte plus the two-byte form of U+00E9 makes three bytes in all.
  data.AppendByte('a');
  data.AppendCodePoint(0xE9);
  ASSERT_EQ(data.Count(), 3u);
  std::string dest = "-----";
  // Offset 2 in a five-byte string leaves exactly three bytes of room, so the copy fits and ends
  // at the end of the string.
  data.CopyTo(dest, 2);
  EXPECT_EQ(dest, "--a\xC3\xA9");
  try {
    // From offset 3 only two bytes remain for three, so CopyTo throws with this message. An offset
    // past the end throws as well, and neither failure changes the destination.
    data.CopyTo(dest, 3);
    FAIL() << "no error";
  } catch (const EBrenvikError& error) {
    EXPECT_STREQ(error.what(), "No space for data");
  }
  EXPECT_THROW(data.CopyTo(dest, 9), EBrenvikError);
  EXPECT_EQ(dest, "--a\xC3\xA9") << "nothing copied on failure";
  data.Clear();
  EXPECT_EQ(data.Count(), 0u);
  data.CopyTo(dest, 5);  // nothing to copy fits at the very end
}

// ---- TVStringList ----

std::vector<std::pair<std::string, uint32_t>> Entries(const TVStringList& list) {
  // Snapshots the list as (string, count) pairs in index order, which is the list's sorted order,
  // so whole lists can be compared in one expectation.
  std::vector<std::pair<std::string, uint32_t>> entries;
  for (size_t i = 0; i < list.size(); ++i)
    entries.emplace_back(list.String(static_cast<int>(i)), list.Count(static_cast<int>(i)));
  return entries;
}

using TEntries = std::vector<std::pair<std::string, uint32_t>>;

TEST(VStringListTest, CountsCaseInsensitivelyByDefault) {
  TVStringList list;
  // AddCounted returns the entry's index. By default "A" folds onto the existing "a", which keeps
  // its first spelling while its count rises to 3. SingleCount counts entries seen exactly once,
  // and here there are none.
  EXPECT_EQ(list.AddCounted("a"), 0);
  EXPECT_EQ(list.AddCounted("A"), 0);
  EXPECT_EQ(list.AddCounted("a"), 0);
  EXPECT_EQ(Entries(list), (TEntries{{"a", 3}}));
  EXPECT_EQ(list.SingleCount(), 0u);

  // With case sensitivity on, "A" and "a" are separate entries, and "A" (0x41) sorts before "a".
  // Only "A" is left with a count of one.
  TVStringList exact(true);
  exact.AddCounted("a");
  exact.AddCounted("A");
  exact.AddCounted("a");
  EXPECT_EQ(Entries(exact), (TEntries{{"A", 1}, {"a", 2}}));
  EXPECT_EQ(exact.SingleCount(), 1u);
}

TEST(VStringListTest, KeepsSortedOrderAndFindsInsertionPlaces) {
  TVStringList list;
  for (const char* s : {"mail.ru", "Gmail.com", "yahoo.com", "aol.com", "GMAIL.COM", "_x.org", "zz"})
    list.AddCounted(s);
  // ASCII folding to lower case: "_" (0x5F) sorts before the letters.
  EXPECT_EQ(
      Entries(list),
      (TEntries{
          {"_x.org", 1}, {"aol.com", 1}, {"Gmail.com", 2}, {"mail.ru", 1}, {"yahoo.com", 1}, {"zz", 1}}));
  EXPECT_EQ(list.SingleCount(), 5u);
  // IndexOf folds case the same way the list does, and it returns -1 when the string is absent.
  EXPECT_EQ(list.IndexOf("gmail.COM"), 2);
  EXPECT_EQ(list.IndexOf("hotmail.com"), -1);
  // On a miss, Find still sets index to the insertion place. "hotmail.com" would go between
  // "Gmail.com" and "mail.ru", which is index 3. On a hit it gives the entry's own index.
  int index = -1;
  EXPECT_FALSE(list.Find("hotmail.com", index));
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(list.Find("ZZ", index));
  EXPECT_EQ(index, 5);
  // Clear empties the entries, the single count and the hot cache together.
  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.SingleCount(), 0u);
  EXPECT_TRUE(list.HotCache().empty());
}

TEST(VStringListTest, HotCachePromotesByCountAndFollowsInsertions) {
  TVStringList list;
  list.AddCounted("x");
  list.AddCounted("yy");
  using THot = std::vector<std::tuple<uint32_t, int32_t, uint32_t>>;  // length, index, count
  auto hot = [&list] {
    THot entries;
    for (const auto& e : list.HotCache()) entries.emplace_back(e.Length, e.Index, e.Count);
    return entries;
  };
  // Each new entry joins the cache at the back with count 1, so the cache starts in insertion
  // order.
  EXPECT_EQ(hot(), (THot{{1, 0, 1}, {2, 1, 1}}));
  list.AddCounted("YY");  // a hit moves up past lower counts
  EXPECT_EQ(hot(), (THot{{2, 1, 2}, {1, 0, 1}}));
  list.AddCounted("x");  // equal counts do not pass each other
  EXPECT_EQ(hot(), (THot{{2, 1, 2}, {1, 0, 2}}));
  list.AddCounted("x");
  // The third "x" raises its count to 3, which finally exceeds the 2 of "yy", so it moves ahead.
  EXPECT_EQ(hot(), (THot{{1, 0, 3}, {2, 1, 2}}));

  // An insertion before cached entries shifts their indices.
  EXPECT_EQ(list.AddCounted("a"), 0);
  // Inserting "a" at index 0 shifts the cached indices of "x" and "yy" from 0 and 1 to 1 and 2.
  // "a" itself enters the cache behind them with count 1.
  EXPECT_EQ(hot(), (THot{{1, 1, 3}, {2, 2, 2}, {1, 0, 1}}));
  // "X" folds onto the cached "x" at its shifted index 1, giving count 4. "yy" is then found at
  // index 2 with count 3.
  EXPECT_EQ(list.AddCounted("X"), 1);
  EXPECT_EQ(list.Count(1), 4u);
  EXPECT_EQ(list.AddCounted("yy"), 2);
  EXPECT_EQ(list.Count(2), 3u);
  // Only "a" is still counted once.
  EXPECT_EQ(list.SingleCount(), 1u);
}

TEST(VStringListTest, FullHotCacheDropsItsLastEntry) {
  TVStringList list;
  // Adding 100 makes every key three digits long, so the string order of the keys matches their
  // insertion order.
  auto key = [](int i) { return "k" + std::to_string(100 + i); };
  for (int i = 0; i < 25; ++i) list.AddCounted(key(i));
  // The cache fills to its fixed size and stays at that size as more keys arrive.
  ASSERT_EQ(list.HotCache().size(), TVStringList::kHotCacheSize);
  // All counts are 1: each newcomer takes the last slot.
  for (size_t slot = 0; slot + 1 < TVStringList::kHotCacheSize; ++slot)
    EXPECT_EQ(list.String(list.HotCache()[slot].Index), key(static_cast<int>(slot)));
  // The earlier slots keep keys 0 onward in order. The last slot holds key 24, because each
  // overflowing newcomer replaced the one before it there.
  EXPECT_EQ(list.String(list.HotCache().back().Index), key(24));

  list.AddCounted(key(5));   // cached: to the front with count 2
  list.AddCounted(key(21));  // dropped earlier: found in the list, enters behind the other 2
  EXPECT_EQ(list.String(list.HotCache()[0].Index), key(5));
  EXPECT_EQ(list.String(list.HotCache()[1].Index), key(21));
  EXPECT_EQ(list.HotCache()[1].Count, 2u);
  EXPECT_EQ(list.HotCache().size(), TVStringList::kHotCacheSize);
  // Keys 5 and 21 now have count 2, so 23 of the 25 keys remain singles.
  EXPECT_EQ(list.SingleCount(), 23u);
}

// Many keys with a skewed distribution and random letter case, against a plain map.
TEST(VStringListTest, MatchesAPlainCountingMap) {
  for (const bool caseSensitive : {false, true}) {
    SCOPED_TRACE(caseSensitive ? "case-sensitive" : "case-insensitive");
    // Each mode uses its own fixed seed. The model map is keyed by the lowercased string in the
    // case-insensitive mode, to mirror the list's folding, and it keeps the first spelling seen.
    std::mt19937 random(caseSensitive ? 5 : 6);
    TVStringList list(caseSensitive);
    std::map<std::string, std::pair<std::string, uint32_t>> model;  // key -> first spelling, count
    for (int i = 0; i < 30000; ++i) {
      const double r = std::uniform_real_distribution<double>(0, 1)(random);
      // Cubing a uniform value skews the numbers toward 0. As a result a few keys repeat very
      // often and many appear rarely, which exercises both cache hits and list lookups.
      std::string s = "dom" + std::to_string(static_cast<int>(r * r * r * 3000)) + ".com";
      // About one character in four is uppercased.
      for (char& c : s)
        if (random() % 4 == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      std::string key = s;
      if (!caseSensitive)
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      auto& entry = model[key];
      // The post-increment yields the old count, so the spelling is recorded only on the first
      // sighting of a key.
      if (entry.second++ == 0) entry.first = s;
      const int index = list.AddCounted(s);
      ASSERT_EQ(list.String(index), entry.first);
      ASSERT_EQ(list.Count(index), entry.second);
    }
    TEntries expected;
    size_t singles = 0;
    // std::map iterates in byte order of its keys. The list's entries must come out in that same
    // order, so the list's sort order has to agree with it for the folded keys.
    for (const auto& [key, entry] : model) {
      expected.emplace_back(entry.first, entry.second);
      singles += entry.second == 1;
    }
    EXPECT_EQ(Entries(list), expected);
    EXPECT_EQ(list.SingleCount(), singles);
    // Each cached length must match its string, and a cached count may be at most the list's count
    // for that entry.
    for (const auto& hot : list.HotCache()) {
      EXPECT_EQ(list.String(hot.Index).size(), hot.Length);
      EXPECT_LE(hot.Count, list.Count(hot.Index));
    }
  }
}

TEST(VStringListTest, AddDeleteAndRemoveCountBelowKeepTheCountsRight) {
  TVStringList list;
  for (const char* s : {"b", "c", "c", "d", "e", "e", "e"}) list.AddCounted(s);
  // Add inserts a new entry with the given count, or adds that count to an existing entry. "A" is
  // new at index 0, and "c" goes from 2 to 7 at index 2, after "A" and "b".
  EXPECT_EQ(list.Add("A", 1), 0);
  EXPECT_EQ(list.Add("c", 5), 2);
  EXPECT_EQ(list.Count(2), 7u);
  EXPECT_EQ(list.SingleCount(), 3u);  // A, b, d

  // Deleting "b" removes one single. "e" moves from index 4 to 3, and its cached index must follow
  // that move.
  list.Delete(list.IndexOf("b"));
  EXPECT_EQ(list.SingleCount(), 2u);
  EXPECT_EQ(list.AddCounted("e"), 3) << "cached index follows the deletion";
  EXPECT_EQ(list.Count(3), 4u);

  std::vector<std::string> removed;
  // RemoveCountBelow(2) drops every entry whose count is under 2 and passes each one to the
  // callback in list order.
  list.RemoveCountBelow(2, [&](const std::string& s, uint32_t count) {
    EXPECT_EQ(count, 1u);
    removed.push_back(s);
  });
  EXPECT_EQ(removed, (std::vector<std::string>{"A", "d"}));
  EXPECT_EQ(Entries(list), (TEntries{{"c", 7}, {"e", 4}}));
  EXPECT_EQ(list.SingleCount(), 0u);
  // After the removal the list and its cached indices agree. "d" is re-inserted at 1, between "c"
  // and "e", and "c" is still found at 0.
  EXPECT_EQ(list.AddCounted("d"), 1);
  EXPECT_EQ(list.AddCounted("c"), 0);
  EXPECT_EQ(list.SingleCount(), 1u);
}

TEST(VStringListTest, SwitchingCaseSensitivityResortsAndMerges) {
  TVStringList list(true);
  for (const char* s : {"b", "B", "a", "b"}) list.AddCounted(s);
  EXPECT_EQ(Entries(list), (TEntries{{"B", 1}, {"a", 1}, {"b", 2}}));
  // Turning case sensitivity off re-sorts the list by folded order and merges entries that become
  // equal, summing their counts. "B" with 1 and "b" with 2 become "B" with 3, so only "a" stays
  // single.
  list.SetCaseSensitive(false);
  EXPECT_EQ(Entries(list), (TEntries{{"a", 1}, {"B", 3}}));
  EXPECT_EQ(list.SingleCount(), 1u);
  EXPECT_EQ(list.AddCounted("b"), 1);
  EXPECT_EQ(list.Count(1), 4u);
}

// ---- TSyncWriteStringList ----

TEST(SyncWriteStringListTest, ConcurrentWritersLoseNothing) {
  TSyncWriteStringList list;
  std::vector<std::thread> threads;
  // Eight threads each append 2000 entries and insert "front" at index 0 on every hundredth
  // iteration, 20 times per thread. The object holds the thread number, or -1 for a front entry.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&list, t] {
      for (int i = 0; i < 2000; ++i) {
        list.AddObject("t" + std::to_string(t) + "-" + std::to_string(i), t);
        if (i % 100 == 0) list.InsertObject(0, "front", -1);
      }
    });
  for (auto& thread : threads) thread.join();
  // All 8 × 2020 entries must be present after the threads join.
  ASSERT_EQ(list.size(), 8u * (2000 + 20));
  std::vector<int> perThread(8);
  size_t fronts = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const auto object = list.Object(static_cast<int>(i));
    if (object < 0) {
      ++fronts;
      continue;
    }
    // Each non-front entry's string must start with its own thread's prefix, which shows the
    // string and its object were stored together. Each thread must account for exactly 2000
    // entries.
    EXPECT_EQ(list.String(static_cast<int>(i)).rfind("t" + std::to_string(object) + "-", 0), 0u);
    ++perThread[static_cast<size_t>(object)];
  }
  EXPECT_EQ(fronts, 160u);
  for (const int count : perThread) EXPECT_EQ(count, 2000);
}

TEST(SyncWriteStringListTest, SortsFindsAndEdits) {
  TSyncWriteStringList list;
  list.AddObject("mail.ru", 1);
  list.AddObject("Gmail.com", 2);
  list.AddObject("aol.com", 3);
  // IndexOf works before any sort and is case-insensitive by default. "Gmail.com" is at index 1 in
  // insertion order.
  EXPECT_EQ(list.IndexOf("GMAIL.COM"), 1);
  list.Sort();
  EXPECT_EQ(list.String(0), "aol.com");
  EXPECT_EQ(list.Object(1), 2);
  int index = -1;
  EXPECT_TRUE(list.Find("gmail.com", index));
  EXPECT_EQ(index, 1);
  // After the sort, a miss on "hotmail.com" gives insertion place 2, between "gmail.com" and
  // "mail.ru".
  EXPECT_FALSE(list.Find("hotmail.com", index));
  EXPECT_EQ(index, 2);

  // Exchange swaps strings together with their objects, giving mail.ru, Gmail.com, aol.com.
  // Deleting index 1 then leaves mail.ru (1) and aol.com (3).
  list.Exchange(0, 2);
  EXPECT_EQ(list.String(0), "mail.ru");
  list.Delete(1);
  EXPECT_EQ(list.size(), 2u);
  // CustomSort orders entries with the given comparator, here by object, so mail.ru with 1 stays
  // first.
  list.CustomSort([](const auto& a, const auto& b) { return a.Object < b.Object; });
  EXPECT_EQ(list.String(0), "mail.ru");
  EXPECT_EQ(list.String(1), "aol.com");
  list.Clear();
  EXPECT_TRUE(list.empty());

  // A list constructed with true compares case-sensitively, so a differently cased string is not
  // found.
  TSyncWriteStringList exact(true);
  exact.Add("Gmail.com");
  EXPECT_EQ(exact.IndexOf("gmail.com"), -1);
}

}  // namespace
}  // namespace brenvik
