// SPDX-License-Identifier: GPL-3.0-or-later
// The Call API action: one HTTP request per input line through the network extension.
#include <chrono>
#include <thread>

#include "engine/MailListUtils.h"
#include "engine/io/WorkFiles.h"
#include "netverify/ExtensionChecker.h"
#include "netverify/RequestThrottle.h"
#include "netverify/StatusClock.h"
#include "netverify/actions/KaruBridge.h"
#include "shared/KaruText.h"

namespace brenvik {

namespace {

constexpr auto kPumpInterval = std::chrono::milliseconds(20);
constexpr auto kThrottleSleep = std::chrono::milliseconds(500);

// The per-line work of one run: throttle, hand the line to the extension on the
// user-interface thread, and keep its events flowing while waiting.
class TCallAPIRun {
 public:
  TCallAPIRun(TMailListUtils& engine, IKaruExtension& extension, TUiThreadChecker& checker)
      : engine_(engine),
        extension_(extension),
        checker_(checker),
        throttle_(engine.RequestsPerSecond, engine.RequestsPerMinute) {}

  // Reads the input and starts its requests; then waits for every request to end.
  void Run() {
    throttle_.Reset(TRequestThrottle::CurrentSecond());
    extension_.BeginSource(Utf8ToUtf16(engine_.InputFile.string()).c_str());
    TBlockReadRequest request;
    request.FileName = engine_.InputFile;
    request.StageText = "file \"" + engine_.InputFile.string() + "\"";
    engine_.ProcessFileLines(
        request, [this](char* text, size_t length) { return Line(std::string_view(text, length)); });
    WaitIdle();
  }

 private:
  // Returns true to stop reading.
  bool Line(std::string_view text) {
    if (!WaitForTurn()) return true;
    throttle_.Started();
    ++processed_;
    const int32_t result = checker_.StartAPIRequest(Utf8ToUtf16(text));
    PumpAndCheck();
    if (result != 0) {
      engine_.Process->Terminate(true);  // the request could not be built: the run ends
      return true;
    }
    return engine_.Process->Terminated();
  }

  // Waits until the limits let one more request go; false when stopped first.
  bool WaitForTurn() {
    bool announced = false;
    while (!throttle_.MayStart(TRequestThrottle::CurrentSecond())) {
      if (engine_.Process->Terminated()) return false;
      if (!announced) {
        engine_.Process->SetMessage("[" + ClockText() + "] Processed: " + FormatCount(processed_), false);
        announced = true;
      }
      PumpFor(kThrottleSleep);
    }
    return true;
  }

  // Pumps until no request is in flight; a stop aborts the requests in flight.
  void WaitIdle() {
    bool terminateSent = false;
    while (!extension_.IsIdle()) {
      if (engine_.Process->Terminated() && !terminateSent) {
        extension_.Terminate();
        terminateSent = true;
      }
      PumpFor(kPumpInterval);
    }
    PumpAndCheck();
  }

  void PumpFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    do {
      std::this_thread::sleep_for(kPumpInterval);
      PumpAndCheck();
    } while (std::chrono::steady_clock::now() < end);
  }

  // The events run on the user-interface thread; a write error they met is raised here.
  void PumpAndCheck() {
    checker_.Pump();
    engine_.Karu->RethrowPendingError();
  }

  TMailListUtils& engine_;
  IKaruExtension& extension_;
  TUiThreadChecker& checker_;
  TRequestThrottle throttle_;
  uint64_t processed_ = 0;
};

void SendSettings(TKaruBridge& karu, IKaruExtension& extension) {
  extension.Initialize();
  karu.HTTPRequest.SetExtSettings(&extension);
  karu.HTTPResponse.SetExtSettings(&extension);
  karu.SMTPRequest.SetExtSettings(&extension);
}

}  // namespace

void TMailListUtils::CallAPI(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Call API", [&]() -> std::string {
    IKaruExtension* extension = Karu->Extension();
    if (!extension) {
      Process->SetMessage("Extesnion is not loaded.", true);
      return std::string();
    }
    SendSettings(*Karu, *extension);
    TOutputTarget output = TOutputTarget::WithBackup(OutputFile, RemoveBackupFiles);
    OutLength = 0;
    try {
      OutFile->Open(output.WorkName());
      AddActiveOutput(OutputFile);
      {
        TUiThreadChecker checker(*Process, *extension);
        if (!checker.Ok()) {
          Process->Log("AsyncCheckInit failed");
        } else {
          TCallAPIRun run(*this, *extension, checker);
          run.Run();
        }
      }
      Karu->RethrowPendingError();
      FlushOutBuffer();
      OutFile->Close();
      if (Process->Terminated())
        output.Stopped();
      else
        output.Commit();
    } catch (...) {
      OutLength = 0;
      try {
        OutFile->Close();
      } catch (...) {
      }
      output.Abandon();
      throw;
    }
    return std::string();
  });
}

}  // namespace brenvik
