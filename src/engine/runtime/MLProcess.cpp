// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/runtime/MLProcess.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

#include "engine/runtime/Random.h"
#include "engine/runtime/SyncInvoker.h"

namespace brenvik {

void TMLProcess::Raise(const THandler& handler) {
  RaiseFrom(Thread, handler);
}

void TMLProcess::RaiseFrom(const TMLThread* thread, const THandler& handler) {
  if (!handler) return;
  if (thread && invoker_)
    invoker_->Invoke([&] { handler(*this); });
  else
    handler(*this);
}

void TMLProcess::RaiseLog(const std::string& line) {
  if (!OnLog) return;
  if (Thread && invoker_)
    invoker_->Invoke([&] { OnLog(*this, line); });
  else
    OnLog(*this, line);
}

void TMLProcess::BeginProcess(TMLThread* thread, IProcessOwner* owner, const std::string& name) {
  ReseedRandom();
  Thread = thread;
  Owner = owner;
  Name = name;
  StartTime = TClock::now();
  EndTime = {};
  Position = 0;
  Total = 0;
  Percent = 0;
  Failed = false;
  Terminate(false);
  Raise(OnBegin);
  SetMessage(Name + ":\r\n...", false);
  Raise(OnProgress);
}

void TMLProcess::EndProcess(const std::string& summary, bool failed) {
  EndTime = TClock::now();
  Failed = failed;
  if (Terminated())
    Message = Name + ":\r\nProcess terminated.";
  else if (failed)
    Message = Name + ":\r\nProcess failed.";
  else if (summary.empty())
    Message = Name + ":\r\nProcess completed.";
  else
    Message = Name + ":\r\nProcess completed. " + summary;
  LogMessage = false;
  Raise(OnMessage);
  // Cleared before the end is announced: once the window hears of it, it may start the next
  // action at once, whose BeginProcess sets Thread on its own worker; clearing it afterwards
  // would make that action's notifications run on its worker instead of the window's thread.
  const TMLThread* const thread = std::exchange(Thread, nullptr);
  RaiseFrom(thread, OnEnd);
}

void TMLProcess::BeginStage(const std::string& text, int64_t total) {
  Position = 0;
  Total = total;
  Percent = 0;
  SetMessage(Name + ": " + text, false);
  Raise(OnProgress);
}

void TMLProcess::SetProgress(uint64_t position) {
  Position = position;
  Percent =
      Total > 0 ? static_cast<int>(static_cast<uint64_t>(Position) * 100 / static_cast<uint64_t>(Total)) : 0;
  Raise(OnProgress);
}

void TMLProcess::SetMessage(const std::string& text, bool logIt) {
  Message = text;
  LogMessage = logIt;
  Raise(OnMessage);
}

void TMLProcess::SetStageText(const std::string& text) {
  SetMessage(Name + ": " + text, false);
}

void TMLProcess::Log(const std::string& line) {
  RaiseLog(line);
}

void TMLProcess::LogNow(const std::string& line) {
  if (!OnLog) return;
  if (invoker_) {
    auto handler = OnLog;
    invoker_->Post([this, handler, line] { handler(*this, line); });
  } else {
    OnLog(*this, line);
  }
}

void TMLProcess::Terminate(bool flag) {
  terminated_.store(flag, std::memory_order_relaxed);
  if (flag)
    stopEvent_.Set();
  else
    stopEvent_.Reset();
}

void TMLProcess::Run(TMLThread* thread, IProcessOwner* owner, const std::string& name,
                     const std::function<std::string()>& body) {
  BeginProcess(thread, owner, name);
  std::string summary;
  try {
    summary = body();
  } catch (...) {
    EndProcess({}, true);
    throw;
  }
  EndProcess(summary);
}

std::string FormatCount(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string result;
  result.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) result += ' ';
    result += digits[i];
  }
  return result;
}

namespace {

__extension__ using TUInt128 = unsigned __int128;

std::string DecimalText(TUInt128 value) {
  char digits[40];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  return std::string(std::make_reverse_iterator(digits + n), std::make_reverse_iterator(digits));
}

}  // namespace

std::string FormatPercent(uint64_t total, uint64_t part) {
  if (total == 0) return "NaN";
  // Exact integer arithmetic: p = scaled / total. A binary floating value cannot tell decimal
  // halves such as 0.0015 from their neighbours, and the rounding must be half to even.
  const TUInt128 scaled = static_cast<TUInt128>(part) * 100;
  // Two decimals normally; below 0.01 as many as it takes to reach the first non-zero digit.
  int decimals = 2;
  TUInt128 scale = 100;
  if (part != 0 && scaled * scale < total) {
    while (scaled * scale < total) {
      ++decimals;
      scale *= 10;
    }
  }
  TUInt128 quotient = scaled * scale / total;
  const TUInt128 twiceRemainder = (scaled * scale % total) * 2;
  if (twiceRemainder > total || (twiceRemainder == total && (quotient & 1) != 0)) ++quotient;
  std::string fraction = DecimalText(quotient % scale);
  fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
  return DecimalText(quotient / scale) + "." + fraction + "%";
}

}  // namespace brenvik
