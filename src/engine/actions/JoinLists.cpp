// SPDX-License-Identifier: GPL-3.0-or-later
// The Join Lists action: two lists combined column-wise, line by line, by a key or by a number
// range.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "engine/MailListUtils.h"
#include "engine/io/InFile.h"
#include "engine/io/WorkFiles.h"
#include "engine/sort/TempFile.h"

namespace brenvik {

namespace {

// Field numbers 1..40 in settings map to field indexes 0..39.
constexpr int kMaxJoinFields = 40;

bool IsFieldDelimiter(char c) {
  return c == ',' || c == '\t';
}

// A line cut at every "," and TAB into at most 40 fields (the last one holds the rest).
class TFields {
 public:
  // Views point into `line`, which must outlive them. "a,b\tc" gives "a","b","c"; "a," gives "a"
  // and an empty field; an empty line gives one empty field.
  void Split(std::string_view line) {
    count_ = 0;
    size_t start = 0;
    for (;;) {
      // The 40th field takes the rest of the line, delimiters included.
      if (count_ == kMaxJoinFields - 1) {
        fields_[count_++] = line.substr(start);
        return;
      }
      size_t end = start;
      while (end < line.size() && !IsFieldDelimiter(line[end])) ++end;
      fields_[count_++] = line.substr(start, end - start);
      if (end >= line.size()) return;
      start = end + 1;
    }
  }
  int Count() const noexcept { return count_; }
  // Any index outside [0, count) is false, negative ones included.
  bool Has(int index) const noexcept { return index >= 0 && index < count_; }
  std::string_view operator[](int index) const noexcept { return fields_[static_cast<size_t>(index)]; }

 private:
  std::string_view fields_[kMaxJoinFields];
  int count_ = 0;
};

// Trims blanks on both sides.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A whole decimal number 1..40, or 0.
int FieldNumber(std::string_view text) {
  // More than two digits gives 0, as do non-digits: " 7 " gives 7, "07" gives 7, "41" gives 0.
  text = Trim(text);
  if (text.empty() || text.size() > 2) return 0;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= kMaxJoinFields ? value : 0;
}

// One input of the join with its current line.
struct TJoinInput {
  TInFile Reader;
  TFields Fields;
  bool Open(const TFileName& name, bool skipHeader) {
    Reader.OpenFile(name);
    // Returns whether a data line is current after the optional header skip.
    if (skipHeader && Reader.HasLine()) Reader.ReadLine();
    return Reader.HasLine();
  }
};

}  // namespace

void TMailListUtils::SetFieldList(int side, std::string_view text) {
  (side == 1 ? Fields1 : Fields2) = ParseFieldListText(text);
}

TMailListUtils::TFieldList TMailListUtils::ParseFieldListText(std::string_view text) {
  TFieldList list;
  // "*" selects all 40 indexes with All set, which lets Compose drop fields a line lacks instead
  // of leaving empty slots.
  if (Trim(text) == "*") {
    list.All = true;
    for (int i = 0; i < kMaxJoinFields; ++i) list.Fields.push_back(i);
    return list;
  }
  // Comma-separated items, each "n" or "n-m", stored 0-based and capped at 40 entries; bad items
  // are skipped. "2,5-7,x,9-3" gives 1,4,5,6. Empty text gives an empty list, which Compose takes
  // as the whole line.
  while (!text.empty() && list.Fields.size() < kMaxJoinFields) {
    const size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    const size_t dash = item.find('-');
    const int from = FieldNumber(item.substr(0, dash));
    const int to = dash == std::string_view::npos ? from : FieldNumber(item.substr(dash + 1));
    // An item such as "3-" has to 0 and is skipped, like a reversed range.
    if (from == 0 || to == 0 || to < from) continue;
    for (int k = from; k <= to && list.Fields.size() < kMaxJoinFields; ++k) list.Fields.push_back(k - 1);
  }
  return list;
}

namespace {

// Composes output lines of one join from its settings.
class TJoinComposer {
 public:
  TJoinComposer(char delimiter, const TMailListUtils::TFieldList& fields1,
                const TMailListUtils::TFieldList& fields2)
      : delimiter_(delimiter), fields_{&fields1, &fields2} {}

