// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/io/FileOps.h"
#include "lang/CodePage.h"

namespace brenvik {

class TTranslation;

// The package file for `code`: "Brenvik." + code in `directory`. Both executables of the
// program share the desktop program's packages.
TFileName LanguagePackageFile(const TFileName& directory, std::string_view code);

// The language package of the run: loaded once at start-up and kept loaded until the program
// ends (the destructor unloads it).
class TLanguagePackage {
 public:
  TLanguagePackage() = default;
  ~TLanguagePackage();
  TLanguagePackage(const TLanguagePackage&) = delete;
  TLanguagePackage& operator=(const TLanguagePackage&) = delete;

  // Loads the package of `code` (only when none is active yet): from `languageDir` when given,
  // else from the program's directory. Never from the current directory: a library found there
  // would run code planted in whatever folder the program was started from. The package's
  // LoadLang fills `translation` through LoadTextResource; a true result makes the package
  // active and keeps it loaded. A missing file, a library that cannot be loaded, lacks LoadLang
  // or declines leaves the program in English (the table it may have filled is emptied).
  bool Load(std::string_view code, const std::optional<TFileName>& languageDir, TTranslation& translation);
  bool Active() const noexcept { return handle_ != nullptr; }
  const std::string& Code() const noexcept { return code_; }
  // The raw-data resource `name` of the active package, converted from the language's code page
  // to UTF-8; nullopt without an active package or without such a resource.
  std::optional<std::string> Resource(std::string_view name) const;
  void Unload() noexcept;

 private:
  void* handle_ = nullptr;
  std::string code_;
};

// The program's package.
TLanguagePackage& LanguagePackage();

// The callback handed to LoadLang: enters every line of the resource with a non-empty key
// (split at the first "=") into the table of the package being loaded, converted to UTF-8.
// False when no package is being loaded or the module lacks the resource.
bool LoadTextResource(void* module, const char* resourceName, const char* resourceKind);

}  // namespace brenvik
