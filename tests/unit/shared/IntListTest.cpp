// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared/IntList.h"

#include <gtest/gtest.h>

#include "support/TestDir.h"

namespace brenvik {
namespace {

class IntListTest : public test::TTempDirTest {};

TEST_F(IntListTest, SortedNoDuplicatesKeepsOrderAndDropsRepeats) {
  TIntList list;
  for (int32_t v : {5, 3, 9, 3, 1}) list.Add(v);
  EXPECT_EQ(list.Items(), (std::vector<int32_t>{5, 3, 9, 3, 1}));
  list.SetNoDuplicates(true);
  list.SetSorted(true);  // sorts at once and drops the repeated 3
  EXPECT_EQ(list.Items(), (std::vector<int32_t>{1, 3, 5, 9}));
  EXPECT_EQ(list.Add(4), 2);
  EXPECT_EQ(list.Add(5), 3);  // present: not added again
  EXPECT_EQ(list.Items(), (std::vector<int32_t>{1, 3, 4, 5, 9}));
  EXPECT_EQ(list.IndexOf(9), 4);
  EXPECT_EQ(list.IndexOf(2), -1);
}

TEST_F(IntListTest, SortedWithDuplicatesInsertsInOrder) {
  TIntList list;
  list.SetSorted(true);
  for (int32_t v : {2, 1, 2, 0}) list.Add(v);
  EXPECT_EQ(list.Items(), (std::vector<int32_t>{0, 1, 2, 2}));
  EXPECT_THROW(list.Insert(0, 7), EIntListError);  // would break the order
}

TEST_F(IntListTest, BoundsAreChecked) {
  TIntList list;
  list.Add(10);
  list.Insert(1, 20);  // the index may equal Count
  list.Insert(0, 5);
  EXPECT_EQ(list.Items(), (std::vector<int32_t>{5, 10, 20}));
  try {
    list.Get(3);
    FAIL() << "no error";
  } catch (const EIntListError& error) {
    EXPECT_STREQ(error.what(), "List index out of bounds (3)");
  }
  EXPECT_THROW(list.Get(-1), EIntListError);
  EXPECT_THROW(list.Insert(5, 1), EIntListError);
  try {
    list.SetCapacity(2);
    FAIL() << "no error";
  } catch (const EIntListError& error) {
    EXPECT_STREQ(error.what(), "List capacity out of bounds (2)");
  }
}

TEST_F(IntListTest, CapacityGrowsByTheRule) {
  TIntList list;
  std::vector<int32_t> capacities;
  for (int32_t i = 0; i < 120; ++i) {
    const int32_t before = list.Capacity();
    list.Add(i);
    if (list.Capacity() != before) capacities.push_back(list.Capacity());
  }
  // +4 up to 8, +16 up to 64, then a quarter.
  EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147}));
}

}  // namespace
}  // namespace brenvik
