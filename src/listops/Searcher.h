// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik {

// The upper-case table every searcher compares through: A-Z folding only, so that bytes of
// UTF-8 sequences never fold onto each other.
const std::array<unsigned char, 256>& UpperCaseTable() noexcept;

// A searcher for many strings at once in one text, letter case ignored.
// With Anchors set, a pattern "^t" matches only at the start of the text, "t$" only at its end
// and "^t$" only the whole text. The text is searched as if it ended in exactly one LF (a
// trailing CR LF or LF is replaced by it, a missing line end added), so a pattern ending in LF
// matches only at the end. Finding is const and may run on several threads at once.
class TSearcher {
 public:
  virtual ~TSearcher() = default;

  virtual void Clear() = 0;
  // Replaces the patterns; empty ones are skipped. Indexes reported by Find are positions in
  // `patterns`.
  virtual void Load(const std::vector<std::string>& patterns) = 0;
  // The 1-based position in the text where a pattern matched and that pattern's index, or 0
  // and index -1 when none did. An empty text never matches.
  virtual size_t Find(std::string_view text, int& index) const = 0;
  virtual bool IsEmpty() const = 0;

  bool Anchors = false;

 protected:
  // A loaded pattern as stored: the text to compare (anchors stripped, "$" turned into LF) and
  // its index in the loaded list.
  struct TPattern {
    std::string Text;
    int Index;
  };
  // Splits `patterns` into floating and start-anchored ones by the anchors rule.
  void Prepare(const std::vector<std::string>& patterns, std::vector<TPattern>& floating,
               std::vector<TPattern>& anchored) const;
  // The text without its line end (a trailing LF or CR LF); the searched text is this plus LF.
  static std::string_view Body(std::string_view text) noexcept;
};

// Patterns compared directly at every position: cheap to load, for few patterns.
class TSearchList : public TSearcher {
 public:
  void Clear() override;
  void Load(const std::vector<std::string>& patterns) override;
  // Start-anchored patterns first (at position 1 only), then each floating pattern at every
  // position, in list order; the first hit wins.
  size_t Find(std::string_view text, int& index) const override;
  bool IsEmpty() const override { return floating_.empty() && anchored_.empty(); }

 protected:
  std::vector<TPattern> floating_;
  std::vector<TPattern> anchored_;
};

}  // namespace brenvik
