#include <fstream>
#include <string>
#include <vector>

#include "helpfixture.h"
#include "resources/help/helptext.h"
#include "support/datafolders.h"
#include "support/general.h"
#include "support/help.h"
#include "tests/support/supporttest.h"

namespace {

// Records what the help command opens and which error it shows.
class ShowHelpTest : public HelpFixture {
 protected:
  void SetUp() override {
    HelpFixture::SetUp();
    SetOpenDocumentHook([this](const std::string& target) { opened.push_back(target); });
    SetShowErrorHook([this](const std::string& text) { errors.push_back(text); });
  }
  void TearDown() override {
    SetOpenDocumentHook({});
    SetShowErrorHook({});
    HelpFixture::TearDown();
  }
  std::string HelpFolder() const {
    return (home_ / ".local/share/applications/Orvak Enterprises/System/Help/").generic_string();
  }
  std::vector<std::string> opened;
  std::vector<std::string> errors;
};

TEST_F(ShowHelpTest, HtmlPageIsWrittenAndOpened) {
  ShowHelp(false);
  const std::string page = HelpFolder() + "Tocsal.html";
  EXPECT_EQ(opened, std::vector<std::string>{page});
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReadFile(page), TextToHtml(HelpSourceWithCrLf()));
}

TEST_F(ShowHelpTest, PlainTextIsTheStoredTextWithCrLf) {
  ShowHelp(true);
  const std::string page = HelpFolder() + "Tocsal.txt";
  EXPECT_EQ(opened, std::vector<std::string>{page});
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(ReadFile(page), HelpSourceWithCrLf());
}

TEST_F(ShowHelpTest, EachCommandRewritesItsPage) {
  ShowHelp(true);
  const std::string page = HelpFolder() + "Tocsal.txt";
  std::ofstream(page, std::ios::trunc) << "stale";
  ShowHelp(true);
  EXPECT_EQ(ReadFile(page), HelpSourceWithCrLf());
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ShowHelpTest, PageLockedByAnotherProcessShowsFileInUse) {
  ShowHelp(false);
  const std::string page = HelpFolder() + "Tocsal.html";
  const std::string before = ReadFile(page);
  opened.clear();

  HelperProcess holder({"lock", page});
  ASSERT_EQ(holder.FirstLine(), "held");
  ShowHelp(false);
  EXPECT_EQ(errors, std::vector<std::string>{"File in use"});
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(ReadFile(page), before);
}

TEST_F(ShowHelpTest, RemoveHelpFilesDeletesBothPagesAndNothingElse) {
  ShowHelp(false);
  ShowHelp(true);
  const std::string other = HelpFolder() + "Other.txt";
  std::ofstream(other) << "keep";
  RemoveHelpFiles();
  EXPECT_FALSE(std::filesystem::exists(HelpFolder() + "Tocsal.html"));
  EXPECT_FALSE(std::filesystem::exists(HelpFolder() + "Tocsal.txt"));
  EXPECT_TRUE(std::filesystem::exists(other));
  RemoveHelpFiles();  // nothing left to remove: silent
}

}  // namespace