  // A side that picks no fields copies the whole line, so its Split can be skipped.
  bool Picks(int side) const { return !fields_[side]->Fields.empty(); }

  // The first file's part, then (when `second` is given) the delimiter and the second's part.
  const std::string& Compose(const TJoinInput* first, const TJoinInput* second) {
    // line_ is reused; the returned reference holds only until the next Compose.
    line_.clear();
    if (first) AppendPart(0, *first);
    if (first && second) AppendDelimiter();
    if (second) AppendPart(1, *second);
    return line_;
  }

 private:
  void AppendDelimiter() {
    // A zero delimiter joins parts with nothing between them.
    if (delimiter_ != 0) line_.push_back(delimiter_);
  }
  void AppendPart(int side, const TJoinInput& input) {
    const TMailListUtils::TFieldList& list = *fields_[side];
    if (list.Fields.empty()) {
      line_.append(input.Reader.Line());
      return;
    }
    bool firstField = true;
    for (int index : list.Fields) {
      const bool has = input.Fields.Has(index);
      // Under "*" a missing field is dropped entirely; with an explicit list it still gets its
      // delimiter and an empty slot, so with list 1,3 the line "a,b" gives "a," and columns stay
      // aligned.
      if (!has && list.All) continue;
      if (!firstField) AppendDelimiter();
      firstField = false;
      if (has) line_.append(input.Fields[index]);
    }
  }

