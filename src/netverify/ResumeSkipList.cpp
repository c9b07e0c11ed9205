// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/ResumeSkipList.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/runtime/Errors.h"

namespace brenvik {

namespace {

uint64_t Hash(std::string_view line) {
  return std::hash<std::string_view>{}(line);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string_view TResumeSkipList::WithoutReason(std::string_view line) {
  static constexpr std::string_view kTag = ",ERROR";
  // Searching again from at + 1 lets a later, well-formed tag match after an earlier one that did
  // not.
  for (size_t at = line.find(kTag); at != std::string_view::npos; at = line.find(kTag, at + 1)) {
    size_t i = at + kTag.size();
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
    const size_t digits = i;
    while (i < line.size() && IsDigit(line[i])) ++i;
    if (i > digits && i < line.size() && line[i] == ',') return line.substr(0, at);
  }
  return line;
}

void TResumeSkipList::Add(std::string_view line) {
  // Empty lines are never counted. Take looks up the line as given, so only the stored side loses
  // its reason.
  if (!line.empty()) ++counts_[Hash(WithoutReason(line))];
}

void TResumeSkipList::AddFile(const TFileName& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return;
  std::ifstream in(file, std::ios::binary);
  if (!in) RaiseOSError(errno);
  std::string text;       // a line that runs over a block boundary
  uint64_t complete = 0;  // bytes up to the last line break
  uint64_t offset = 0;
  std::string block(1 << 16, '\0');
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const size_t got = static_cast<size_t>(in.gcount());
    size_t start = 0;
    for (size_t i = 0; i < got; ++i) {
      // Both CR and LF end a line; Add ignores the empty piece between a CR and its LF.
      if (block[i] != '\n' && block[i] != '\r') continue;
      const std::string_view piece(block.data() + start, i - start);
      if (text.empty()) {
        Add(piece);
      } else {
        Add(text.append(piece));
        text.clear();
      }
      start = i + 1;
      complete = offset + i + 1;
    }
    text.append(block.data() + start, got - start);
    offset += got;
  }
  // Example: "x\ny" has complete 2 and offset 3, so the file is cut to 2 bytes and "y" is neither
  // added nor kept.
  if (offset != complete) {
    in.close();
    // The file is being continued by this run: the cut line would stay in it as a fragment.
    std::filesystem::resize_file(file, complete, error);
    if (error) RaiseOSError(error.value());
  }
}

bool TResumeSkipList::Take(std::string_view line) {
  const auto it = counts_.find(Hash(line));
  if (it == counts_.end()) return false;
  // Erasing at zero keeps Size equal to the number of distinct hashes still to skip.
  if (--it->second == 0) counts_.erase(it);
  return true;
}

}  // namespace brenvik
