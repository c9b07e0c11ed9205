// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/OutFile.h"
#include "listops/RowJoiner.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

TEST(RowJoinerTest, NormaliseDropsRepeatedAndEmptyFieldsAndJoinsWithCommas) {
  struct TCase {
    const char* Row;
    const char* Expected;
  };
  const TCase cases[] = {
      {"a@x.com,1,1", "a@x.com,1"},
      {"a@x.com\t1\t2", "a@x.com,1,2"},
      {"a@x.com,,2,,2,3", "a@x.com,2,3"},
      {"a@x.com,a@x.com", "a@x.com,a@x.com"},  // the key field is not compared
      {"k,1,11,1", "k,1,11"},                  // same length and bytes only
      {"a@x.com,\"Smith, J\",\"Smith, J\",x", "a@x.com,\"Smith, J\",x"},
      {"a@x.com,\"say \"\"hi, there\"\"\",y", "a@x.com,\"say \"\"hi, there\"\"\",y"},
      {"a@x.com", "a@x.com"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TRowJoiner::Normalise(c.Row), c.Expected) << c.Row;
}

class RowJoinerFileTest : public test::TTempDirTest {
 protected:
  std::string Join(const std::vector<std::string>& rows) {
    const auto name = Path("joined.txt");
    {
      TOutFile out;
      out.Open(name);
      TRowJoiner joiner(out);
      for (const auto& row : rows) joiner.AddRow(row);
      joiner.Finish();
      out.Close();
    }
    return test::ReadFile(name);
  }
};

TEST_F(RowJoinerFileTest, JoinsRowsOfOneAddressAgainstTheGroupsFirstRow) {
  EXPECT_EQ(Join({"a@x.com,1,2", "a@x.com,2,3", "b@x.com,1,1", "c@x.com\t5", "c@x.com\t6"}),
            "a@x.com,1,2,3\r\nb@x.com,1\r\nc@x.com,5,6\r\n");
  // Fields are looked up in the first row only, so one appended by an earlier row comes again.
  EXPECT_EQ(Join({"a@x.com,1", "a@x.com,2", "a@x.com,2,3"}), "a@x.com,1,2,2,3\r\n");
  // The address field need not be the first field; the key field of a joined row is compared too.
  EXPECT_EQ(Join({"John,j@x.com", "Johnny,j@x.com,7"}), "John,j@x.com,Johnny,7\r\n");
}

TEST_F(RowJoinerFileTest, RowsWithoutAnAddressStaySeparate) {
  EXPECT_EQ(Join({"no address,1", "no address,2", "other"}), "no address,1\r\nno address,2\r\nother\r\n");
  EXPECT_EQ(Join({}), "");
}

}  // namespace
}  // namespace brenvik
