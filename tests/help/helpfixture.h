#pragma once
// A private data root for the help tests and the stored help text's source.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/common/testfiles.h"
#include "tests/common/testhome.h"

// The readable help source (with the version the build put in) with CR LF
// line ends, as the program carries it.
inline std::string HelpSourceWithCrLf() {
  std::string lf = ReadFile((std::filesystem::path(TOCSAL_BINARY_DIR) / "resources/help/tocsal.txt").string());
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

// Every test gets an empty home; the data root lies below it.
class HelpFixture : public ::testing::Test {
 protected:
  void SetUp() override { home_ = StartWithTestHome("help"); }
  void TearDown() override { RemoveTestHome(home_.string()); }
  std::filesystem::path home_;
};
