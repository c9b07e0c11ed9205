// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/LanguagePackage.h"

#include <dlfcn.h>

#include "lang/PackageAbi.h"
#include "lang/Translation.h"

namespace brenvik {

namespace {

// Where LoadTextResource puts the lines while a package's LoadLang runs (the callback is a
// plain function, so the table it fills is handed over here).
struct TLoadingContext {
  TTranslation* Translation = nullptr;
  TCodePage CodePage = TCodePage::Windows1252;
};
thread_local TLoadingContext* loading = nullptr;

class TLoadingScope {
 public:
  explicit TLoadingScope(TLoadingContext& context) { loading = &context; }
  ~TLoadingScope() { loading = nullptr; }
  TLoadingScope(const TLoadingScope&) = delete;
  TLoadingScope& operator=(const TLoadingScope&) = delete;
};

std::optional<std::string_view> ModuleResource(void* module, const char* name, const char* kind) {
  if (!module || !name || !kind) return std::nullopt;
  auto accessor = reinterpret_cast<TGetLangResourceFunc>(dlsym(module, kLangResourceEntry));
  if (!accessor) return std::nullopt;
  size_t size = 0;
  const char* data = accessor(name, kind, &size);
  if (!data) return std::nullopt;
  return std::string_view(data, size);
}

// Calls `onLine` for every line of `text` (CR LF, LF or CR ends).
template <class TOnLine>
void ForEachLine(std::string_view text, TOnLine&& onLine) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    onLine(text.substr(start, end - start));
    start = end;
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
  }
}

}  // namespace

TFileName LanguagePackageFile(const TFileName& directory, std::string_view code) {
  return directory / ("Brenvik." + std::string(code));
}

TLanguagePackage::~TLanguagePackage() {
  Unload();
}

bool TLanguagePackage::Load(std::string_view code, const std::optional<TFileName>& languageDir,
                            TTranslation& translation) {
  if (handle_) return false;
  // A code is a file-name extension, never a path; and without a directory dlopen would search
  // the system's library path, so an empty one means the program's own.
  if (code.empty() || code.find('/') != std::string_view::npos) return false;
  const bool named = languageDir && !languageDir->empty();
  const TFileName file = LanguagePackageFile(named ? *languageDir : ProgramDir(), code);
  if (!FileExists(file)) return false;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  auto entry = reinterpret_cast<TLoadLangFunc>(dlsym(handle, kLoadLangEntry));
  bool accepted = false;
  if (entry) {
    const std::string codeText(code);
    TLoadingContext context{&translation, LanguageCodePage(code)};
    TLoadingScope scope(context);
    accepted = entry(codeText.c_str(), &LoadTextResource);
  }
  if (!accepted) {
    translation.Reset();  // whatever a declining package entered is not the program's table
    dlclose(handle);
    return false;
  }
  handle_ = handle;
  code_ = std::string(code);
  translation.SetPackageActive(true);
  return true;
}

std::optional<std::string> TLanguagePackage::Resource(std::string_view name) const {
  if (!handle_) return std::nullopt;
  const std::string nameText(name);
  const auto bytes = ModuleResource(handle_, nameText.c_str(), kRawDataResource);
  if (!bytes) return std::nullopt;
  return CodePageToUtf8(*bytes, LanguageCodePage(code_));
}

void TLanguagePackage::Unload() noexcept {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  code_.clear();
}

TLanguagePackage& LanguagePackage() {
  static TLanguagePackage package;
  return package;
}

bool LoadTextResource(void* module, const char* resourceName, const char* resourceKind) {
  if (!loading) return false;
  const auto bytes = ModuleResource(module, resourceName, resourceKind);
  if (!bytes) return false;
  ForEachLine(*bytes, [](std::string_view line) {
    if (line.empty()) return;
    loading->Translation->AddTableLine(CodePageToUtf8(line, loading->CodePage));
  });
  return true;
}

}  // namespace brenvik
