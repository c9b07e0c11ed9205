// SPDX-License-Identifier: GPL-3.0-or-later
// A loadable library that lacks the extension's entry f1 (it exports something else).
extern "C" __attribute__((visibility("default"))) int f2() {
  return 2;
}
