// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cleaning/AddressEmitter.h"
#include "cleaning/RejectBuffer.h"
#include "engine/io/OutFile.h"
#include "support/TestDir.h"

namespace brenvik::test {

// The address machinery wired as a run wires it: rules, country list, checker, real output and
// rejected files in the test's folder, and the emitter. Results are read back from the files.
struct TScanRig {
  explicit TScanRig(const std::filesystem::path& dir, TAddressRules rules = {}, size_t blockSize = 4096)
      : Dir(dir),
        Rules(std::move(rules)),
        Checker(Rules, Countries, [this](const std::string& line) { Log.push_back(line); }) {
    Countries.Set({".de", ".uk", ".fr", ".us"});
    Checker.BuildAddressCharClasses();
    OutFile.Open(dir / "out.txt");
    RejectFile.Open(dir / "rejected.txt");
    Rejects = std::make_unique<TRejectBuffer>(blockSize, &RejectFile);
    OutBuffer.resize(blockSize);
    Output = std::make_unique<TBufferedAddressOutput>(OutBuffer, OutLength, OutFile, Rejects.get(), Column);
    if (Rules.NoDuplicateDomains) Seen = std::make_unique<TSeenDomainSet>(blockSize);
    Emitter = std::make_unique<TAddressEmitter>(Checker, *Output, Seen.get(), Duplicates);
  }

  // Rebuilds the output with a file-name column.
  void UseFilenameColumn(char delimiter, const std::string* name) {
    Column = {true, delimiter, name};
    Output = std::make_unique<TBufferedAddressOutput>(OutBuffer, OutLength, OutFile, Rejects.get(), Column);
    Emitter = std::make_unique<TAddressEmitter>(Checker, *Output, Seen.get(), Duplicates);
  }

  // Flushes and closes both files; returns the lines of the output (without CR LF).
  std::vector<std::string> Finish() {
    OutFile.WriteBlock(OutBuffer.data(), OutLength);
    OutLength = 0;
    OutFile.Close();
    Rejects->Flush();
    RejectFile.Close();
    Rejected = Lines(ReadFile(Dir / "rejected.txt"));
    return Lines(ReadFile(Dir / "out.txt"));
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
  }

  std::filesystem::path Dir;
  TAddressRules Rules;
  TCountryDomainList Countries;
  std::vector<std::string> Log;
  TAddressChecker Checker;
  TOutFile OutFile, RejectFile;
  std::unique_ptr<TRejectBuffer> Rejects;
  std::vector<char> OutBuffer;
  size_t OutLength = 0;
  TFilenameColumn Column;
  std::unique_ptr<TBufferedAddressOutput> Output;
  std::unique_ptr<TSeenDomainSet> Seen;
  uint64_t Duplicates = 0;
  std::unique_ptr<TAddressEmitter> Emitter;
  std::vector<std::string> Rejected;
};

}  // namespace brenvik::test
