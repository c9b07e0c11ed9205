// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

class TOutFile;

// Folds adjacent rows that carry the same address into one row ("Join rows by email"). Each
// row is first normalised: fields end at "," or TAB (a field that starts with a double quote
// runs to its closing quote; doubled quotes inside belong to it); the first field stays as it
// is; among the further fields a repeat of an earlier one and an empty field are dropped; the
// fields are joined with ",". A row whose address field (the first field holding "@") equals
// that of the group's first row adds each of its fields that the first row lacks, as "," +
// field; any other row starts a new group. Rows without an address never join.
// Buffers are reused from row to row; nothing is allocated per row once they have grown.
class TRowJoiner {
 public:
  // Joined rows go to `out` (one WriteLine per finished row). `out` must outlive the joiner.
  explicit TRowJoiner(TOutFile& out) : out_(out) {}

  // Adds the next row (without its line end). Rows of one address must be adjacent.
  void AddRow(std::string_view row);
  // Writes the open row.
  void Finish();

  // The normalised form of `row` (exposed for tests).
  static std::string Normalise(std::string_view row);

 private:
  struct TSpan {
    size_t Start;
    size_t Length;
  };
  // Splits `text` into fields, quoted fields kept whole.
  static void SplitFields(std::string_view text, std::vector<TSpan>& fields);
  // Rebuilds `row` into `target`, and the spans of the kept fields into `fields`; `scratch`
  // holds the raw fields.
  static void NormaliseInto(std::string_view row, std::vector<TSpan>& scratch, std::string& target,
                            std::vector<TSpan>& fields);
  static std::string_view AddressField(std::string_view text) noexcept;
  bool InFirstRow(std::string_view field) const noexcept;

  TOutFile& out_;
  bool open_ = false;
  std::string joined_;  // the open output row
  std::string first_;   // the group's first row, normalised
  std::vector<TSpan> firstFields_;
  std::string_view firstAddress_;  // inside first_; empty: the group joins nothing
  std::string line_;               // the current row, normalised
  std::vector<TSpan> lineFields_;
  std::vector<TSpan> rawFields_;
};

}  // namespace brenvik
