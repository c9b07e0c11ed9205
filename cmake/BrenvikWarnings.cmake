# SPDX-License-Identifier: GPL-3.0-or-later
add_library(brenvik_warnings INTERFACE)
target_compile_options(brenvik_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(BRENVIK_WERROR)
  # GCC 12 reports false positives in these families (mostly inside the standard library).
  target_compile_options(brenvik_warnings INTERFACE -Werror
    -Wno-error=maybe-uninitialized -Wno-error=stringop-overflow
    -Wno-error=array-bounds -Wno-error=dangling-pointer)
endif()

add_library(brenvik_sanitize INTERFACE)
if(BRENVIK_SANITIZE)
  target_compile_options(brenvik_sanitize INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(brenvik_sanitize INTERFACE -fsanitize=address,undefined)
elseif(BRENVIK_TSAN)
  # -O1 keeps the race reports readable and the threaded tests fast enough to run in CI.
  target_compile_options(brenvik_sanitize INTERFACE -fsanitize=thread -fno-omit-frame-pointer -O1)
  target_link_options(brenvik_sanitize INTERFACE -fsanitize=thread)
endif()

# Every x86-64 processor of the last fifteen years has SSE4.2 and POPCNT; the scanners count
# bits on their hot paths, which would otherwise be library calls.
set(BRENVIK_ARCH "x86-64-v2" CACHE STRING "Target architecture level (-march); empty for the compiler default")
if(BRENVIK_ARCH AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  target_compile_options(brenvik_warnings INTERFACE -march=${BRENVIK_ARCH})
endif()