  char delimiter_;
  const TMailListUtils::TFieldList* fields_[2];
  std::string line_;
};

}  // namespace

void TMailListUtils::JoinLists(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Join Lists", [&]() -> std::string {
    // Mode 0 pairs lines by position, mode 1 matches equal keys, mode 2 matches a number against a
    // from/to range.
    const bool matching = JoinMode != 0;
    TOutputTarget output = TOutputTarget::WithBackup(OutputFile, RemoveBackupFiles);
    std::optional<TOutputTarget> unmatched;
    if (matching && !UnmatchedFile.empty())
      unmatched.emplace(TOutputTarget::WithBackup(UnmatchedFile, RemoveBackupFiles));
    // Used when the user stops: outputs are closed and the targets told they were stopped, and the
    // action still returns an empty message.
    const auto stopped = [&] {
      OutFile->Close();
      OutFile2->Close();
      output.Stopped();
      if (unmatched) unmatched->Stopped();
      return std::string();
    };

    // The sorter orders by a column only for multi-column lists; otherwise it would sort whole
    // lines and the merge below would miss partners.
    const auto sortFirst = [&](const TFileName& file, int column, bool header) {
      // SortFileBy reads these members, so they are saved, set for a single-column sort with this
      // file's header setting, and restored afterwards.
      const bool keepHeaders = KeepHeaders;
      const int sortColumn = SortByColumn;
      const bool multiColumn = MultiColumn;
      KeepHeaders = header;
      // column is a 0-based field index; SortByColumn counts from 1.
      SortByColumn = column + 1;
      MultiColumn = true;
      const bool done = SortFileBy(file, {}, RemoveBackupFiles, JoinMode == 2 ? keyNumber : keyNone);
      KeepHeaders = keepHeaders;
      SortByColumn = sortColumn;
      MultiColumn = multiColumn;
      return done;
    };
    if (SortFirst1 && !sortFirst(JoinFirstFile, KeyColumn1, SkipHeader1)) return stopped();
    // In range mode the second file is sorted by the low end of its ranges.
    if (SortFirst2 && !sortFirst(JoinSecondFile, JoinMode == 2 ? RangeFromColumn : KeyColumn2, SkipHeader2))
      return stopped();

    try {
      OutFile->Open(output.WorkName());
      if (unmatched) OutFile2->Open(unmatched->WorkName());
      TJoinInput first, second;
      bool has1 = first.Open(JoinFirstFile, SkipHeader1);
      bool has2 = second.Open(JoinSecondFile, SkipHeader2);
      Process->BeginStage(
          "files \"" + JoinFirstFile.string() + "\",\"" + JoinSecondFile.string() + "\"\r\nJoin Lists...",
          static_cast<int64_t>(first.Reader.FileSize() + second.Reader.FileSize()));
      TJoinComposer composer(JoinDelimiter, Fields1, Fields2);

      // Matching forms: whether the second file's current line is the first line's partner,
      // advancing the second file past lines that sort before it.
      const auto findPartner = [&]() -> bool {
        first.Fields.Split(first.Reader.Line());
        // A first line lacking the key column has no partner and leaves the second file where it
        // is.
        if (!first.Fields.Has(KeyColumn1)) return false;
        const std::string_view key = first.Fields[KeyColumn1];
        const uint32_t number = JoinMode == 2 ? ParseNumberKey(key.data(), key.size()) : 0;
        // Both files must be sorted ascending by key: the second file only moves forward, so its
        // current line can serve several first lines with the same key, but once passed it is
        // never seen again.
        while (has2) {
          second.Fields.Split(second.Reader.Line());
          if (JoinMode == 1) {
            if (!second.Fields.Has(KeyColumn2)) {
              has2 = second.Reader.ReadLine();
              continue;
            }
            // Byte-wise comparison; order > 0 means the second line's key sorts earlier and can't
            // match any later first line, so it is skipped. order < 0 keeps it for later first
            // lines.
            const int order = key.compare(second.Fields[KeyColumn2]);
            if (order > 0) {
              has2 = second.Reader.ReadLine();
              continue;
            }
            return order == 0;
          }
          if (!second.Fields.Has(RangeFromColumn) || !second.Fields.Has(RangeToColumn)) {
            has2 = second.Reader.ReadLine();
            continue;
          }
          const std::string_view low = second.Fields[RangeFromColumn];
          const std::string_view high = second.Fields[RangeToColumn];
          // With number 150, a range 100-120 is skipped, 140-200 is a partner, and 160-200 is no
          // partner but stays current for later first lines.
          if (ParseNumberKey(high.data(), high.size()) < number) {
            has2 = second.Reader.ReadLine();
            continue;
          }
          return number >= ParseNumberKey(low.data(), low.size());
        }
        return false;
      };

      // Matching stops at the end of the first file, leaving the rest of the second unread;
      // pairing runs until both files end.
      while (matching ? has1 : (has1 || has2)) {
        Process->SetProgress(first.Reader.BytesRead() + second.Reader.BytesRead());
        if (Process->Terminated()) break;
        if (!matching) {
          const bool both = has1 && has2;
          const bool keep = both || (has1 ? KeepUnpaired1 : KeepUnpaired2);
          if (keep) {
            if (has1 && composer.Picks(0)) first.Fields.Split(first.Reader.Line());
            if (has2 && composer.Picks(1)) second.Fields.Split(second.Reader.Line());
            OutFile->WriteLine(composer.Compose(has1 ? &first : nullptr, has2 ? &second : nullptr));
          }
          if (has1) has1 = first.Reader.ReadLine();
          if (has2) has2 = second.Reader.ReadLine();
          continue;
        }
        const bool partner = findPartner();
        // An unmatched first line goes to the unmatched file if any, and also to the output alone
        // unless OnlyMatched.
        if (!partner) {
          if (unmatched) OutFile2->WriteLine(first.Reader.Line());
          if (OnlyMatched) {
            has1 = first.Reader.ReadLine();
            continue;
          }
        }
        OutFile->WriteLine(composer.Compose(&first, partner ? &second : nullptr));
        // Only the first file advances; the second keeps its line for a following first line with
        // the same key.
        has1 = first.Reader.ReadLine();
      }
      if (Process->Terminated()) return stopped();
      OutFile->Close();
      OutFile2->Close();
      output.Commit();
      if (unmatched) unmatched->Commit();
    } catch (...) {
      // Errors from closing are swallowed so the original exception is the one rethrown after the
      // work files are abandoned.
      try {
        OutFile->Close();
        OutFile2->Close();
      } catch (...) {
      }
      output.Abandon();
      if (unmatched) unmatched->Abandon();
      throw;
    }
    return std::string();
  });
}

}  // namespace brenvik
