// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ControlState.h"
#include "settings/EngineOptions.h"

namespace brenvik {

// The questions and warnings of the interactive take-over, shown as message boxes titled
// "Options" by the dialog; tests answer them.
class IOptionsPrompt {
 public:
  enum class TAnswer { Yes, No, Cancel };
  virtual ~IOptionsPrompt() = default;
  virtual void Warning(const std::string& text) = 0;
  virtual TAnswer AskYesNoCancel(const std::string& text) = 0;
};

// The 19 persisted controls of the Options dialog, named as they are stored. Not owned.
struct TOptionControls {
  ITextState* txtTempDirectory = nullptr;
  ITextState* txtBufferSize = nullptr;
  ITextState* txtMaxAddrSize = nullptr;
  ITextState* txtOutBufferSize = nullptr;
  ICheckState* chkQuickSort = nullptr;
  ITextState* txtMergeMaxLines = nullptr;
  ITextState* txtMergeMaxMem = nullptr;
  ITextState* txtViewLinesPerPage = nullptr;
  ICheckState* chkDisplayDirSize = nullptr;
  ICheckState* chkIncludeSubDirs = nullptr;
  ITextState* txtFileMasks = nullptr;
  ICheckState* chkSkipUsedDirFiles = nullptr;
  ICheckState* chkRemoveBackupFiles = nullptr;
  ICheckState* chkAutoMem = nullptr;
  ICheckState* chkKeepHeaders = nullptr;
  ICheckState* chkExtractArchiveEmails = nullptr;
  ITextState* txtExtractArchiveMasks = nullptr;
  ICheckState* chkExtractXLSXEmails = nullptr;
  ICheckState* chkExtractXLSEmails = nullptr;
};

// Outcome of taking the controls' values over.
struct TTakeResult {
  bool Taken = false;
  // Why nothing was taken over (the warning the dialog shows); empty otherwise.
  std::string Message;
  // The control to focus and select, when one is at fault.
  std::string FocusControl;
};

// The Options dialog without widgets: its controls' values, the stored options, taking the
// values over with validation, and loading and saving the section "FrmOptions" of the settings
// file. The desktop dialog binds its widgets through TOptionControls; without it the state keeps
// its own in-memory controls (the command line, tests). Not thread-safe: the user-interface
// thread owns it.
class TOptionsState : public IStateOwner {
 public:
  static constexpr std::string_view kSection = "FrmOptions";

  // Own in-memory controls, showing the defaults; stored values are the defaults taken over.
  TOptionsState();
  // Bound to another's controls. REQUIRES: every pointer set, and the controls outlive this.
  explicit TOptionsState(const TOptionControls& controls);
  TOptionsState(const TOptionsState&) = delete;
  TOptionsState& operator=(const TOptionsState&) = delete;
  ~TOptionsState() override;

  // The values last taken over; what ApplyOptions copies into the engine.
  const TEngineOptions& Stored() const noexcept { return stored_; }
  const TOptionControls& Controls() const noexcept { return controls_; }
  // Replaces the physical-memory query used by auto-detection (tests).
  void SetPhysicalMemoryQuery(std::function<uint64_t()> query) { physicalMemory_ = std::move(query); }

  // The controls show the defaults / the stored values (the dialog refills them each time it
  // is shown, so a cancelled edit is forgotten).
  void FillDefaults();
  void ShowStored();
  // The two sort-limit boxes show the auto-detected limits ("Auto Detect" ticked).
  void FillAutoDetected();

  // Takes the controls' values over (OK, or non-interactively at start). A refused value
  // leaves the stored values unchanged: a number box that does not hold a decimal integer,
  // a number out of its range (a line length above 2048 also resets its box to 2048), and,
  // interactively, an empty or unusable Temp Directory. Interactively the warnings and the
  // creation question go to `prompt`.
  TTakeResult TakeValues(bool interactive, IOptionsPrompt* prompt = nullptr);

  // Fills the defaults, applies the section of `settingsFile` and takes the values over without
  // questions. A box whose value is refused gets its default back, so every valid line of the
  // file still counts. Returns whether the file was read.
  bool LoadOptions(const TFileName& settingsFile);
  // Writes the 19 controls to the section of `settingsFile` (see WriteSectionToFile).
  void SaveOptions(const TFileName& settingsFile) const;

  // The 19 bindings in their saving order.
  std::span<const IStateControl* const> PersistedControls() const { return bindings_.Controls(); }
  IStateControl* FindStateControl(std::string_view name) override { return bindings_.FindStateControl(name); }

 private:
  struct TOwnControls;
  void Bind();
  // Resets the control named `name` to its default value.
  void ResetToDefault(std::string_view name);
  TTakeResult Refuse(std::string message, std::string focus, bool interactive, IOptionsPrompt* prompt) const;

  std::unique_ptr<TOwnControls> own_;
  TOptionControls controls_;
  TStateControlSet bindings_;
  TEngineOptions stored_;
  std::function<uint64_t()> physicalMemory_;
};

}  // namespace brenvik
