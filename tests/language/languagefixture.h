#pragma once
// A fresh data root per test, and verbs that write language files into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/datafolders.h"
#include "support/language.h"
#include "tests/common/testhome.h"
#include "tools/langtool/languagewriter.h"

using TPairs = std::vector<std::pair<std::string, std::string>>;

class LanguageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // DataPath asks the desktop every time, so a new root takes effect at once.
    root_ = MakeTestHome("language");
    ReleaseLanguage();
  }

  void TearDown() override {
    ReleaseLanguage();
    RemoveTestHome(root_.string());
  }

  static std::unique_ptr<TLiteLanguage> NewTable() { return std::make_unique<TLiteLanguage>(); }

  static TLanguageFile Source(const TPairs& pairs) {
    TLanguageFile file;
    file.Name = "Testisch";
    SetDefaultItemKeys(file);
    file.Pairs = pairs;
    return file;
  }

  static std::string FileWith(const TPairs& pairs) { return LanguageFileBytes(Source(pairs)); }

  static std::string InstalledName() {
    return DataPath("System\\Critical\\Language") + "language.ll2";
  }

  static void Install(const std::string& bytes) {
    std::ofstream(InstalledName(), std::ios::binary | std::ios::trunc) << bytes;
  }

  std::filesystem::path root_;
};
