// SPDX-License-Identifier: GPL-3.0-or-later
#include "netverify/ExtensionHost.h"

#include <dlfcn.h>

#include "engine/io/FileOps.h"

namespace brenvik {

namespace {

constexpr std::string_view kDirSwitch = "-extdir=";
constexpr std::string_view kNameSwitch = "-extname=";

}  // namespace

TExtensionHost::~TExtensionHost() {
  ReleaseExtension();
}

std::string TExtensionHost::LibraryPath(const std::vector<std::string>& arguments,
                                        const std::string& programDir) {
  std::string dir = programDir;
  std::string name = kDefaultLibraryName;
  for (const std::string& argument : arguments) {
    const std::string_view text = argument;
    if (text.starts_with(kDirSwitch))
      dir = text.substr(kDirSwitch.size());
    else if (text.starts_with(kNameSwitch))
      name = text.substr(kNameSwitch.size());
  }
  // Without a directory dlopen would search the system's library path: code from a folder
  // nobody named. An empty "-extdir=" therefore means the program's own folder.
  if (dir.empty()) dir = programDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + name;
}

bool TExtensionHost::LoadFromArguments(const std::vector<std::string>& arguments) {
  if (attempted_) return Loaded();
  return Load(LibraryPath(arguments, ProgramDir().string()));
}

bool TExtensionHost::Load(const std::string& path) {
  if (attempted_) return Loaded();
  attempted_ = true;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    loadError_ = error ? error : "cannot load " + path;
    return false;
  }
  dlerror();
  void* entry = dlsym(handle, kKaruExtEntryName);
  if (!entry) {
    const char* error = dlerror();
    loadError_ = error ? error : "no entry f1 in " + path;
    dlclose(handle);  // of no use without its entry
    return false;
  }
  handle_ = handle;  // kept for the life of the process
  entry_ = reinterpret_cast<TKaruExtCreateFunc>(entry);
  return true;
}

bool TExtensionHost::CreateExtension(IKaru* host) {
  if (!entry_ || extension_) return false;
  IKaruExtension* created = nullptr;
  if (!entry_(&created, host) || !created) return false;
  extension_ = TKaruRef<IKaruExtension>(created);
  return true;
}

TExtensionHost& ExtensionHost() {
  static TExtensionHost host;
  return host;
}

}  // namespace brenvik
