// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the GUI tests: widgets need a QApplication, and the tests must run without a
// display, so the offscreen platform is forced before the application object exists.
#include <gtest/gtest.h>

#include <QApplication>

#include <stdlib.h>

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
