// SPDX-License-Identifier: GPL-3.0-or-later
// A small (Ukrainian-coded, so Windows-1251) language package for the loader tests. Its table lacks cFile and
// holds one Windows-1251 value; built three ways: accepting, declining (LoadLang fills the table, then
// returns false) and without LoadLang.
#include <dlfcn.h>

#include <cstring>

#include "lang/PackageAbi.h"

namespace {

// cAdd = "Добавить" and cEdit = "Правка" in Windows-1251; one line without "=" and one with an
// empty key, which the loader ignores.
constexpr char kTable[] =
    "cFileSize=Taille\r\n"
    "cAdd=\xC4\xEE\xE1\xE0\xE2\xE8\xF2\xFC\r\n"
    "no separator\r\n"
    "=orphan\r\n"
    "cEdit=\xCF\xF0\xE0\xE2\xEA\xE0\r\n";
constexpr char kLayout[] = "lblTitle.text=\xCF\xF0\xE8\xE2\xE5\xF2\r\n";

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* GetLangResource(const char* name,
                                                                              const char* kind,
                                                                              size_t* size) {
  if (std::strcmp(kind, brenvik::kRawDataResource) != 0) return nullptr;
  const char* data = std::strcmp(name, "KARU_TST") == 0  ? kTable
                     : std::strcmp(name, "TSAMPLE") == 0 ? kLayout
                                                         : nullptr;
  if (data && size) *size = std::strlen(data);
  return data;
}

#ifndef TEST_PACKAGE_NO_ENTRY
extern "C" __attribute__((visibility("default"))) bool LoadLang(const char* languageCode,
                                                                TLoadTextResourceFunc callback) {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&GetLangResource), &info);
  void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  callback(self, "KARU_TST", brenvik::kRawDataResource);
  dlclose(self);
#ifdef TEST_PACKAGE_DECLINES
  return false;
#else
  return std::strcmp(languageCode, "UKR") == 0;
#endif
}
#endif
