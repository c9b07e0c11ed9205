// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The boundary between the program and a language package (a shared library loaded at run
// time). Both sides include this header and nothing else of each other.

#include <cstddef>

extern "C" {

// Handed to the package's LoadLang: reads the named resource of `module` (the package's own
// library handle) as text lines and enters them into the translation table.
using TLoadTextResourceFunc = bool (*)(void* module, const char* resourceName, const char* resourceKind);

// LoadLang(LanguageCode, Callback): calls Callback once with its own module, the name of its
// text-table resource and the raw-data kind, and returns true to become the active package.
using TLoadLangFunc = bool (*)(const char* languageCode, TLoadTextResourceFunc callback);

// The package's resource accessor: the bytes of the resource `name` of `kind` and their count
// in `size`; null when the package has no such resource.
using TGetLangResourceFunc = const char* (*)(const char* name, const char* kind, size_t* size);

}  // extern "C"

namespace brenvik {

inline constexpr const char* kLoadLangEntry = "LoadLang";
inline constexpr const char* kLangResourceEntry = "GetLangResource";
// The kind of the text table and of the per-class layout tables.
inline constexpr const char* kRawDataResource = "RCDATA";

}  // namespace brenvik
