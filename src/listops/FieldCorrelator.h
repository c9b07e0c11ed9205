// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cleaning/FieldList.h"

namespace brenvik {

// Parameters of Filter Correlated Data (with the engine's InputFile and OutputFile).
struct TCorrelatedDataSettings {
  int KeyField = 0;    // 0-based number of the key field
  TFieldFlags Fields;  // the fields compared with the key (bit 0 = field 1)
  int CharsNum = 3;    // N: length of the common run that correlates two fields
  uint8_t Mode = 0;    // 0 keep the correlated rows, 1 remove them
};

// Decides whether a row's key field shares a run of exactly N characters with one of the
// selected fields; letters A-Z compare equal to a-z, all other bytes exactly.
//
// Rows are split into at most 40 fields at "," and TAB; a field that begins with a double quote
// runs to its closing quote followed by ",", TAB or the line end (a doubled quote is text), and
// is compared without its two enclosing quotes. A field shorter than N never correlates; the key
// field selected as a compared field correlates with itself when it has N characters.
//
// The test is linear in the row's length (expected): the key's N-character windows go into a
// small open-addressing table keyed by a rolling hash, then every window of each selected field
// is looked up in it, and a hash hit is confirmed byte by byte. Buffers are reused from row to
// row.
class TFieldCorrelator {
 public:
  static constexpr int kMaxFields = kMaxRecordFields;

  // REQUIRES: chars >= 1.
  TFieldCorrelator(int keyField, const TFieldFlags& fields, int chars);

  bool Correlated(std::string_view line);

  // The fields of `line` as compared (quotes of a closed quoted field left out), at most 40.
  static void SplitFields(std::string_view line, std::vector<std::string_view>& fields);

 private:
  struct TSlot {
    uint64_t Hash;
    uint32_t Position;  // kEmpty: free slot
  };
  static constexpr uint32_t kEmpty = UINT32_MAX;

  // Fills the table with the key's windows.
  void IndexKey(std::string_view key);
  void Insert(uint64_t hash, uint32_t position);
  bool Contains(uint64_t hash, const char* window) const;
  // Whether any window of `field` is one of the key's.
  bool SharesWindow(std::string_view field) const;
  size_t SlotOf(uint64_t hash) const noexcept { return static_cast<size_t>(hash >> shift_); }

  int keyField_;
  TFieldFlags fields_;
  size_t chars_;
  uint64_t highPower_;  // B^(N-1): the weight of a window's first byte
  std::vector<std::string_view> split_;
  std::vector<TSlot> table_;
  size_t mask_ = 0;
  unsigned shift_ = 63;
  std::string_view key_;
};

}  // namespace brenvik
