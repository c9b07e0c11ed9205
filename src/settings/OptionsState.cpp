// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/OptionsState.h"

#include <cerrno>
#include <limits>
#include <optional>
#include <stdexcept>

#include "engine/runtime/Errors.h"
#include "settings/StringStore.h"

namespace brenvik {

namespace {

// Upper bound of the lines-for-sort and lines-per-page boxes; it is held as int64_t so it compares
// directly with the parsed int64_t values.
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
// Upper bound of the sort-memory box: 1 TiB.
constexpr int64_t kMaxMemForSortLimit = int64_t{1} << 40;

// The platform's text for a failed integer conversion.
std::string NotAnInteger(const std::string& text) {
  // The text is quoted exactly as the box holds it, blanks included.
  return "'" + text + "' is not a valid integer value";
}

// Example: ("Read Block Size", 1, 32767) gives "Read Block Size must be between 1 and 32767."
std::string OutOfRange(std::string_view caption, int64_t minimum, int64_t maximum) {
  return std::string(caption) + " must be between " + std::to_string(minimum) + " and " +
         std::to_string(maximum) + ".";
}

// One number box read during the take-over.
struct TNumberBox {
  // The binding name, which is also returned as the focus control on refusal.
  std::string_view name;
  // Used only in the out-of-range message.
  std::string_view caption;
  ITextState* state;
  // Both bounds are inclusive.
  int64_t minimum;
  int64_t maximum;
};

}  // namespace

// The in-memory controls of a state without a dialog.
struct TOptionsState::TOwnControls {
  // One member for each pointer of TOptionControls, owned here so that the default constructor
  // needs no dialog.
  TTextValue txtTempDirectory, txtBufferSize, txtMaxAddrSize, txtOutBufferSize;
  TCheckValue chkQuickSort;
  TTextValue txtMergeMaxLines, txtMergeMaxMem, txtViewLinesPerPage;
  TCheckValue chkDisplayDirSize, chkIncludeSubDirs;
  TTextValue txtFileMasks;
  TCheckValue chkSkipUsedDirFiles, chkRemoveBackupFiles, chkAutoMem, chkKeepHeaders, chkExtractArchiveEmails;
  TTextValue txtExtractArchiveMasks;
  TCheckValue chkExtractXLSXEmails, chkExtractXLSEmails;

