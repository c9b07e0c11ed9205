// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "shared/KaruIntf.h"
#include "shared/KaruRef.h"

namespace brenvik {

// Holds the network extension library: its handle, its entry "f1" and the one extension
// object. Filled once at program start; the library is never unloaded. A missing library, one
// that does not load, or one without "f1" leaves the holder empty, and only the two network
// actions are then unavailable.
class TExtensionHost {
 public:
  static constexpr const char* kDefaultLibraryName = "karue.so";

  TExtensionHost() = default;
  ~TExtensionHost();
  TExtensionHost(const TExtensionHost&) = delete;
  TExtensionHost& operator=(const TExtensionHost&) = delete;

  // The library the arguments select (argv[0] excluded): the program's directory and
  // "karue.so" unless "-extdir=" / "-extname=" (exact case; the text after the first "=")
  // say otherwise, a later argument winning. A directory not ending in "/" gets one; an empty
  // directory is the program's directory (the system's library search is never used).
  static std::string LibraryPath(const std::vector<std::string>& arguments, const std::string& programDir);

  // Loads the library the arguments select (see LibraryPath; the program directory is
  // ProgramDir()). Only the first call of a holder loads; later ones report the same state.
  bool LoadFromArguments(const std::vector<std::string>& arguments);
  // Loads `path` (first call only): true when the library loaded and exports "f1". Nothing is
  // reported when it does not; LoadError() tells why.
  bool Load(const std::string& path);

  bool Loaded() const noexcept { return entry_ != nullptr; }
  const std::string& LoadError() const noexcept { return loadError_; }

  // When "f1" is held and no extension exists yet: creates it bound to `host`. True when this
  // call created it (the caller then releases it with ReleaseExtension).
  bool CreateExtension(IKaru* host);
  // Releases the extension object (it is destroyed when nobody else holds it).
  void ReleaseExtension() noexcept { extension_.Reset(); }
  // The extension object, or null when there is none.
  IKaruExtension* Extension() const noexcept { return extension_.Get(); }

 private:
  bool attempted_ = false;
  void* handle_ = nullptr;
  TKaruExtCreateFunc entry_ = nullptr;
  TKaruRef<IKaruExtension> extension_;
  std::string loadError_;
};

// The process-wide holder the program uses.
TExtensionHost& ExtensionHost();

}  // namespace brenvik
