// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sort/MergeFile.h"

#include <cstring>
#include <utility>

#include "engine/io/FileSystem.h"
#include "engine/runtime/Random.h"

namespace brenvik {

namespace {
// Size of the writer's buffer. A line whose text plus "\r\n" is larger than this skips the buffer.
constexpr size_t kWriteBlock = size_t{1} << 20;

size_t AddressPartLength(const TLineRef& line) {
  for (size_t i = 0; i < line.LineLength; ++i)
    if (line.Text[i] == ',' || line.Text[i] == '\t') return i;
  return line.LineLength;
}
}  // namespace

// Buffered writer of the merge result: lines with "\r\n" in large sequential writes; counts the
// bytes written since the last stop check.
class TMergeFile::TWriter {
 public:
  // The output is created or truncated here. The buffer is left uninitialised because only its
  // first used_ bytes are ever written.
  explicit TWriter(const TFileName& name)
      : file_(name, TFileHandle::TMode::CreateTruncate),
        buffer_(std::make_unique_for_overwrite<char[]>(kWriteBlock)) {}

  void Line(const char* text, size_t length) {
    // Example: with 1,048,000 bytes used and a 1,000-byte line, 1,048,000 + 1,002 exceeds
    // 1,048,576, so the buffer is flushed before the line is stored.
    if (used_ + length + 2 > kWriteBlock) {
      Flush();
      // A line that cannot fit even into an empty buffer is written straight through. The flush
      // before it keeps earlier lines ahead of it in the file.
      if (length + 2 > kWriteBlock) {
        file_.WriteAll(text, length);
        file_.WriteAll("\r\n", 2);
        sinceCheck_ += length + 2;
        return;
      }
    }
    std::memcpy(buffer_.get() + used_, text, length);
    buffer_[used_ + length] = '\r';
    buffer_[used_ + length + 1] = '\n';
    used_ += length + 2;
    // The stop-check count includes the two line-end bytes, whether the line was buffered or
    // written straight through.
    sinceCheck_ += length + 2;
  }
  void Flush() {
    if (used_ == 0) return;
    file_.WriteAll(buffer_.get(), used_);
    used_ = 0;
  }
  // Flushes before closing, so that buffered lines reach the file.
  void Close() {
    Flush();
    file_.Close();
  }
  // Bytes since the last call, when at least `threshold` accumulated; otherwise 0.
  uint64_t TakeBytes(uint64_t threshold) {
    if (sinceCheck_ < threshold) return 0;
    // Resets the count so the next call sees only later bytes. This is why MergeGroup's final
    // TakeBytes(0) returns exactly the tail not yet reported.
    return std::exchange(sinceCheck_, 0);
  }

