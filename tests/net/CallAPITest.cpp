// SPDX-License-Identifier: GPL-3.0-or-later
// The Call API action end to end: engine, the loaded extension library and nginx on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "net/LoopbackHttp.h"
#include "netverify/ExtensionHost.h"
#include "netverify/actions/KaruBridge.h"
#include "support/EngineTest.h"

namespace brenvik {
namespace {

// Loads the library before the fixture's engine is created (the engine takes the extension
// object when it is constructed).
struct TLoadExtension {
  TLoadExtension() { ExtensionHost().Load(BRENVIK_KARUE_PATH); }
};

class CallAPITest : private TLoadExtension, public test::TEngineTest {
 protected:
  void SetUp() override {
    TEngineTest::SetUp();
    ASSERT_TRUE(engine_.Karu->ExtensionLoaded()) << ExtensionHost().LoadError();
    server.emplace(Path("nginx"));
    engine_.Process->OnLog = [this](TMLProcess&, const std::string& line) { log.push_back(line); };
    // Messages shown with logging go to the log as the main window does.
    engine_.Process->OnMessage = [this](TMLProcess& process) { log.push_back(process.Message); };
    engine_.InputFile = Path("input.txt");
    engine_.OutputFile = Path("result.txt");
    engine_.RequestsPerSecond = 2;
    engine_.RequestsPerMinute = 0;
    engine_.Karu->HTTPRequest.RequestURL = server->HttpURL("/json");
    engine_.Karu->HTTPResponse.SetOutColumns("1");
  }

  std::vector<std::string> SortedLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::istringstream text(test::ReadFile(file));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  bool Logged(std::string_view part) const {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }

  std::optional<test::TNginx> server;
  std::vector<std::string> log;
};

TEST_F(CallAPITest, OneRequestPerLineWithBackup) {
  test::WriteFile(Path("input.txt"), "a,1\r\nb,2\n\nc,3\n");
  test::WriteFile(Path("result.txt"), "old\r\n");
  engine_.RemoveBackupFiles = false;
  engine_.Karu->HTTPRequest.Params = {"id={%COLUMN2%}"};
  engine_.Karu->HTTPResponse.ExtractRules = {"JSON:data.id"};
  engine_.CallAPI(nullptr, nullptr);

  EXPECT_EQ(SortedLines(Path("result.txt")), (std::vector<std::string>{"a,42\r", "b,42\r", "c,42\r"}));
  EXPECT_EQ(test::ReadFile(Path("result.bak")), "old\r\n");
  for (const char* id : {"1", "2", "3"})
    EXPECT_TRUE(Logged("OK \"GET " + server->HttpURL("/json?id=") + id + "\" 200"));
  EXPECT_TRUE(Logged("Process completed."));
  EXPECT_TRUE(test::ListDir(Path("TEMP")).empty());
}

TEST_F(CallAPITest, PerSecondLimit) {
  // Two per second and no minute limit: never more than two starts in one calendar second.
  std::string input;
  for (int i = 1; i <= 7; ++i) input += "line" + std::to_string(i) + "\n";
  test::WriteFile(Path("input.txt"), input);
  engine_.RequestsPerSecond = 2;
  engine_.RequestsPerMinute = 0;
  engine_.Karu->HTTPRequest.RequestURL = server->HttpURL("/echo");
  engine_.Karu->HTTPRequest.Params = {"l={%COLUMN1%}"};
  engine_.CallAPI(nullptr, nullptr);

  EXPECT_EQ(SortedLines(Path("result.txt")).size(), 7u);
  // The server's own clock: "<seconds.millis> GET /echo?l=lineN 200", taken when the request is
  // logged, so a busy machine can bunch requests that started in different seconds. What two per
  // second guarantees: five starts span more than a whole second, seven more than two (checked
  // with half a second of slack for that delay); without the limit all seven arrive within
  // milliseconds.
  std::vector<double> stamps;
  std::ifstream access(server->AccessLog());
  for (std::string stamp, method, uri, status; access >> stamp >> method >> uri >> status;)
    stamps.push_back(std::stod(stamp));
  ASSERT_EQ(stamps.size(), 7u);
  std::sort(stamps.begin(), stamps.end());
  for (size_t i = 0; i + 4 < stamps.size(); ++i)
    EXPECT_GT(stamps[i + 4] - stamps[i], 0.5) << "requests " << i + 1 << " to " << i + 5;
  EXPECT_GT(stamps.back() - stamps.front(), 1.5);
}

TEST_F(CallAPITest, StopAbortsRequestsAndRestoresTheOutput) {
  test::WriteFile(Path("input.txt"), "one\ntwo\n");
  test::WriteFile(Path("result.txt"), "previous\r\n");
  engine_.Karu->HTTPRequest.RequestURL = server->HttpURL("/slow");
  engine_.Karu->HTTPRequest.TimeoutIdle = 0;  // only the stop can end these
  engine_.Karu->HTTPResponse.OutHTTPLog = true;
  std::thread stopper([this] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    engine_.Terminate();
  });
  engine_.CallAPI(nullptr, nullptr);
  stopper.join();

  EXPECT_TRUE(Logged("ERROR 42 \"GET " + server->HttpURL("/slow") + "\" 0 0"));
  EXPECT_TRUE(Logged("Process terminated."));
  EXPECT_EQ(test::ReadFile(Path("result.txt")), "previous\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("result.bak")));
  EXPECT_TRUE(test::ListDir(Path("TEMP")).empty());
}

TEST_F(CallAPITest, MissingExtension) {
  test::WriteFile(Path("input.txt"), "one\n");
  test::WriteFile(Path("result.txt"), "previous\r\n");
  TExtensionHost unloaded;
  engine_.Karu = std::make_unique<TKaruBridge>(engine_, unloaded);
  engine_.CallAPI(nullptr, nullptr);

  EXPECT_TRUE(Logged("Extesnion is not loaded."));
  EXPECT_EQ(test::ReadFile(Path("result.txt")), "previous\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("result.bak")));
  std::ifstream access(server->AccessLog());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(access), {}), "");  // nothing was sent
}

}  // namespace
}  // namespace brenvik
