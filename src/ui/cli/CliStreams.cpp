// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cli/CliStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/runtime/Errors.h"

namespace brenvik {

namespace {

// 1 MiB per block, allocated on the heap rather than the stack.
constexpr size_t kCopyBlock = 1 << 20;

// Copies everything `from` delivers to `to` until the end; false with errno set on a failure.
bool CopyDescriptor(int from, int to) {
  const auto buffer = std::make_unique<char[]>(kCopyBlock);
  for (;;) {
    const ssize_t n = read(from, buffer.get(), kCopyBlock);
    if (n == 0) return true;
    if (n < 0) {
      // An interrupted read is retried rather than reported.
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than asked, so the loop keeps writing until all n bytes of the
    // block are out.
    for (ssize_t done = 0; done < n;) {
      const ssize_t written = write(to, buffer.get() + done, static_cast<size_t>(n - done));
      if (written < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += written;
    }
  }
}

}  // namespace

TCliStreams::~TCliStreams() {
  // Nothing to remove when neither "-" was used. Removal errors are ignored so the destructor
  // never throws.
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

TFileName TCliStreams::Folder(const TFileName& workFolder) {
  // The folder is made at most once; the input and output work files share it.
  if (!folder_.empty()) return folder_;
  errno = 0;
  // errno is cleared first, so a failure that sets no errno is reported as ENOENT.
  if (!ForceDirectories(workFolder)) RaiseOSError(errno ? errno : ENOENT, workFolder.string());
  // A folder only this run uses, made with an unguessable name.
  std::string pattern = (workFolder / "cli-XXXXXX").string();
  // mkdtemp fills in the XXXXXX of `pattern` in place, so `pattern` then holds the made folder's
  // name.
  if (!mkdtemp(pattern.data())) RaiseOSError(errno, workFolder.string());
  folder_ = pattern;
  return folder_;
}

void TCliStreams::Substitute(const TCliCommand& command, TCliArguments& arguments,
                             const TFileName& workFolder, bool readInput) {
  int dashes = 0;
  for (std::string& value : arguments.Positionals) {
    if (value != "-") continue;
    if (!command.Inputs.Paths || command.Inputs.Kind == TCliInputKind::None)
      throw ECliUsage("\"-\" (standard input) is not a file this command reads");
    if (++dashes > 1) throw ECliUsage("standard input (\"-\") can be read only once");
    // An in-place run would replace the work file, never the stream, so it is refused.
    for (const auto& given : arguments.Given)
      if (given.Option->Name == "in-place" && given.Value == "True")
        throw ECliUsage("standard input (\"-\") cannot be replaced in place");
    input_ = (Folder(workFolder) / "stdin.txt").string();
    value = input_;
  }
  for (auto& given : arguments.Given) {
    // Only path options can take "-", and of those only -o.
    if (given.Value != "-" || given.Option->Kind != TCliOptionKind::Path) continue;
    if (given.Option->Name != "output")
      throw ECliUsage("--" + std::string(given.Option->Name) +
                      ": \"-\" stands for standard output only with -o");
    if (given.Option->Role == TCliFileRole::WritesParts)
      throw ECliUsage(std::string(command.Name) +
                      " writes numbered parts; they cannot go to standard output");
    output_ = (Folder(workFolder) / "stdout.txt").string();
    given.Value = output_;
  }
  if (arguments.CsvOutput == "-") arguments.CsvOutput.clear();  // the CSV goes there anyway
  if (input_.empty()) return;
  // O_EXCL makes the open fail rather than reuse an existing file.
  const int fd = ::open(input_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) RaiseOSError(errno, input_);
  // Without readInput the copy is skipped and the file stays empty. errno is saved before close,
  // which may change it.
  const bool copied = !readInput || CopyDescriptor(STDIN_FILENO, fd);
  const int error = errno;
  ::close(fd);
  if (!copied) RaiseOSError(error, "standard input");
}

std::string TCliStreams::Label(const std::string& name) const {
  if (!input_.empty() && name == input_) return "standard input";
  if (!output_.empty() && name == output_) return "standard output";
  return name;
}

bool TCliStreams::WriteOutput() const {
  if (output_.empty()) return true;
  // Flushed so text already buffered by stdio comes before the raw bytes written to the
  // descriptor.
  std::fflush(stdout);
  const int fd = ::open(output_.c_str(), O_RDONLY | O_CLOEXEC);
  // An action that wrote no output file (an empty result) leaves standard output empty.
  if (fd < 0) return errno == ENOENT;
  const bool copied = CopyDescriptor(fd, STDOUT_FILENO);
  const int error = errno;
  ::close(fd);
  if (!copied) std::fprintf(stderr, "brenvik-cli: standard output: %s\n", std::strerror(error));
  return copied;
}

}  // namespace brenvik