 private:
  TFileHandle file_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  uint64_t sinceCheck_ = 0;
};

// A cursor per input. It holds the file whose current line is the candidate, the cached Prefix of
// that line (refreshed after each Next), and the input's index in the group, which marks the
// master (0) and breaks ties.
struct TMergeFile::THead {
  TTempFile* File;
  uint64_t Prefix;
  size_t Input;        // position in the group
  uint64_t Remaining;  // Interleave: lines left
};

TMergeFile::TMergeFile(const TSortOrder& order, TMergeMode mode)
    : order_(order),
      mode_(mode),
      last_(std::make_unique_for_overwrite<char[]>(TLineKeyer::kMaxLineLength + TLineKeyer::kKeyRoom)) {}

TMergeFile::~TMergeFile() = default;

void TMergeFile::OpenSideOutputs(const TFileName& newLinesFile, const TFileName& removedFile) {
  if (!newLinesFile.empty()) {
    newLines_ = std::make_unique<TOutFile>();
    newLines_->Open(newLinesFile);
  }
  if (!removedFile.empty()) {
    removed_ = std::make_unique<TOutFile>();
    removed_->Open(removedFile);
  }
}

void TMergeFile::CloseSideOutputs() {
  if (newLines_) newLines_->Close();
  if (removed_) removed_->Close();
}

bool IDomainCoverage::CoversLine(std::string_view line) const {
  const size_t at = line.find('@');
  if (at == std::string_view::npos) return false;
  size_t end = at + 1;
  while (end < line.size() && line[end] != ',' && line[end] != '\t') ++end;
  return Covers(line.substr(at + 1, end - at - 1));
}

bool TMergeFile::DomainCovered(const TLineRef& line) const {
  // With no list set, no line counts as covered.
  return DomainList && DomainList->CoversLine(std::string_view(line.Text, line.LineLength));
}

void TMergeFile::WriteRemoved(const TLineRef& line) {
  if (!removed_) return;
  removed_->WriteLine(line.Text, AddressOnly ? AddressPartLength(line) : line.LineLength);
}

bool TMergeFile::MergeGroup(std::vector<std::unique_ptr<TTempFile>>& inputs, const TFileName& output,
                            uint32_t headers, bool writeHeader, const TCheck& check,
                            const std::vector<uint64_t>& weights) {
  TWriter writer(output);
  // Duplicate tracking restarts for each group, so a line equal to the last line of the previous
  // group is written again.
  hasLast_ = false;
  // The master is recognised only in position 0.
  const bool masterFirst = !inputs.empty() && inputs[0]->IsMaster;

  std::vector<THead> heads;
  heads.reserve(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    TTempFile& file = *inputs[i];
    // An input with no lines, or with only a header line, never gets a head.
    if (!file.Next()) continue;
    // Example: headers 0b101 marks inputs 0 and 2. Each drops its first line. Only input 0's
    // header is written, and only when it is the master and writeHeader is set.
    if (headers & (1u << i)) {
      if (i == 0 && writeHeader && masterFirst) {
        const auto header = file.RawLine();
        writer.Line(header.data(), header.size());
      }
      if (!file.Next()) continue;
    }
    // Heads are pushed in input order, which MergeOrdered relies on to let the earlier input win
    // ties. An input without a weight gets 0, which MergeInterleave counts as one block.
    heads.push_back({&file, order_.Prefix(file.Line()), i, i < weights.size() ? weights[i] : 0});
  }

  bool completed;
  if (mode_ == TMergeMode::Interleave) {
    completed = MergeInterleave(heads, writer, check);
  } else {
    TMergeMode mode = mode_;
    // Without the master there is nothing to subtract from, so a group made only of other inputs
    // is deduplicated instead.
    if (mode == TMergeMode::Subtract && !masterFirst) mode = TMergeMode::Unique;
    completed = MergeOrdered(heads, writer, mode, masterFirst, check);
  }
  // The file is closed even after a stop, so the partial output is flushed.
  writer.Close();
  if (completed) {
    // Bytes written after the last check inside the loop are reported here, so the caller's totals
    // cover the whole output. A stop requested at this point still makes the result false.
    const uint64_t rest = writer.TakeBytes(0);
    if (rest && !check(rest)) completed = false;
  }
  return completed;
}

bool TMergeFile::MergeOrdered(std::vector<THead>& heads, TWriter& writer, TMergeMode mode, bool masterFirst,
                              const TCheck& check) {
  const bool unique = mode == TMergeMode::Unique || mode == TMergeMode::UniqueRows;
  // New lines are only known relative to the master, so reporting needs a Unique mode with the
  // master first.
  const bool reportNew = unique && masterFirst && newLines_;
  // Room for the tied heads. A group holds at most five inputs, so eight slots are enough.
  size_t ties[8];
  while (!heads.empty()) {
    // The smallest line; among equal lines the earlier input wins.
    size_t best = 0;
    // Strict Less keeps the lower index on a tie, so the earlier input wins.
    for (size_t k = 1; k < heads.size(); ++k)
      if (order_.Less(heads[k].Prefix, heads[k].File->Line(), heads[best].Prefix, heads[best].File->Line()))
        best = k;
    if (mode == TMergeMode::RandomMin && heads.size() > 1) {
      size_t count = 0;
      const TLineRef& min = heads[best].File->Line();
      for (size_t k = 0; k < heads.size(); ++k)
        if (heads[k].Prefix == heads[best].Prefix && order_.Compare(heads[k].File->Line(), min) == 0)
          ties[count++] = k;
      if (count > 1) best = ties[RandomBelow(count)];
    }
    THead& head = heads[best];
    const TLineRef& line = head.File->Line();

    switch (mode) {
      case TMergeMode::Unique:
      case TMergeMode::UniqueRows:
        // A line is dropped only when it equals the last written line and comes from another
        // input. Equal lines from one input are all kept. For example, master "x","x" and other
        // "x" writes "x" twice.
        if (!hasLast_ || head.Input == lastInput_ || head.Prefix != lastPrefix_ ||
            order_.Compare(line, lastLine_) != 0) {
          writer.Line(line.Text, line.LineLength);
          ++Written;
          // A line written from an input other than the master is absent from the master, so it
          // also goes to the new-lines file.
          if (reportNew && head.Input != 0) newLines_->WriteLine(line.Text, line.LineLength);
          // The copy is needed because Next() moves on past the head's line. Copying StoredLength
          // bytes brings the key text along, so KeyMark and KeyStart in lastLine_ stay valid
          // against last_.
          std::memcpy(last_.get(), line.Text, line.StoredLength);
          lastLine_ = line;
          lastLine_.Text = last_.get();
          lastPrefix_ = head.Prefix;
          lastInput_ = head.Input;
          hasLast_ = true;
        } else {
          ++Duplicates;
        }
        break;
      case TMergeMode::Subtract:
        // Only master lines are ever written in this mode. Lines from other inputs are just
        // stepped past.
        if (head.Input == 0) {
          // Master lines win ties, so an equal line of another input is at that input's head now.
          bool found = false;
          for (size_t k = 0; k < heads.size() && !found; ++k)
            found = k != best && heads[k].Prefix == head.Prefix &&
                    order_.Compare(heads[k].File->Line(), line) == 0;
          if (found || DomainCovered(line)) {
            ++Removed;
            WriteRemoved(line);
          } else {
            writer.Line(line.Text, line.LineLength);
            ++Written;
          }
        }
        break;
      default:
        writer.Line(line.Text, line.LineLength);
        ++Written;
        break;
    }

    // When a file runs out its head is erased. The remaining heads stay in input order, so
    // tie-breaking by position still holds.
    if (head.File->Next())
      head.Prefix = order_.Prefix(head.File->Line());
    else
      heads.erase(heads.begin() + static_cast<ptrdiff_t>(best));

    // check runs roughly every kCheckBytes of output, not after every line.
    if (const uint64_t bytes = writer.TakeBytes(kCheckBytes); bytes && !check(bytes)) return false;
  }
  return true;
}

bool TMergeFile::MergeInterleave(std::vector<THead>& heads, TWriter& writer, const TCheck& check) {
  // A BlockLength of 0 acts as 1.
  const uint64_t block = BlockLength == 0 ? 1 : BlockLength;
  const auto blocksLeft = [&](const THead& head) {
    // A head whose Remaining has reached 0, or which had no weight, still counts as one block
    // until its file ends.
    const uint64_t remaining = head.Remaining == 0 ? 1 : head.Remaining;
    // Example: 5 lines left in blocks of 2 gives 3 blocks.
    return (remaining + block - 1) / block;
  };
  while (!heads.empty()) {
    uint64_t total = 0;
    for (const auto& head : heads) total += blocksLeft(head);
    // Example: with blocks 3 and 1 the total is 4. Draws 0 to 2 pick the first head and draw 3
    // picks the second.
    uint64_t draw = RandomBelow(total);
    size_t chosen = 0;
    while (draw >= blocksLeft(heads[chosen])) draw -= blocksLeft(heads[chosen++]);
    THead& head = heads[chosen];
    // Takes up to one block of lines from the chosen input. If its file ends, the block stops
    // early and the head is removed.
    for (uint64_t taken = 0; taken < block; ++taken) {
      const TLineRef& line = head.File->Line();
      writer.Line(line.Text, line.LineLength);
      ++Written;
      if (head.Remaining) --head.Remaining;
      if (!head.File->Next()) {
        heads.erase(heads.begin() + static_cast<ptrdiff_t>(chosen));
        break;
      }
    }
    if (const uint64_t bytes = writer.TakeBytes(kCheckBytes); bytes && !check(bytes)) return false;
  }
  return true;
}

}  // namespace brenvik
