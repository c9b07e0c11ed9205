// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// "Extract Usernames" and "Extract Domains": the text before, or after, the first "@".
class TAddressPartExtractor {
 public:
  // `domain`: the part after the "@"; `multiColumn`: the part stops at the "," or TAB that
  // bounds the address field.
  TAddressPartExtractor(bool domain, bool multiColumn) : domain_(domain), multiColumn_(multiColumn) {}
  // The part of `line` to write; empty when the line has no "@" or the part is empty.
  std::string_view Extract(std::string_view line) const noexcept;

 private:
  bool domain_;
  bool multiColumn_;
};

// "Extract Fields": the listed fields of each line, in the order listed, joined by the line's
// first delimiter ("," when it has none). Quoted fields keep their quotes (see ExtractFieldEnd).
class TFieldExtractor {
 public:
  static constexpr size_t kMaxFields = 40;
  // `fields`: 0-based field numbers; `all`: the list was "*", so fields the line does not have
  // are left out instead of written empty.
  TFieldExtractor(std::vector<int> fields, bool all) : fields_(std::move(fields)), all_(all) {}
  // Puts the output of `line` into `out`; false when it would be empty.
  bool Extract(std::string_view line, std::string& out);

 private:
  std::vector<int> fields_;
  bool all_;
  std::string_view parts_[kMaxFields];
};

// "Calculate Hash": the digest of the salt and the address of each line, laid out by the output
// format (TMiscHashFormat). The address is the address field with `multiColumn`, else the whole
// line as written.
class THashExtractor {
 public:
  static constexpr size_t kMaxSalt = 64;
  THashExtractor(int hashKind, std::string_view salt, bool hexPrefix, int format, bool multiColumn);
  ~THashExtractor();
  THashExtractor(const THashExtractor&) = delete;
  THashExtractor& operator=(const THashExtractor&) = delete;

  // Puts the hash line of `line` into `out`; false when the line has no "@".
  bool Extract(std::string_view line, std::string& out);
  // The hex digest (with its prefix) of the last line extracted.
  std::string_view Digest() const noexcept { return hex_; }

 private:
  void Compute(std::string_view address);

  struct TContext;
  std::unique_ptr<TContext> context_;
  std::string salt_;
  bool hexPrefix_;
  int format_;
  bool multiColumn_;
  std::string hex_;
};

}  // namespace brenvik
