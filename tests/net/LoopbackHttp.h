// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A real HTTP and HTTPS server for the network tests: nginx on a loopback address with a
// private configuration, a test CA and a server certificate made with the openssl command.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace brenvik::test {

// Runs a command (argv[0] searched in PATH) with its output discarded; raises when it fails.
void RunTool(const std::vector<std::string>& args);

// The test CA and a certificate for one IP address signed by it (EC P-256 keys).
struct TTestCertificates {
  // Makes the files in `dir`: ca.pem, server.pem, server.key.
  TTestCertificates(const std::filesystem::path& dir, const std::string& serverAddress);
  std::filesystem::path CAFile, CertFile, KeyFile;
};

// nginx in the foreground as one process, everything (configuration, logs, temporary files,
// certificates) inside `dir`, listening on `address` with a free HTTP and HTTPS port. The
// constructor returns once both ports accept connections; the destructor stops it.
//
// Locations: /json (an object), /array (a JSON array), /xml (text/xml), /created (201),
// /missing (404), /slow (answers after 25 s), /echo (text/plain: the request line and
// headers, an empty line, then the request body). The access log lines are
// "<seconds.millis> <method> <uri> <status>".
class TNginx {
 public:
  TNginx(const std::filesystem::path& dir, std::string address = "127.0.2.1");
  ~TNginx();
  TNginx(const TNginx&) = delete;
  TNginx& operator=(const TNginx&) = delete;

  std::string HttpURL(const std::string& path) const;
  std::string HttpsURL(const std::string& path) const;
  const std::filesystem::path& CAFile() const { return certificates_.CAFile; }
  std::filesystem::path AccessLog() const { return dir_ / "access.log"; }

 private:
  void WriteConfig() const;
  void Stop() noexcept;

  std::filesystem::path dir_;
  std::string address_;
  TTestCertificates certificates_;
  uint16_t httpPort_ = 0, httpsPort_ = 0;
  pid_t pid_ = -1;
};

}  // namespace brenvik::test
