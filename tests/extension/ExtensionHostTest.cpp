// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/ExtensionHost.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/MailListUtils.h"
#include "engine/runtime/SyncInvoker.h"
#include "netverify/actions/KaruBridge.h"
#include "shared/KaruText.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

class ExtensionHostTest : public test::TTempDirTest {};

const std::string kLibrary = BRENVIK_KARUE_PATH;
const std::string kLibraryDir = std::filesystem::path(kLibrary).parent_path().string();

TEST_F(ExtensionHostTest, ArgumentsSelectTheLibrary) {
  struct TCase {
    std::vector<std::string> Arguments;
    std::string Path;
  };
  const std::vector<TCase> cases = {
      {{}, "/opt/brenvik/karue.so"},
      {{"-extdir=/x", "-extname=y.so"}, "/x/y.so"},
      {{"-extdir=/x/"}, "/x/karue.so"},                            // no second "/"
      {{"-EXTDIR=/x", "-ExtName=y.so"}, "/opt/brenvik/karue.so"},  // other case: ignored
      {{"-extdir=/a", "-extname=n.so", "-extdir=/b"}, "/b/n.so"},  // the later one wins
      {{"-extdir="}, "/opt/brenvik/karue.so"},                     // never the system's library search
      {{"-extdir=/x=y"}, "/x=y/karue.so"},                         // the text after the first "="
      {{"x-extdir=/q", "--extdir=/q", "-extdir"}, "/opt/brenvik/karue.so"},
      {{"-extname=sub/lib.so"}, "/opt/brenvik/sub/lib.so"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TExtensionHost::LibraryPath(c.Arguments, "/opt/brenvik"), c.Path)
        << testing::PrintToString(c.Arguments);
  EXPECT_EQ(TExtensionHost::LibraryPath({}, "/opt/brenvik/"), "/opt/brenvik/karue.so");
}

TEST_F(ExtensionHostTest, MissingBrokenOrEntrylessLibrariesLeaveTheHostEmpty) {
  std::filesystem::create_directories(Path("junk"));
  test::WriteFile(Path("junk/karue.so"), "this is not a library");
  const std::vector<std::vector<std::string>> arguments = {
      {},                                       // nothing beside the (test) program
      {"-extdir=" + Path("nowhere").string()},  // missing
      {"-extdir=" + Path("junk").string()},     // does not load
      {"-extdir=" + std::filesystem::path(BRENVIK_NO_ENTRY_PATH).parent_path().string(),
       "-extname=" + std::filesystem::path(BRENVIK_NO_ENTRY_PATH).filename().string()},  // no f1
  };
  for (const auto& args : arguments) {
    TExtensionHost host;
    EXPECT_FALSE(host.LoadFromArguments(args)) << testing::PrintToString(args);
    EXPECT_FALSE(host.Loaded());
    EXPECT_FALSE(host.LoadError().empty());
    EXPECT_EQ(host.Extension(), nullptr);

    // The engine works on and reports the extension as not loaded.
    TMailListUtils engine;
    TKaruBridge bridge(engine, host);
    EXPECT_FALSE(bridge.ExtensionLoaded());
    std::string ran;
    engine.RunProcess(nullptr, nullptr, "Other Action", [&] {
      ran = "yes";
      return std::string();
    });
    EXPECT_EQ(ran, "yes");
    EXPECT_EQ(engine.Process->Message, "Other Action:\r\nProcess completed.");
  }
}

TEST_F(ExtensionHostTest, LoadsOnceAndCreatesOneExtension) {
  TExtensionHost host;
  ASSERT_TRUE(host.LoadFromArguments({"-extdir=" + kLibraryDir, "-extname=karue.so"})) << host.LoadError();
  EXPECT_TRUE(host.Load("/nowhere/karue.so"));  // only the first call loads
  EXPECT_TRUE(host.Loaded());

  TMailListUtils engine;
  {
    TKaruBridge first(engine, host);
    ASSERT_TRUE(first.ExtensionLoaded());
    IKaruExtension* extension = first.Extension();
    TKaruBridge second(engine, host);  // an extension exists: the second bridge makes none
    EXPECT_FALSE(second.ExtensionLoaded());
    EXPECT_EQ(host.Extension(), extension);
    void* queried = nullptr;
    EXPECT_EQ(extension->QueryInterface(IID_IKaruExtension, &queried), KARU_S_OK);
    EXPECT_EQ(queried, extension);
    extension->Release();
    EXPECT_EQ(extension->QueryInterface(IID_IKaru, &queried), KARU_E_NOINTERFACE);
    EXPECT_EQ(queried, nullptr);
  }
  EXPECT_EQ(host.Extension(), nullptr);  // released with the bridge that created it
  TKaruBridge again(engine, host);
  EXPECT_TRUE(again.ExtensionLoaded());
}

// Queues posted work like the user-interface thread's event loop would.
class TQueueInvoker : public ISyncInvoker {
 public:
  void Invoke(const std::function<void()>& work) override { work(); }
  void Post(std::function<void()> work) override { queue.push_back(std::move(work)); }
  void Drain() {
    while (!queue.empty()) {
      auto work = std::move(queue.front());
      queue.pop_front();
      work();
    }
  }
  std::deque<std::function<void()>> queue;
};

TEST_F(ExtensionHostTest, TheEngineReceivesResultsAndLogLines) {
  // The engine made with the loaded library creates the extension itself.
  ASSERT_TRUE(ExtensionHost().LoadFromArguments({"-extdir=" + kLibraryDir})) << ExtensionHost().LoadError();
  auto engine = std::make_unique<TMailListUtils>();
  IKaruExtension* extension = engine->Karu->Extension();
  ASSERT_NE(extension, nullptr);

  TQueueInvoker invoker;
  engine->SetInvoker(&invoker);
  std::vector<std::string> log;
  engine->Process->OnLog = [&](TMLProcess&, const std::string& line) { log.push_back(line); };
  engine->OutFile->Open(Path("good.txt"));
  engine->OutFile2->Open(Path("failed.txt"));

  extension->Initialize();
  extension->SetSetting(u"SMTPRequest.OutSMTPLog", u"1");
  extension->SetSetting(u"SMTPRequest.OutFailReason", u"1");
  extension->BeginSource(u"list.txt");
  engine->Karu->ActiveSessions = 2;
  EXPECT_EQ(extension->StartEmailCheck(u"caf\u00e9-no-at,1"), 1);
  EXPECT_EQ(extension->StartEmailCheck(u""), 1);      // logged only
  EXPECT_EQ(engine->Karu->ActiveSessions.load(), 1);  // one line completed

  // Log lines wait in the user-interface thread's queue; nothing blocked on them.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(invoker.queue.size(), 2u);
  invoker.Drain();
  EXPECT_EQ(log, (std::vector<std::string>{"Bad email", "Empty source line"}));

  // Success goes to the main output, written at once; results are UTF-8 with CR LF.
  engine->Karu->VerifyCompleted(u"ok@x.test,\u00e9", 0);
  engine->Karu->WriteOutput(u"api,line");
  engine->FlushOutBuffer();
  engine->OutFile->Close();
  engine->OutFile2->Close();
  EXPECT_EQ(test::ReadFile(Path("good.txt")), "ok@x.test,\xc3\xa9\r\napi,line\r\n");
  EXPECT_EQ(test::ReadFile(Path("failed.txt")), "caf\xc3\xa9-no-at,1,ERROR-2,Bad email\r\n");
  EXPECT_EQ(engine->Karu->ActiveSessions.load(), 0);

  // Without a file for failed lines, a failed line is dropped.
  engine->Karu->VerifyCompleted(u"dropped", -1);
  engine->Karu->RethrowPendingError();

  // A write that fails inside a callback does not cross the boundary; the action gets it.
  engine->OutLength = 0;
  engine->Karu->WriteOutput(std::u16string(TMailListUtils::kDefaultBlockSize, u'x').c_str());
  EXPECT_THROW(engine->Karu->RethrowPendingError(), std::exception);
  EXPECT_NO_THROW(engine->Karu->RethrowPendingError());

  engine.reset();  // the engine releases the extension it created
  EXPECT_EQ(ExtensionHost().Extension(), nullptr);
}

}  // namespace
}  // namespace brenvik
