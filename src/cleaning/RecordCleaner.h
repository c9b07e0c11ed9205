// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "cleaning/AddressEmitter.h"
#include "cleaning/DateText.h"
#include "cleaning/RecordOptions.h"

namespace brenvik {

// CleanRecordsFromBlock: the block handler of "Clean Mail Lists". Every input line is one
// record: line ends are normalised, quotes removed, fields trimmed, delimiters replaced, dates
// and letter case rewritten, fields reordered; then the address (the whole line, or the field
// holding the first '@') is checked and the whole record goes to the output or, rejected, to
// the rejected file. Memory is one line (the line length bounds what is kept). Not thread-safe.
class TRecordCleaner {
 public:
  // `headerLine` receives a kept header line followed by CR LF; `formatDate` writes converted
  // dates (FormatIsoDate when empty). All references must outlive the cleaner.
  TRecordCleaner(const TRecordOptions& options, TAddressEmitter& emitter, size_t maxLineLength,
                 std::string& headerLine, TDateFormatter formatDate = {});

  // Forgets the line and the quote state (before each input file).
  // Forgets the line being assembled (its bytes, quote and field state).
  void ResetLine();
  void ResetFile();

  // Handles one block of a file; `headerFlag` when a first line without '@' may be the header.
  void CleanRecordsFromBlock(const char* data, size_t length, bool headerFlag, bool isLast, bool isFirst);

 private:
  void Input(char c);            // line-end normalisation
  void Process(char c);          // steps on one byte of the line
  void Store(char c, char raw);  // trimming, field work, append, break
  void CheckBreak(char raw);
  void CloseField(char delimiter);
  void EndLine();
  void FinishRecord();
  void RebuildReordered();
  void WriteAccepted();
  bool IsDelimiter(char c) const noexcept { return delimiter_[static_cast<unsigned char>(c)] != 0; }

  const TRecordOptions& options_;
  TAddressEmitter& emitter_;
  size_t maxLineLength_;
  std::string& headerLine_;
  TDateFormatter formatDate_;

  // Fixed for the run.
  std::array<uint8_t, 256> delimiter_{};
  std::array<char, 256> translate_{};
  bool quotes_, trim_, fieldWork_;
  char breakLast_ = 0, breakFirst_ = 0;
  char padDelimiter_ = 0;

  // Per file. Short records are padded with the first delimiter met in the file (not in the
  // block, so that where blocks are cut never changes the output).
  char fileDelimiter_ = 0;
  bool headerFlag_ = false;
  bool firstLine_ = false;  // the next line is the first line of the file's first view

  // Per line. Invariant: `line_` holds the processed bytes of the current line (CR included
  // once it came); `kept_` counts input bytes stored so far and `overflow_` those only counted.
  char previousRaw_ = 0;
  bool pending_ = false;  // bytes of an unfinished line were read
  std::string line_;
  size_t kept_ = 0, overflow_ = 0;
  char quote_ = 0;
  bool quoteJustStored_ = false;  // the last stored byte is a (possibly closing) quote character
  char previousByte_ = 0;
  int field_ = 0;
  size_t fieldStart_ = 0;
  char joinDelimiter_ = 0;
  std::array<size_t, kMaxRecordFields> slotStart_{}, slotLength_{};
  std::array<bool, kMaxRecordFields> slotUsed_{};

  std::string record_, scratch_;  // reused between lines
};

}  // namespace brenvik
