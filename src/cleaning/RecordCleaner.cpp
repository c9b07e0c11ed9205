// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/RecordCleaner.h"

namespace brenvik {

// An empty formatDate falls back to FormatIsoDate. TAB and "," are always delimiters, the custom
// ones only with MultiColumn.
TRecordCleaner::TRecordCleaner(const TRecordOptions& options, TAddressEmitter& emitter, size_t maxLineLength,
                               std::string& headerLine, TDateFormatter formatDate)
    : options_(options),
      emitter_(emitter),
      maxLineLength_(maxLineLength),
      headerLine_(headerLine),
      formatDate_(formatDate ? std::move(formatDate) : TDateFormatter(FormatIsoDate)) {
  const bool multi = options.MultiColumn;
  delimiter_['\t'] = delimiter_[','] = 1;
  if (multi)
    for (const char c : options.CustomDelimiters) delimiter_[static_cast<unsigned char>(c)] = 1;
  char replacement = 0;
  if (multi && options.ReplaceByTab)
    replacement = '\t';
  else if (multi && options.ReplaceByComma)
    replacement = ',';
  // Every delimiter byte maps to the replacement, others to themselves: with ReplaceByTab and
  // custom ";", both ";" and "," become TAB.
  for (int b = 0; b < 256; ++b)
    translate_[static_cast<size_t>(b)] =
        replacement && delimiter_[static_cast<size_t>(b)] ? replacement : static_cast<char>(b);
  quotes_ = multi && options.RemoveQuotes;
  trim_ = multi && options.TrimFields;
  fieldWork_ = multi && (options.ReorderFields || options.FormatDates || options.CapitalizeFirst ||
                         options.UpperCase || options.LowerCase);
  const std::string& brk = options.BreakLineAfter;
  // Only the last two characters of BreakLineAfter count: the last one ends the record, and the
  // one before it, if any, must come just before it.
  if (!brk.empty()) breakLast_ = brk.back();
  if (brk.size() >= 2) breakFirst_ = brk[brk.size() - 2];
  // Unlike the settings above, the pad delimiter does not depend on MultiColumn.
  if (options.ReplaceByTab)
    padDelimiter_ = '\t';
  else if (options.ReplaceByComma)
    padDelimiter_ = ',';
  else if (options.FilenameColumn)
    padDelimiter_ = options.FilenameDelimiter;
  line_.reserve(2 * (maxLineLength + 2));
  ResetFile();
}

void TRecordCleaner::ResetLine() {
  line_.clear();
  kept_ = overflow_ = 0;
  quote_ = 0;
  quoteJustStored_ = false;
  previousByte_ = 0;
  field_ = 0;
  fieldStart_ = 0;
  joinDelimiter_ = 0;
  slotUsed_.fill(false);
  pending_ = false;
}

void TRecordCleaner::ResetFile() {
  previousRaw_ = 0;
  ResetLine();
  fileDelimiter_ = 0;
}

void TRecordCleaner::CleanRecordsFromBlock(const char* data, size_t length, bool headerFlag, bool isLast,
                                           bool isFirst) {
  // State is kept between blocks, so a line split across two blocks continues where it stopped.
  if (isFirst) {
    ResetFile();
    firstLine_ = true;
  }
  headerFlag_ = headerFlag;
  for (size_t i = 0; i < length; ++i) Input(data[i]);
  if (isLast && pending_) Input('\n');  // a last line without line end
}

// CR, LF, CR LF and LF CR all end a line as CR LF.
void TRecordCleaner::Input(char c) {
  // E.g. "a\n\rb": the LF stores a CR and ends the line; the CR after it is stored into a new line
  // that "b" then ends, and a line of just CR is dropped by EndLine.
  if (c == '\n') {
    if (previousRaw_ != '\r') Process('\r');
    previousRaw_ = c;
    EndLine();
    return;
  }
  if (previousRaw_ == '\r') EndLine();  // a CR not followed by LF
  previousRaw_ = c;
  pending_ = true;
  Process(c);
}

void TRecordCleaner::Process(char c) {
  // Once maxLineLength_ + 2 bytes are kept, the rest only grows overflow_, which makes EndLine
  // drop the whole line.
  if (kept_ >= maxLineLength_ + 2) {  // beyond the line length bytes are only counted
    ++overflow_;
    return;
  }
  if (c == '\r') {
    // The line end closes an open quote (dropping a closing quote character held back).
    if (quote_ && quoteJustStored_) {
      line_.pop_back();
      --kept_;
    }
    quote_ = 0;
    quoteJustStored_ = false;
    Store('\r', '\r');
    return;
  }
  if (quotes_) {
    if (!quote_) {
      if (c == '"' || c == '\'') {  // opens a quoted section; the quote itself is dropped
        quote_ = c;
        quoteJustStored_ = false;
        return;
      }
    } else if (c == quote_) {
      if (quoteJustStored_) {  // a doubled quote yields one: keep the stored one
        quoteJustStored_ = false;
        return;
      }
      line_.push_back(c);  // held back: a closing quote unless another one follows
      ++kept_;
      quoteJustStored_ = true;
      CheckBreak(c);
      return;
    } else if (quoteJustStored_) {  // the held quote closed the section
      line_.pop_back();
      --kept_;
      quote_ = 0;
      quoteJustStored_ = false;
    } else {  // inside quotes bytes are kept as they are (delimiters included)
      line_.push_back(c);
      ++kept_;
      CheckBreak(c);
      return;
    }
  }
  // Bytes outside quotes go through translate_; quoted ones were kept untranslated above.
  Store(translate_[static_cast<unsigned char>(c)], c);
}

void TRecordCleaner::Store(char c, char raw) {
  const bool ends = c == '\r' || IsDelimiter(c);
  if (trim_) {
    // Spaces at a field start are skipped and those before a delimiter or CR are removed, so each
    // field is trimmed on both sides.
    if (c == ' ' && (line_.empty() || IsDelimiter(line_.back()))) return;
    if (ends)
      while (!line_.empty() && line_.back() == ' ') {
        line_.pop_back();
        --kept_;
      }
  }
  if (fieldWork_ && ends) CloseField(c);
  line_.push_back(c);
  ++kept_;
  if (c != '\r') {
    // The file's first delimiter, after translation, is remembered for padding output columns.
    if (!fileDelimiter_ && IsDelimiter(c)) fileDelimiter_ = c;
    CheckBreak(raw);
  }
}

// "Break line after": the record ends after the break characters (they stay in it).
void TRecordCleaner::CheckBreak(char raw) {
  const char previous = previousByte_;
  previousByte_ = raw;
  // With BreakLineAfter "*;" a record ends after ";" only when "*" came just before; an LF that
  // follows then ends an empty line, which is dropped.
  if (!breakLast_ || raw != breakLast_ || (breakFirst_ && previous != breakFirst_)) return;
  Process('\r');
  EndLine();
}

void TRecordCleaner::CloseField(char delimiter) {
  if (field_ < kMaxRecordFields) {
    const size_t k = static_cast<size_t>(field_);
    const size_t length = line_.size() - fieldStart_;
    if (options_.FormatDates && options_.DateFields[k]) {
      if (const auto date = ParseDateField(std::string_view(line_).substr(fieldStart_, length)))
        line_.replace(fieldStart_, length, formatDate_(*date));
    }
    // begin and end are taken after the date was replaced, since replace can change the length and
    // move the buffer.
    char* const begin = line_.data() + fieldStart_;
    char* const end = line_.data() + line_.size();
    if (options_.UpperCase && options_.UpperCaseFields[k])
      for (char* p = begin; p < end; ++p) *p = AsciiUpper(*p);
    if (options_.LowerCase && options_.LowerCaseFields[k])
      for (char* p = begin; p < end; ++p) *p = AsciiLower(*p);
    // Capitalizing uppercases the first byte and each byte after a space, "," or "." and
    // lowercases the rest: "jOHN smith" becomes "John Smith".
    if (options_.CapitalizeFirst && options_.CapitalizeFields[k])
      for (char* p = begin; p < end; ++p)
        *p = (p == begin || p[-1] == ' ' || p[-1] == ',' || p[-1] == '.') ? AsciiUpper(*p) : AsciiLower(*p);
    if (options_.ReorderFields) {
      if (!joinDelimiter_ && delimiter != '\r') joinDelimiter_ = delimiter;
      // ReorderMap gives the output slot of field k; a negative slot drops the field and a slot
      // named twice keeps the later field.
      const int position = options_.ReorderMap[k];
      if (position >= 0 && position < kMaxRecordFields) {
        const size_t p = static_cast<size_t>(position);
        slotStart_[p] = fieldStart_;
        slotLength_[p] = line_.size() - fieldStart_;
        slotUsed_[p] = true;
      }
    }
  }
  ++field_;
  fieldStart_ = line_.size() + 1;  // after the delimiter about to be appended
}

void TRecordCleaner::EndLine() {
  // E.g. maxLineLength_ 10: ten bytes plus CR LF make 12 and are kept; a line of just CR LF makes
  // 2 and is dropped.
  const size_t length = kept_ + overflow_ + 1;  // the LF included
  if (length > 2 && length <= maxLineLength_ + 2 && !line_.empty() && line_.back() == '\r') FinishRecord();
  ResetLine();
  firstLine_ = false;
}

void TRecordCleaner::RebuildReordered() {
  scratch_.clear();
  bool any = false;
  // Slots are joined in slot order with the first delimiter that closed a field; the slotStart_
  // offsets still point into line_, which has not changed since.
  for (size_t p = 0; p < slotUsed_.size(); ++p) {
    if (!slotUsed_[p]) continue;
    if (any) scratch_ += joinDelimiter_;
    scratch_.append(line_, slotStart_[p], slotLength_[p]);
    any = true;
  }
  record_.swap(scratch_);
}

void TRecordCleaner::FinishRecord() {
  record_.assign(line_, 0, line_.size() - 1);  // without the CR
  const bool multi = options_.MultiColumn;
  if (multi && options_.ReorderFields && joinDelimiter_) RebuildReordered();

  size_t at = record_.find('@');
  if (at == std::string::npos) {
    // A line without "@" is the header only when it is the file's first line and headerFlag is
    // set; it is then also written out.
    if (headerFlag_ && firstLine_) {
      headerLine_ += record_;
      headerLine_ += "\r\n";
      WriteAccepted();
    } else if (emitter_.Output().KeepsRejected()) {
      emitter_.Output().AddRejected(record_.data(), record_.size());
    }
    return;
  }

  // The address field: bounded by ',' or TAB only, whatever the other delimiters.
  size_t start = 0, end = record_.size();
  if (multi) {
    const size_t before = record_.find_last_of(",\t", at);
    start = before == std::string::npos ? 0 : before + 1;
    end = std::min(record_.find_first_of(",\t", at), record_.size());
    if (options_.EmailsInFront && start > 0) {
      scratch_.assign(record_, start, end - start);
      if (end < record_.size()) {  // address, the delimiter after it, the fields before, the rest
        scratch_ += record_[end];
        scratch_.append(record_, 0, start);
        scratch_.append(record_, end + 1, std::string::npos);
      } else {  // it was the last field: address, the delimiter before it, the fields before
        scratch_ += record_[start - 1];
        scratch_.append(record_, 0, start - 1);
      }
      at -= start;
      end -= start;
      start = 0;
      record_.swap(scratch_);
    }
  }

  // The span passed runs from the "@" to the last byte of the address, both included.
  const bool isAol = IsAolDomain(&record_[at], &record_[end - 1]);
  if (isAol && emitter_.Checker().Rules().AllowAolSpaces) {
    // Spaces before the "@" are squeezed out in place, and at and end move back by their number:
    // "j o@..." loses one.
    size_t to = start;
    for (size_t from = start; from < at; ++from)
      if (record_[from] != ' ') record_[to++] = record_[from];
    const size_t removed = at - to;
    if (removed) {
      record_.erase(to, removed);
      at -= removed;
      end -= removed;
    }
  }
  char* const base = record_.data();
  // TakeDomain is only asked once CheckAddress accepts the address.
  if (emitter_.Checker().CheckAddress(base + start, base + end - 1, isAol, base + at) &&
      emitter_.TakeDomain(std::string_view(base + at + 1, end - at - 1))) {
    WriteAccepted();
    return;
  }
  if (emitter_.Output().KeepsRejected()) emitter_.Output().AddRejected(record_.data(), record_.size());
}

void TRecordCleaner::WriteAccepted() {
  const std::string* out = &record_;
  if (options_.MultiColumn && options_.RemoveEmptyFields) {
    scratch_.clear();
    // A delimiter at the start or after another one is dropped and a final one removed: ",a,,b,"
    // becomes "a,b".
    bool afterDelimiter = true;  // the record's start counts as after a delimiter
    for (const char c : record_) {
      const bool isDelimiter = IsDelimiter(c);
      if (!(isDelimiter && afterDelimiter)) scratch_ += c;
      afterDelimiter = isDelimiter;
    }
    if (!scratch_.empty() && IsDelimiter(scratch_.back())) scratch_.pop_back();
    out = &scratch_;
  }
  const int columns = options_.OutputColumns;
  // The output is cut at the columns-th delimiter and padded to columns - 1 delimiters: with 3
  // columns and "," as pad, "a,b,c,d" becomes "a,b,c" and "a,b" becomes "a,b,".
  if (options_.MultiColumn && columns > 0) {
    if (out != &scratch_) {
      scratch_ = record_;
      out = &scratch_;
    }
    int delimiters = 0;
    for (size_t i = 0; i < scratch_.size(); ++i) {
      if (!IsDelimiter(scratch_[i])) continue;
      if (++delimiters == columns) {
        scratch_.resize(i);
        break;
      }
    }
    if (delimiters < columns - 1) {
      // An explicit replacement or filename delimiter wins, then the file's first delimiter, then
      // TAB.
      const char pad = padDelimiter_ ? padDelimiter_ : (fileDelimiter_ ? fileDelimiter_ : '\t');
      scratch_.append(static_cast<size_t>(columns - 1 - delimiters), pad);
    }
  }
  emitter_.Output().AddLine(out->data(), out->size());
}

}  // namespace brenvik
