// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace brenvik {

class TOutFile;
class TRejectBuffer;

// Where the scanners and the record cleaner put their results.
class IAddressOutput {
 public:
  virtual ~IAddressOutput() = default;
  // Appends one result line: `text`, then the file-name column when it is on, then CR LF.
  virtual void AddLine(const char* text, size_t length) = 0;
  // True when rejected texts are kept (a rejected file is named).
  virtual bool KeepsRejected() const = 0;
  // Appends a rejected text followed by CR LF.
  virtual void AddRejected(const char* text, size_t length) = 0;
};

// The optional last column of every result line: a delimiter and the name of the file read.
struct TFilenameColumn {
  bool On = false;
  char Delimiter = '\t';
  // Read at every line, so it follows the file being read; must outlive the output.
  const std::string* FileName = nullptr;
};

// Result lines assembled in a caller-owned block (the engine's out buffer and its fill count)
// and written to `out` when the next line would not fit; rejected texts go to `rejects`.
// The caller flushes the block at the end (the engine's FlushOutBuffer).
class TBufferedAddressOutput : public IAddressOutput {
 public:
  TBufferedAddressOutput(std::vector<char>& buffer, size_t& length, TOutFile& out, TRejectBuffer* rejects,
                         TFilenameColumn column = {});

  void AddLine(const char* text, size_t length) override;
  bool KeepsRejected() const override;
  void AddRejected(const char* text, size_t length) override;

 private:
  void FlushBlock();

  std::vector<char>& buffer_;
  size_t& length_;
  TOutFile& out_;
  TRejectBuffer* rejects_;
  TFilenameColumn column_;
};

}  // namespace brenvik
