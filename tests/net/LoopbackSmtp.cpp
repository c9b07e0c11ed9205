// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/LoopbackSmtp.h"

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "net/ServerProcess.h"

namespace brenvik::test {

namespace {

// The master program is looked up here for the install check and started from here.
constexpr const char* kPostfixDaemons = "/usr/lib/postfix/sbin";

void WriteText(const std::filesystem::path& name, const std::string& text) {
  // The file is truncated on open, so stale content never remains. A file that failed to open
  // leaves the stream failed after the write, so that case also raises.
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + name.string());
}

// Waits until `address`:`port` accepts connections; raises when the child ended or the time
// is up.
void WaitForServer(pid_t& pid, const std::string& what, const std::string& address, uint16_t port) {
  // A 15 s deadline, polled every 50 ms. The child's exit is checked before each connection
  // attempt, so a crashed server is reported at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  for (;;) {
    if (ChildExited(pid)) throw std::runtime_error(what + " on " + address + " exited at start");
    if (TcpAccepts(address, port)) return;
    if (std::chrono::steady_clock::now() > deadline) {
      // Stops the child before raising, because the caller's constructor is being left by the
      // exception and its destructor will not run.
      StopChild(pid);
      throw std::runtime_error(what + " on " + address + " does not accept connections");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int RunToEnd(const std::vector<std::string>& args) {
  pid_t pid = SpawnChild(args, true);
  int status = 0;
  waitpid(pid, &status, 0);
  // Returns -1 when the child was ended by a signal, so no signal can pass for exit status 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool TcpAccepts(const std::string& address, uint16_t port, int milliseconds) {
  const sockaddr_in server = LoopbackAddress(address, port);
  // Non-blocking, so the connect can be bounded by the milliseconds given instead of the kernel's
  // own timeout.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool accepted = false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0) {
    accepted = true;
  } else if (errno == EINPROGRESS) {
    pollfd entry{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    accepted = poll(&entry, 1, milliseconds) == 1 &&
               getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
  close(fd);
  return accepted;
}

TPostfix::TPostfix(std::string address, const std::filesystem::path& dir,
                   const std::vector<std::string>& mailboxes, const std::string& onlyClient,
                   const std::string& extraConfig)
    : address_(std::move(address)) {
  LoopbackAddress(address_, 25);  // refuses anything outside 127.0.0.0/8
  // The postfix account is needed both for the chown below and because main.cf sets mail_owner to
  // it.
  const passwd* postfix = getpwnam("postfix");
  if (!postfix || access((std::string(kPostfixDaemons) + "/master").c_str(), X_OK) != 0)
    throw std::runtime_error("Postfix is not installed (package postfix)");
  std::filesystem::create_directories(dir / "queue");
  std::filesystem::create_directories(dir / "data");
  // The daemons run as the postfix user and must reach their queue: the folder and the test's
  // own temporary folder above it (made private by mkdtemp) are opened for reading.
  chmod(dir.c_str(), 0755);
  chmod(dir.parent_path().c_str(), 0755);
  // The data directory must belong to the postfix user, which writes to it.
  if (chown((dir / "data").c_str(), postfix->pw_uid, postfix->pw_gid) != 0)
    throw std::runtime_error("cannot hand " + (dir / "data").string() + " to the postfix user");

  std::set<std::string> domains;
  std::string recipients;
  for (const auto& mailbox : mailboxes) {
    recipients += mailbox + " OK\n";
    // The domain is the text after '@': "@b.test" gives "b.test" and the map line "@b.test OK". A
    // mailbox with no '@' makes find return npos, npos+1 wraps to 0, and the whole string becomes
    // the domain. The set removes duplicate domains.
    domains.insert(mailbox.substr(mailbox.find('@') + 1));
  }
  std::string relayDomains;
  // Joins the sorted domains with commas, e.g. {"a.test", "b.test"} gives "a.test, b.test".
  for (const auto& domain : domains) relayDomains += (relayDomains.empty() ? "" : ", ") + domain;
  WriteText(dir / "recipients", recipients);
  const std::string d = dir.string();
  // mydestination is empty, so every listed domain is a relay domain, and recipients are checked
  // against the texthash map, which Postfix reads as plain text with no postmap step.
  std::string main =
      "compatibility_level = 3.6\n"
      "queue_directory = " +
      d +
      "/queue\n"
      "data_directory = " +
      d +
      "/data\n"
      "mail_owner = postfix\n"
      "inet_interfaces = loopback-only\n"
      "inet_protocols = ipv4\n"
      "myhostname = mx.test\n"
      "mydestination =\n"
      "relay_domains = " +
      relayDomains +
      "\n"
      "relay_recipient_maps = texthash:" +
      d +
      "/recipients\n"
      "smtpd_relay_restrictions = permit_auth_destination, reject\n"
      "smtputf8_enable = no\n"
      // No name lookups of clients: they would leave the loopback network.
      "smtpd_peername_lookup = no\n"
      "maillog_file_prefixes = " +
      d +
      "\n"
      "maillog_file = " +
      d + "/maillog\n";
  // A /32 mynetworks and "permit_mynetworks, reject" admit only that single client address.
  if (!onlyClient.empty()) {
    main += "mynetworks = " + onlyClient +
            "/32\n"
            "smtpd_client_restrictions = permit_mynetworks, reject\n";
  } else {
    main += "mynetworks = 127.0.0.0/8\n";
  }
  // Appended last, so in main.cf a repeated parameter here overrides the value set above.
  main += extraConfig;
  WriteText(dir / "main.cf", main);
  // Only smtpd binds a network address (address_ on the smtp port); the other entries are the
  // internal services it needs.
  WriteText(dir / "master.cf", address_ +
                                   ":smtp inet n - n - - smtpd\n"
                                   "rewrite unix - - n - - trivial-rewrite\n"
                                   "cleanup unix n - n - 0 cleanup\n"
                                   "qmgr unix n - n 300 1 qmgr\n"
                                   "anvil unix - - n - 1 anvil\n"
                                   "bounce unix - - n - 0 bounce\n"
                                   "defer unix - - n - 0 bounce\n"
                                   "trace unix - - n - 0 bounce\n"
                                   "verify unix - - n - 1 verify\n"
                                   "proxymap unix - - n - - proxymap\n"
                                   "postlog unix-dgram n - n - 1 postlogd\n");
  // "check" creates the queue's directories with their owners.
  if (RunToEnd({"postfix", "-c", d, "check"}) != 0) throw std::runtime_error("postfix check failed in " + d);
  // A process group of its own: when stopped, the master ends its daemons with the group, and
  // none of them keeps the listening socket for the next test.
  pid_ = SpawnChild({"setsid", std::string(kPostfixDaemons) + "/master", "-c", d, "-d"}, true);
  WaitForServer(pid_, "Postfix", address_, 25);
}

TPostfix::~TPostfix() {
  // After stopping, waits up to 10 s, probing every 50 ms, until port 25 no longer accepts, so the
  // next test can bind the address.
  StopChild(pid_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (TcpAccepts(address_, 25, 50) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TSmtpSink::TSmtpSink(std::string address, const std::vector<std::string>& options) {
  LoopbackAddress(address, 25);
  // The trailing "256" is smtp-sink's listen backlog, which follows the address:port argument.
  std::vector<std::string> args = {"smtp-sink", "-u", "nobody"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(address + ":25");
  args.push_back("256");
  pid_ = SpawnChild(args, true);
  WaitForServer(pid_, "smtp-sink", address, 25);
}

TSmtpSink::~TSmtpSink() {
  StopChild(pid_);
}

TPostgrey::TPostgrey(std::string address, uint16_t port, const std::filesystem::path& dir, int delaySeconds) {
  // Called only for its loopback check; the result is discarded.
  LoopbackAddress(address, port);
  if (access("/usr/sbin/postgrey", X_OK) != 0)
    throw std::runtime_error("postgrey is not installed (package postgrey)");
  std::filesystem::create_directories(dir);
  // The state database and pid file go into dir, so runs stay separate.
  pid_ = SpawnChild({"/usr/sbin/postgrey", "--inet=" + address + ":" + std::to_string(port),
                     "--dbdir=" + dir.string(), "--delay=" + std::to_string(delaySeconds), "--user=root",
                     "--group=root", "--pidfile=" + (dir / "pid").string()},
                    true);
  WaitForServer(pid_, "postgrey", address, port);
}

TPostgrey::~TPostgrey() {
  StopChild(pid_);
}

TSocksServer::TSocksServer(std::string address, uint16_t port, const std::string& sourceAddress,
                           const std::string& user, const std::string& password) {
  LoopbackAddress(address, port);
  // The port argument only serves the loopback check of the source address.
  LoopbackAddress(sourceAddress, port);
  std::vector<std::string> args = {"microsocks",         "-i", address,      "-p",
                                   std::to_string(port), "-b", sourceAddress};
  // Authentication options are passed only with a nonempty user; the password is ignored
  // otherwise.
  if (!user.empty()) args.insert(args.end(), {"-u", user, "-P", password});
  pid_ = SpawnChild(args, true);
  WaitForServer(pid_, "microsocks", address, port);
}

TSocksServer::~TSocksServer() {
  StopChild(pid_);
}

}  // namespace brenvik::test
