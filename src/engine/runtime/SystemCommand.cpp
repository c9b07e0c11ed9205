// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/runtime/SystemCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

// The child receives this process's current environment.
extern char** environ;

namespace brenvik {

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::string current;
  // quotes counts a run of consecutive double quotes; what the run means is settled at the first
  // character after it that is not a quote.
  int quotes = 0;
  bool inQuote = false;
  for (char c : line) {
    if (c == '"') {
      // Every third quote of a run emits one literal quote: say """hi""" gives the arguments say
      // and "hi" with its quotes.
      if (++quotes == 3) {
        quotes = 0;
        current += c;
      }
      continue;
    }
    if (quotes) {
      // One leftover quote toggles quoting; two cancel out, so "" adds nothing and never makes an
      // empty argument. Quotes still pending at the end of the line are dropped.
      if (quotes == 1) inQuote = !inQuote;
      quotes = 0;
    }
    // Outside quotes a blank ends the argument; runs of blanks make no empty arguments.
    if (!inQuote && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f')) {
      if (!current.empty()) args.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) args.push_back(std::move(current));
  return args;
}

namespace {

// Closes a descriptor on scope exit.
class TFd {
 public:
  explicit TFd(int fd = -1) : fd_(fd) {}
  ~TFd() { Reset(); }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const noexcept { return fd_; }
  void Reset() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Spawn attributes and file actions, destroyed on scope exit.
struct TSpawnSetup {
  posix_spawn_file_actions_t Actions;
  posix_spawnattr_t Attr;
  TSpawnSetup() {
    posix_spawn_file_actions_init(&Actions);
    posix_spawnattr_init(&Attr);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attr);
  }
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;
};

}  // namespace

TCommandResult RunCommand(const std::vector<std::string>& args,
                          const std::function<void(std::string_view)>& onOutput,
                          const std::function<bool()>& shouldStop, size_t chunkSize) {
  TCommandResult result;
  if (args.empty()) {
    result.StartError = ENOENT;
    return result;
  }
  int fds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the dup2 copies onto 1 and 2
  // do not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.StartError = errno;
    return result;
  }
  TFd readEnd(fds[0]), writeEnd(fds[1]);

  TSpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.Actions, writeEnd.Get(), 1);
  posix_spawn_file_actions_adddup2(&setup.Actions, writeEnd.Get(), 2);
  sigset_t defaults;
  sigemptyset(&defaults);
  // SIGPIPE returns to its default in the child, because a disposition set to ignore in this
  // process would otherwise be inherited across exec.
  sigaddset(&defaults, SIGPIPE);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.Attr, &defaults);
  // An empty mask starts the child with no signal blocked, whatever the calling thread blocks.
  posix_spawnattr_setsigmask(&setup.Attr, &none);
  // Group 0 makes the child the leader of a new group whose id is its pid, which kill(-pid)
  // targets later.
  posix_spawnattr_setpgroup(&setup.Attr, 0);
  posix_spawnattr_setflags(&setup.Attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &setup.Actions, &setup.Attr, argv.data(), environ);
  writeEnd.Reset();  // the child holds the only write end now: end of file when it is done
  if (spawned != 0) {
    result.StartError = spawned;
    return result;
  }

  // A chunk size of 0 falls back to 4200 bytes.
  std::vector<char> buffer(chunkSize == 0 ? 4200 : chunkSize);
  const auto stopRequested = [&] {
    // Kills at most once: after Killed is set, shouldStop is no longer asked.
    if (result.Killed || !shouldStop || !shouldStop()) return false;
    ::kill(-pid, SIGKILL);
    result.Killed = true;
    return true;
  };
  for (;;) {
    pollfd p{readEnd.Get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, 100);
    // An interrupted poll is treated like a time-out; any other poll error ends the reading.
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      stopRequested();
      continue;
    }
    const ssize_t n = ::read(readEnd.Get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes means end of file: every holder of the write end has closed it, the command and
    // any process it left behind.
    if (n <= 0) break;
    if (onOutput) onOutput(std::string_view(buffer.data(), static_cast<size_t>(n)));
    // Also checked after each chunk, so a command that never pauses can still be stopped.
    stopRequested();
  }
  int status = 0;
  // Polling with WNOHANG every 20 ms instead of blocking lets a stop request still kill a command
  // that closed its output but keeps running.
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // When waitpid fails for any reason but EINTR, the loop ends with status still 0.
    if (done == pid || (done < 0 && errno != EINTR)) break;
    stopRequested();
    ::usleep(20000);
  }
  result.ExitStatus = status;
  return result;
}

std::string OemToUtf8(std::string_view text) {
  static constexpr uint16_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
      0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
      0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
      0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
      0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
      0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
      0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
      0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
      0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
  };
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    const uint16_t u = kHigh[c - 0x80];
    // Values below 0x800 take two UTF-8 bytes and the rest take three; a uint16_t never needs
    // four. 0x1000 becomes 0xE1 0x80 0x80.
    if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

}  // namespace brenvik
