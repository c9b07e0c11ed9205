// SPDX-License-Identifier: GPL-3.0-or-later
// The Russian language package: the translation table "KARU_RUS" and one layout table per
// window and page class, all in Windows-1251.
#include <dlfcn.h>

#include <cstring>
#include <string_view>

#include "lang/PackageAbi.h"

namespace brenvik {
// Generated from the packed tables.
std::string_view BuiltInResource(std::string_view name);
}  // namespace brenvik

namespace {

// The package's own library handle, for the callback to read its resources through.
class TOwnModule {
 public:
  TOwnModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&brenvik::BuiltInResource), &info) && info.dli_fname)
      handle_ = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  }
  ~TOwnModule() {
    if (handle_) dlclose(handle_);
  }
  TOwnModule(const TOwnModule&) = delete;
  TOwnModule& operator=(const TOwnModule&) = delete;
  void* Handle() const { return handle_; }

 private:
  void* handle_ = nullptr;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* GetLangResource(const char* name,
                                                                              const char* kind,
                                                                              size_t* size) {
  if (!name || !kind || std::strcmp(kind, brenvik::kRawDataResource) != 0) return nullptr;
  const std::string_view data = brenvik::BuiltInResource(name);
  if (data.data() == nullptr) return nullptr;
  if (size) *size = data.size();
  return data.data();
}

extern "C" __attribute__((visibility("default"))) bool LoadLang(const char* languageCode,
                                                                TLoadTextResourceFunc callback) {
  if (!callback) return false;
  TOwnModule module;
  if (!module.Handle()) return false;
  callback(module.Handle(), "KARU_RUS", brenvik::kRawDataResource);
  return true;
}
