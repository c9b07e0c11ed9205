// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace brenvik {

// Memory for large arrays that are read at random (the sorter's arena and entry arrays): blocks
// of 4 MiB and more are 2 MiB-aligned and advised to be backed by huge pages, which saves most
// TLB misses and page faults. Smaller blocks come from the ordinary heap. Pages are touched
// only when used.
inline constexpr size_t kHugePage = size_t{2} << 20;
inline constexpr size_t kHugeThreshold = size_t{4} << 20;

inline void* AllocateLarge(size_t bytes) {
  if (bytes < kHugeThreshold) return ::operator new(bytes);
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (!p) throw std::bad_alloc();
  ::madvise(p, rounded, MADV_HUGEPAGE);  // advice only: a refusal changes nothing but speed
  return p;
}

inline void FreeLarge(void* p, size_t bytes) noexcept {
  if (bytes < kHugeThreshold)
    ::operator delete(p);
  else
    std::free(p);
}

template <class T>
struct THugePageAllocator {
  using value_type = T;
  THugePageAllocator() noexcept = default;
  template <class U>
  THugePageAllocator(const THugePageAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const THugePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace brenvik
