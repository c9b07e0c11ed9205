// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The binary interface between the program and the network extension library.
//
// Both sides are compiled separately (the extension is a loadable module), so only this
// header is shared: COM-style tables of functions with fixed slot order. Rules that keep the
// tables stable:
//  - the three reference-counting and query methods come first, then the methods in the order
//    given here; never reorder, never insert;
//  - no virtual destructor (it would add slots); objects are destroyed through Release();
//  - every method is noexcept and catches everything: no exception crosses the boundary;
//  - only fixed-size types; texts are NUL-terminated UTF-16 owned by the caller, the callee
//    copies what it keeps.

#include <cstdint>

namespace brenvik {

struct TGUID {
  uint32_t D1;
  uint16_t D2;
  uint16_t D3;
  uint8_t D4[8];
};

constexpr bool operator==(const TGUID& a, const TGUID& b) noexcept {
  if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.D4[i] != b.D4[i]) return false;
  return true;
}

// Status results: 0 is success.
constexpr int32_t KARU_S_OK = 0;
constexpr int32_t KARU_E_NOINTERFACE = static_cast<int32_t>(0x80004002u);
constexpr int32_t KARU_E_ABORT = static_cast<int32_t>(0x80004004u);
constexpr int32_t KARU_E_POINTER = static_cast<int32_t>(0x80004003u);

// {00000000-0000-0000-C000-000000000046}
constexpr TGUID IID_IKaruUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {A74C463E-06F9-4558-AE30-E87CB5304CEF}
constexpr TGUID IID_IKaru = {0xA74C463E, 0x06F9, 0x4558, {0xAE, 0x30, 0xE8, 0x7C, 0xB5, 0x30, 0x4C, 0xEF}};
// {F4A1E8AF-F2E9-43FB-A324-E93049E27D55}
constexpr TGUID IID_IKaruExtension = {
    0xF4A1E8AF, 0xF2E9, 0x43FB, {0xA3, 0x24, 0xE9, 0x30, 0x49, 0xE2, 0x7D, 0x55}};
// {50045FE9-11EE-42A8-979F-3DA42324AF5E}
constexpr TGUID IID_IKaruExtSerializable = {
    0x50045FE9, 0x11EE, 0x42A8, {0x97, 0x9F, 0x3D, 0xA4, 0x23, 0x24, 0xAF, 0x5E}};

// The three methods every interface starts with.
class IKaruUnknown {
 public:
  // S_OK and a counted reference in `object` when the object implements `iid`, else
  // E_NOINTERFACE and null.
  virtual int32_t QueryInterface(const TGUID& iid, void** object) noexcept = 0;
  // The new reference count, or -1 when the object's life is not governed by references.
  virtual int32_t AddRef() noexcept = 0;
  virtual int32_t Release() noexcept = 0;

 protected:
  ~IKaruUnknown() = default;
};

// Implemented by the program (the engine). Called by the extension on the thread whose
// events completed a check or request.
class IKaru : public IKaruUnknown {
 public:
  // A log line; empty text is ignored.
  virtual int32_t Log(const char16_t* text) noexcept = 0;
  // One result line for the running action's main output (CR LF is appended).
  virtual int32_t WriteOutput(const char16_t* line) noexcept = 0;
  // A log line about an error; same effect as Log.
  virtual int32_t LogError(const char16_t* text) noexcept = 0;
  // One started check is finished: 0 = success (the line goes to the main output), anything
  // else = failure (the line goes to the failed-lines output, when there is one).
  virtual int32_t VerifyCompleted(const char16_t* sourceLine, int32_t errorCode) noexcept = 0;

 protected:
  ~IKaru() = default;
};

// Implemented by the extension object. The checker handle of AsyncCheckInit is opaque to the
// program; it belongs to the caller until it is passed to AsyncCheckClose.
class IKaruExtension : public IKaruUnknown {
 public:
  using TChecker = void*;

  // Called once at the start of each network action; returns 0.
  virtual int32_t Initialize() noexcept = 0;
  // One key/value pair of the settings records: 0 = accepted, 1 = not accepted.
  virtual int32_t SetSetting(const char16_t* name, const char16_t* value) noexcept = 0;
  // A new source file begins: clears the stop flag and resets the line parser; returns 0.
  virtual int32_t BeginSource(const char16_t* fileName) noexcept = 0;
  // 1 when no check and no request is in progress, else 0.
  virtual int32_t IsIdle() noexcept = 0;
  // Raises the stop flag; running checks still run to their end, HTTP requests in flight are
  // aborted by the next pump and reported as failed. Returns 0.
  virtual int32_t Terminate() noexcept = 0;
  // Starts one HTTP request for the line: 0 = started, 1 = failed (already logged).
  virtual int32_t StartAPIRequest(const char16_t* sourceLine) noexcept = 0;
  // Starts one mailbox check for the line's first column: 0 = started, 1 = none started.
  virtual int32_t StartEmailCheck(const char16_t* sourceLine) noexcept = 0;
  // Starts one DNS lookup for the line's first column: 0 = started, 1 = none started.
  virtual int32_t StartDomainCheck(const char16_t* sourceLine) noexcept = 0;
  // Creates a message-pump handle bound to the calling thread; returns 0.
  virtual int32_t AsyncCheckInit(TChecker* checker) noexcept = 0;
  // Frees a handle of AsyncCheckInit (null is ignored); returns 0.
  virtual int32_t AsyncCheckClose(TChecker checker) noexcept = 0;
  // Runs every pending network event of the calling thread without waiting, then the time-out
  // sweep. Returns 0, or E_ABORT when the pump has received a quit request.
  virtual int32_t AsyncCheckProcessMessages(TChecker checker) noexcept = 0;
  // Like AsyncCheckProcessMessages, but first waits up to `milliseconds` for a network event
  // of the calling thread, returning as soon as one has been handled: a host that waits for
  // a check to finish reacts at once instead of after a fixed sleep. Added after the other
  // methods, so the slots above keep their places.
  virtual int32_t AsyncCheckWaitMessages(TChecker checker, int32_t milliseconds) noexcept = 0;

 protected:
  ~IKaruExtension() = default;
};

// A settings record that crosses the boundary as key/value text.
class IKaruExtSerializable : public IKaruUnknown {
 public:
  // Sends every key of the record, in its fixed order, through extension->SetSetting.
  virtual int32_t SetExtSettings(IKaruExtension* extension) noexcept = 0;
  // Takes one pair; true when the key is the record's and the value was acceptable.
  virtual bool ReadFromSetting(const char16_t* name, const char16_t* value) noexcept = 0;

 protected:
  ~IKaruExtSerializable() = default;
};

// The library's only export, "f1": creates one extension object bound to `host`, stores a
// counted reference in *result and returns `result`. Null on failure (and *result null).
using TKaruExtCreateFunc = IKaruExtension** (*)(IKaruExtension** result, IKaru* host);
constexpr const char* kKaruExtEntryName = "f1";

}  // namespace brenvik
