// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "engine/io/FileOps.h"
#include "ui/cli/CliArguments.h"

namespace brenvik {

// "-" as an input argument reads standard input; "-o -" writes the result to standard output.
// Actions read and write files, so standard input is first copied into a work file and the
// result is written to a work file that goes to standard output once the run has completed.
// Both live in a folder of their own in the work folder, removed with this object.
class TCliStreams {
 public:
  TCliStreams() = default;
  TCliStreams(const TCliStreams&) = delete;
  TCliStreams& operator=(const TCliStreams&) = delete;
  ~TCliStreams();

  // Replaces "-" in `arguments` (one input argument, the value of -o) by work-file names in a new
  // folder under `workFolder`; with `readInput` standard input is copied into its work file (a
  // dry run leaves it unread and the file empty). Raises ECliUsage where "-" cannot stand and
  // EOSError when the work files cannot be made.
  void Substitute(const TCliCommand& command, TCliArguments& arguments, const TFileName& workFolder,
                  bool readInput);

  // "standard input" or "standard output" for the work files standing for them; else `name`.
  std::string Label(const std::string& name) const;
  // Copies the result to standard output when -o was "-"; false (with a message on standard
  // error) when standard output cannot take it.
  bool WriteOutput() const;

 private:
  TFileName Folder(const TFileName& workFolder);

  TFileName folder_;
  std::string input_, output_;
};

}  // namespace brenvik
