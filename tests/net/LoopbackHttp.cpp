// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/LoopbackHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "net/ServerProcess.h"

namespace brenvik::test {

namespace {

// A port of `address` that is free now (the kernel's choice for a bound socket).
uint16_t FreePort(const std::string& address) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 asks the kernel to choose a free port at bind time.
  sockaddr_in sa = LoopbackAddress(address, 0);
  socklen_t length = sizeof sa;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error(std::string("no free port: ") + std::strerror(errno));
  }
  // The port is released here and only reaches nginx later through the configuration file.
  close(fd);
  return ntohs(sa.sin_port);
}

bool Accepts(const std::string& address, uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const sockaddr_in sa = LoopbackAddress(address, port);
  // A blocking connect; on loopback a port with no listener is refused at once.
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
  close(fd);
  return connected;
}

}  // namespace

void RunTool(const std::vector<std::string>& args) {
  // waitpid blocks until the tool ends, so the files it writes exist before the next step runs.
  const pid_t pid = SpawnChild(args, true);
  int status = 0;
  waitpid(pid, &status, 0);
  // A nonzero exit or death by a signal raises. The message names the first two arguments, e.g.
  // "command failed: openssl req", so args needs at least two elements.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("command failed: " + args.front() + " " + args[1]);
}

TTestCertificates::TTestCertificates(const std::filesystem::path& dir, const std::string& serverAddress)
    : CAFile(dir / "ca.pem"), CertFile(dir / "server.pem"), KeyFile(dir / "server.key") {
  // Helper files (ca.key, server.csr, server.ext) are only needed during construction and get no
  // members.
  const auto path = [&](const char* name) { return (dir / name).string(); };
  // A self-signed CA valid for two days; the critical CA:TRUE and keyCertSign extensions let it
  // sign the server certificate below.
  RunTool({"openssl",
           "req",
           "-x509",
           "-newkey",
           "ec",
           "-pkeyopt",
           "ec_paramgen_curve:prime256v1",
           "-nodes",
           "-keyout",
           path("ca.key"),
           "-out",
           CAFile.string(),
           "-days",
           "2",
           "-subj",
           "/CN=Brenvik Test CA",
           "-addext",
           "basicConstraints=critical,CA:TRUE",
           "-addext",
           "keyUsage=critical,keyCertSign,cRLSign"});
  // Makes the server key and a signing request whose common name is the address.
  RunTool({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
           "-keyout", KeyFile.string(), "-out", path("server.csr"), "-subj", "/CN=" + serverAddress});
  // The temporary stream is flushed and closed at the end of this statement, before openssl reads
  // the file. The IP subjectAltName lets a client that checks by IP address accept the
  // certificate.
  std::ofstream(path("server.ext")) << "subjectAltName=IP:" << serverAddress
                                    << "\nextendedKeyUsage=serverAuth\n";
  // Signs the request with the CA key and adds the extensions from server.ext.
  RunTool({"openssl", "x509", "-req", "-in", path("server.csr"), "-CA", CAFile.string(), "-CAkey",
           path("ca.key"), "-CAcreateserial", "-out", CertFile.string(), "-days", "2", "-extfile",
           path("server.ext")});
}

TNginx::TNginx(const std::filesystem::path& dir, std::string address)
    : dir_(dir),
      address_(std::move(address)),
      certificates_((std::filesystem::create_directories(dir), dir), address_) {
  httpPort_ = FreePort(address_);
  // FreePort closed its socket, so the kernel may hand out the same port twice; the loop repeats
  // until the two differ.
  do httpsPort_ = FreePort(address_);
  while (httpsPort_ == httpPort_);
  // The configuration embeds both ports, so it must be written after they are chosen.
  WriteConfig();
  pid_ = SpawnChild({"nginx", "-p", dir_.string() + "/", "-c", (dir_ / "nginx.conf").string(), "-e",
                     (dir_ / "error.log").string()},
                    false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Both listeners must accept before the constructor returns; each round sleeps 20 ms.
  while (!Accepts(address_, httpPort_) || !Accepts(address_, httpsPort_)) {
    if (ChildExited(pid_)) {
      throw std::runtime_error("nginx exited at start; see " + (dir_ / "error.log").string());
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // The constructor is about to throw, so the destructor will not run; the child is stopped
      // here.
      Stop();
      throw std::runtime_error("nginx does not accept connections");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TNginx::~TNginx() {
  Stop();
}

void TNginx::Stop() noexcept {
  StopChild(pid_);
}

std::string TNginx::HttpURL(const std::string& path) const {
  return "http://" + address_ + ":" + std::to_string(httpPort_) + path;
}

std::string TNginx::HttpsURL(const std::string& path) const {
  return "https://" + address_ + ":" + std::to_string(httpsPort_) + path;
}

void TNginx::WriteConfig() const {
  // The trailing slash lets file names be appended directly to d.
  const std::string d = dir_.string() + "/";
  std::ofstream conf(dir_ / "nginx.conf");
  // "daemon off" and "master_process off" keep nginx as the single foreground process that pid_
  // refers to. The temporary paths and logs sit in dir, so no system directories are written.
  // /slow and /echo rely on the echo module loaded from a fixed path.
  conf << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << d << "nginx.pid;\n"
       << "error_log " << d << "error.log;\n"
       << "load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;\n"
       << "events { worker_connections 128; }\n"
       << "http {\n"
       << "  client_body_temp_path " << d << "body;\n  proxy_temp_path " << d << "proxy;\n"
       << "  fastcgi_temp_path " << d << "fastcgi;\n  uwsgi_temp_path " << d << "uwsgi;\n"
       << "  scgi_temp_path " << d << "scgi;\n"
       << "  log_format plain '$msec $request_method $request_uri $status';\n"
       << "  access_log " << d << "access.log plain;\n"
       << "  server {\n"
       << "    listen " << address_ << ":" << httpPort_ << ";\n"
       << "    listen " << address_ << ":" << httpsPort_ << " ssl;\n"
       << "    ssl_certificate " << certificates_.CertFile.string() << ";\n"
       << "    ssl_certificate_key " << certificates_.KeyFile.string() << ";\n"
       << "    location = /json { default_type application/json;\n"
       << "      return 200 '{\"data\":{\"id\":42,\"name\":\"a "
          "b\",\"items\":[1,\"two\"],\"f\":1.5},\"ok\":true,\"none\":null}'; }\n"
       << "    location = /array { default_type application/json; return 200 '[1,2]'; }\n"
       << "    location = /xml { default_type text/xml;\n"
       << "      return 200 '<?xml version=\"1.0\"?><r><item id=\"7\">seven</item><item "
          "id=\"8\">eight</item></r>'; }\n"
       << "    location = /created { default_type text/plain; return 201 'made'; }\n"
       << "    location = /missing { return 404; }\n"
       << "    location = /slow { echo_sleep 25; echo late; }\n"
       << "    location /echo { default_type text/plain; echo_read_request_body;\n"
       << "      echo -n $echo_client_request_headers; echo_request_body; }\n"
       << "  }\n}\n";
}

}  // namespace brenvik::test