  // Braced initialisation fills TOptionControls by position, so this list must follow its member
  // order exactly; a swap would bind a control under another's name.
  TOptionControls Pointers() {
    return {&txtTempDirectory,       &txtBufferSize,        &txtMaxAddrSize,     &txtOutBufferSize,
            &chkQuickSort,           &txtMergeMaxLines,     &txtMergeMaxMem,     &txtViewLinesPerPage,
            &chkDisplayDirSize,      &chkIncludeSubDirs,    &txtFileMasks,       &chkSkipUsedDirFiles,
            &chkRemoveBackupFiles,   &chkAutoMem,           &chkKeepHeaders,     &chkExtractArchiveEmails,
            &txtExtractArchiveMasks, &chkExtractXLSXEmails, &chkExtractXLSEmails};
  }
};

// The order matters: the bindings are registered, then the controls show the defaults, then those
// defaults are taken over without questions, so stored_ matches what the controls show.
TOptionsState::TOptionsState()
    : own_(std::make_unique<TOwnControls>()), physicalMemory_(PhysicalMemoryBytes) {
  controls_ = own_->Pointers();
  Bind();
  FillDefaults();
  TakeValues(false);
}

// Neither fills nor takes over: stored_ keeps the TEngineOptions defaults, and the controls keep
// whatever they already show.
TOptionsState::TOptionsState(const TOptionControls& controls)
    : controls_(controls), physicalMemory_(PhysicalMemoryBytes) {
  Bind();
}

TOptionsState::~TOptionsState() = default;

// The order of these calls is the saving order returned by PersistedControls(). A null pointer
// throws std::invalid_argument naming the control, which aborts construction.
void TOptionsState::Bind() {
  const auto text = [&](std::string_view name, ITextState* state) {
    if (!state) throw std::invalid_argument("Options control missing: " + std::string(name));
    bindings_.Emplace<TTextBinding>(std::string(name), *state);
  };
  const auto check = [&](std::string_view name, ICheckState* state) {
    if (!state) throw std::invalid_argument("Options control missing: " + std::string(name));
    bindings_.Emplace<TCheckBinding>(std::string(name), *state);
  };
  const TOptionControls& c = controls_;
  text("txtTempDirectory", c.txtTempDirectory);
  text("txtBufferSize", c.txtBufferSize);
  text("txtMaxAddrSize", c.txtMaxAddrSize);
  text("txtOutBufferSize", c.txtOutBufferSize);
  check("chkQuickSort", c.chkQuickSort);
  text("txtMergeMaxLines", c.txtMergeMaxLines);
  text("txtMergeMaxMem", c.txtMergeMaxMem);
  text("txtViewLinesPerPage", c.txtViewLinesPerPage);
  check("chkDisplayDirSize", c.chkDisplayDirSize);
  check("chkIncludeSubDirs", c.chkIncludeSubDirs);
  text("txtFileMasks", c.txtFileMasks);
  check("chkSkipUsedDirFiles", c.chkSkipUsedDirFiles);
  check("chkRemoveBackupFiles", c.chkRemoveBackupFiles);
  check("chkAutoMem", c.chkAutoMem);
  check("chkKeepHeaders", c.chkKeepHeaders);
  check("chkExtractArchiveEmails", c.chkExtractArchiveEmails);
  text("txtExtractArchiveMasks", c.txtExtractArchiveMasks);
  check("chkExtractXLSXEmails", c.chkExtractXLSXEmails);
  check("chkExtractXLSEmails", c.chkExtractXLSEmails);
}

// Reuses ShowStored by putting the defaults into stored_ for the duration of the call, then
// restores the values taken over, so only the controls change.
void TOptionsState::FillDefaults() {
  const TEngineOptions stored = stored_;
  stored_ = TEngineOptions();
  ShowStored();
  stored_ = stored;
}

void TOptionsState::ShowStored() {
  const TOptionControls& c = controls_;
  const TEngineOptions& o = stored_;
  c.txtTempDirectory->SetText(o.TempDirectory);
  c.txtBufferSize->SetText(std::to_string(o.ReadBlockSize));
  c.txtMaxAddrSize->SetText(std::to_string(o.MaxLineLength));
  c.txtOutBufferSize->SetText(std::to_string(o.OutBlockSize));
  c.chkQuickSort->SetChecked(o.QuickSort);
  c.txtMergeMaxLines->SetText(std::to_string(o.MaxLinesForSort));
  c.txtMergeMaxMem->SetText(std::to_string(o.MaxMemForSort));
  c.txtViewLinesPerPage->SetText(std::to_string(o.LinesPerPage));
  c.chkDisplayDirSize->SetChecked(o.DisplayDirSize);
  c.chkIncludeSubDirs->SetChecked(o.IncludeSubDirs);
  c.txtFileMasks->SetText(o.FileMasks);
  c.chkSkipUsedDirFiles->SetChecked(o.SkipUsedFiles);
  c.chkRemoveBackupFiles->SetChecked(o.RemoveBackupFiles);
  c.chkAutoMem->SetChecked(o.AutoDetectMemory);
  c.chkKeepHeaders->SetChecked(o.KeepHeaders);
  c.chkExtractArchiveEmails->SetChecked(o.ExtractFromArchives);
  c.txtExtractArchiveMasks->SetText(o.ArchiveMasks);
  c.chkExtractXLSXEmails->SetChecked(o.ExtractFromXLSX);
  c.chkExtractXLSEmails->SetChecked(o.ExtractFromXLS);
}

void TOptionsState::FillAutoDetected() {
  // Without a query, or when it reports 0, this is 0 KiB: 1,000,000 lines and 20,000,000 bytes.
  const TSortLimits limits = AutoDetectSortLimits(physicalMemory_ ? physicalMemory_() : 0);
  controls_.txtMergeMaxLines->SetText(std::to_string(limits.MaxLinesForSort));
  controls_.txtMergeMaxMem->SetText(std::to_string(limits.MaxMemForSort));
}

// Warns only when interactive and a prompt is given; the result always has Taken false.
TTakeResult TOptionsState::Refuse(std::string message, std::string focus, bool interactive,
                                  IOptionsPrompt* prompt) const {
  if (interactive && prompt) prompt->Warning(message);
  TTakeResult result;
  result.Message = std::move(message);
  result.FocusControl = std::move(focus);
  return result;
}

// All changes go to a copy of stored_, so a refusal at any step leaves the stored values as they
// were.
TTakeResult TOptionsState::TakeValues(bool interactive, IOptionsPrompt* prompt) {
  const TOptionControls& c = controls_;
  TEngineOptions taken = stored_;
  std::optional<TTakeResult> refused;
  // Reads one box; on failure records the refusal and returns 0.
  const auto read = [&](const TNumberBox& box) -> int64_t {
    // After the first refusal the remaining boxes are not examined, so only one fault is reported
    // per call.
    if (refused) return 0;
    const std::string text = box.state->Text();
    const auto number = ParseInteger(text);
    if (!number) {
      refused = Refuse(NotAnInteger(text), std::string(box.name), interactive, prompt);
    } else if (box.name == "txtMaxAddrSize" && *number > box.maximum) {
      box.state->SetText(std::to_string(box.maximum));
      refused = Refuse("Maximum address length must not exceed " + std::to_string(box.maximum) + " chars.",
                       std::string(box.name), interactive, prompt);
    } else if (*number < box.minimum || *number > box.maximum) {
      refused = Refuse(OutOfRange(box.caption, box.minimum, box.maximum), std::string(box.name), interactive,
                       prompt);
    }
    // When a value is refused, the number returned here is never stored, because every group
    // returns the refusal before reaching the final move.
    return number.value_or(0);
  };

  // 1. Block sizes and line length.
  taken.ReadBlockSize = static_cast<int>(
      read({"txtBufferSize", "Read Block Size", c.txtBufferSize, 1, TEngineOptions::kMaxBlockUnits}));
  taken.OutBlockSize = static_cast<int>(
      read({"txtOutBufferSize", "Out Block Size", c.txtOutBufferSize, 1, TEngineOptions::kMaxBlockUnits}));
  taken.MaxLineLength = static_cast<int>(
      read({"txtMaxAddrSize", "Max. line length", c.txtMaxAddrSize, 1, TEngineOptions::kMaxLineLengthLimit}));
  // Returning here keeps an earlier fault from also overwriting the sort-limit boxes with
  // auto-detected values.
  if (refused) return *refused;

  // 2. Sort limits: computed with "Auto Detect", else as typed.
  taken.AutoDetectMemory = c.chkAutoMem->Checked();
  // With "Auto Detect" ticked, the typed limits are replaced before they are read, and the
  // computed values then pass the same range checks. Example: 8 GiB gives 4,000,000 lines and
  // 80,000,000 bytes.
  if (taken.AutoDetectMemory) FillAutoDetected();
  taken.MaxLinesForSort = read({"txtMergeMaxLines", "Max. Lines for Sort", c.txtMergeMaxLines, 1, kIntMax});
  taken.MaxMemForSort =
      read({"txtMergeMaxMem", "Max. Mem. for Sort", c.txtMergeMaxMem, 1, kMaxMemForSortLimit});
  taken.LinesPerPage = static_cast<int>(
      read({"txtViewLinesPerPage", "Count Of Lines Per Page", c.txtViewLinesPerPage, 1, kIntMax}));
  if (refused) return *refused;

  // 3. The temporary directory, asked about only interactively.
  taken.TempDirectory = c.txtTempDirectory->Text();
  // Non-interactively, an empty or missing Temp Directory is accepted as it is.
  if (interactive) {
    if (taken.TempDirectory.empty())
      return Refuse("You must specify the Temp Directory.", "txtTempDirectory", true, prompt);
    const TFileName dir = ResolveTempDir(taken.TempDirectory);
    // Without a prompt, a missing directory is neither asked about nor created, and the value is
    // accepted.
    if (!DirectoryExists(dir) && prompt) {
      switch (prompt->AskYesNoCancel("Temp Directory does not exists. Create one?")) {
        case IOptionsPrompt::TAnswer::Cancel:
          // Cancel yields no message and no focus control: nothing is taken over, and nothing is
          // warned about.
          return TTakeResult{};
        case IOptionsPrompt::TAnswer::Yes:
          // Cleared so that a failure that sets no errno is reported as EACCES.
          errno = 0;
          if (!ForceDirectories(dir))
            return Refuse(OSErrorText(errno ? errno : EACCES) + "\r\n" + dir.string(), "txtTempDirectory",
                          true, prompt);
          break;
        case IOptionsPrompt::TAnswer::No:
          // No keeps the text without creating the directory.
          break;
      }
    }
  }

  // 4. Store everything. The quick-sort flag stays off: its sort mode is not built.
  taken.QuickSort = false;
  // The box is also unticked, so the dialog shows what is stored.
  c.chkQuickSort->SetChecked(false);
  taken.DisplayDirSize = c.chkDisplayDirSize->Checked();
  taken.IncludeSubDirs = c.chkIncludeSubDirs->Checked();
  taken.FileMasks = c.txtFileMasks->Text();
  taken.SkipUsedFiles = c.chkSkipUsedDirFiles->Checked();
  taken.RemoveBackupFiles = c.chkRemoveBackupFiles->Checked();
  taken.KeepHeaders = c.chkKeepHeaders->Checked();
  taken.ExtractFromArchives = c.chkExtractArchiveEmails->Checked();
  taken.ArchiveMasks = c.txtExtractArchiveMasks->Text();
  taken.ExtractFromXLSX = c.chkExtractXLSXEmails->Checked();
  taken.ExtractFromXLS = c.chkExtractXLSEmails->Checked();
  // The only place where stored_ changes.
  stored_ = std::move(taken);
  TTakeResult result;
  result.Taken = true;
  return result;
}

// Only the six number boxes are handled; any other name, the Temp Directory included, changes
// nothing.
void TOptionsState::ResetToDefault(std::string_view name) {
  const TEngineOptions defaults;
  const TOptionControls& c = controls_;
  if (name == "txtBufferSize") c.txtBufferSize->SetText(std::to_string(defaults.ReadBlockSize));
  if (name == "txtOutBufferSize") c.txtOutBufferSize->SetText(std::to_string(defaults.OutBlockSize));
  if (name == "txtMaxAddrSize") c.txtMaxAddrSize->SetText(std::to_string(defaults.MaxLineLength));
  if (name == "txtMergeMaxLines") c.txtMergeMaxLines->SetText(std::to_string(defaults.MaxLinesForSort));
  if (name == "txtMergeMaxMem") c.txtMergeMaxMem->SetText(std::to_string(defaults.MaxMemForSort));
  if (name == "txtViewLinesPerPage") c.txtViewLinesPerPage->SetText(std::to_string(defaults.LinesPerPage));
}

// The defaults go in first, so every key absent from the file keeps its default.
bool TOptionsState::LoadOptions(const TFileName& settingsFile) {
  FillDefaults();
  const bool read = TStringStore::ReadSectionFromFile(*this, settingsFile, kSection);
  // Each refusal repairs one box, so this ends after at most one round per number box.
  for (size_t round = 0; round <= PersistedControls().size(); ++round) {
    const TTakeResult result = TakeValues(false);
    // A refusal that names no box cannot be repaired by ResetToDefault, so the loop stops there.
    if (result.Taken || result.FocusControl.empty()) break;
    ResetToDefault(result.FocusControl);
  }
  return read;
}

void TOptionsState::SaveOptions(const TFileName& settingsFile) const {
  // The bindings read the controls, so this writes what the controls show now, which may differ
  // from Stored().
  TStringStore::WriteSectionToFile(*this, settingsFile, kSection, PersistedControls());
}

}  // namespace brenvik
