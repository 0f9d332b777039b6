#include "support/general.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <optional>

#include "platform/application.h"
#include "platform/form.h"
#include "support/scramblekeys.h"
#include "tests/common/testhome.h"
#include "tests/support/supporttest.h"

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    SetTestEnv(name, value);
  }
  ~ScopedEnv() { old_ ? SetTestEnv(name_, *old_) : UnsetTestEnv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

bool LocaleExists(const char* name) {
  try {
    std::locale test(name);
    return true;
  } catch (...) {
    return false;
  }
}

std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += char(v);
  return text;
}

}  // namespace

TEST(GeneralTest, ReplaceAll) {
  struct Row {
    const char* name;
    std::string text, search, replacement, expected;
  } rows[] = {
      {"quotes doubled", "'''", "'", "''", "''''''"},
      {"pairs undone", "''''''", "''", "'", "'''"},
      {"inserted text not searched again", "aa", "a", "aa", "aaaa"},
      {"case-sensitive", "aAa", "a", "b", "bAb"},
      {"longer search", "abcabc", "bc", "-", "a-a-"},
      {"empty search changes nothing", "abc", "", "x", "abc"},
      {"removal", "a-b-c", "-", "", "abc"},
  };
  for (auto& row : rows) {
    std::string text = row.text;
    General()->ReplaceAll(text, row.search, row.replacement);
    EXPECT_EQ(text, row.expected) << row.name;
  }
}

TEST(GeneralTest, BoolTexts) {
  EXPECT_TRUE(General()->TextToBool("1"));
  for (const char* text : {"true", " 1", "", "1 ", "01", "0", "-1"}) EXPECT_FALSE(General()->TextToBool(text)) << '"' << text << '"';
  EXPECT_EQ(General()->BoolToText(true), "1");
  EXPECT_EQ(General()->BoolToText(false), "0");
}

TEST(GeneralTest, IntAndFilledText) {
  EXPECT_EQ(IntText(0), "0");
  EXPECT_EQ(IntText(-45), "-45");
  EXPECT_EQ(IntText(INT_MAX), "2147483647");
  EXPECT_EQ(IntText(INT_MIN), "-2147483648");
  EXPECT_EQ(General()->FilledText(3, 'x'), "xxx");
  EXPECT_EQ(General()->FilledText(0, 'x'), "");
  EXPECT_EQ(General()->FilledText(-2, 'x'), "");
}

TEST(GeneralTest, AsciiCase) {
  const std::string mixed = "aZ09\xE9\xC9-q";
  EXPECT_EQ(UpperAscii(mixed), "AZ09\xE9\xC9-Q");
  EXPECT_EQ(LowerAscii(mixed), "az09\xE9\xC9-q");
}

TEST(GeneralTest, TextLines) {
  using Lines = std::vector<std::string>;
  struct Row {
    const char* name;
    std::string text;
    Lines expected;
  } rows[] = {
      {"empty text has no lines", "", {}},
      {"CR LF ends", "a\r\nb\r\n", {"a", "b"}},
      {"last line without an end", "a\r\nb", {"a", "b"}},
      {"LF alone ends a line", "a\nb", {"a", "b"}},
      {"CR alone stays", "a\rb", {"a\rb"}},
      {"empty lines kept", "\r\n\na\r\n\r\n", {"", "", "a", ""}},
  };
  for (auto& row : rows) EXPECT_EQ(TextLines(row.text), row.expected) << row.name;
}

TEST(GeneralTest, TextToIntWithPoint) {
  ScopedEnv locale("LC_ALL", "C");
  struct Row {
    const char* text;
    int expected;
  } rows[] = {
      {"100", 100},
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"-3.5", -4},
      {"0.5", 0},
      {"1.5", 2},
      {"2.4999", 2},
      {"2.5001", 3},
      {".5", 0},
      {"7.", 7},
      {"  42  ", 42},
      {"\t-8\t", -8},
      {"+4", 4},
      {"1e3", 1000},
      {"2.5E1", 25},
      {"25e-1", 2},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", 0},
      {"1e10", 0},
      {"1e999", 0},
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {"12abc", 0},
      {"1,5", 0},
      {"1 000", 0},
      {"1e", 0},
      {"e5", 0},
      {"--1", 0},
      {"0x10", 0},
      {"inf", 0},
      {"nan", 0},
      {".", 0},
  };
  for (const auto& row : rows) EXPECT_EQ(General()->TextToInt(row.text), row.expected) << '"' << row.text << '"';
}

TEST(GeneralTest, TextToIntWithComma) {
  std::string name = "de_DE.UTF-8";
  std::optional<ScopedEnv> path;
  if (!LocaleExists(name.c_str())) {
    // Build the locale for this test when the system has its sources only.
    // localedef reports warnings by its exit code too: judge by the result.
    std::string folder = TestHome() + "/locales";
    std::filesystem::create_directories(folder);
    std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/" + name + "' >/dev/null 2>&1";
    [[maybe_unused]] int ignored = std::system(command.c_str());
    path.emplace("LOCPATH", folder);
    if (!LocaleExists(name.c_str())) GTEST_SKIP() << "no locale with a decimal comma";
  }
  ScopedEnv locale("LC_ALL", name);
  EXPECT_EQ(General()->TextToInt("2,5"), 2);
  EXPECT_EQ(General()->TextToInt("3,5"), 4);
  EXPECT_EQ(General()->TextToInt("-1,25e1"), -12);
  EXPECT_EQ(General()->TextToInt("100"), 100);
  EXPECT_EQ(General()->TextToInt("3.5"), 0) << "the point is no separator there";
  EXPECT_EQ(General()->TextToInt("1.000"), 0) << "nor a thousands separator";
}

TEST(GeneralTest, CipherText) {
  auto* g = General();
  EXPECT_EQ(g->CipherText(Bytes({200}), Bytes({100}), 2), Bytes({58}));
  EXPECT_EQ(g->CipherText(Bytes({58}), Bytes({100}), 3), Bytes({200}));
  EXPECT_EQ(g->CipherText(Bytes({100, 255}), Bytes({100, 1}), 2), Bytes({200, 14}));
  EXPECT_EQ(g->CipherText(Bytes({20, 14}), Bytes({10, 1}), 3), Bytes({252, 255}));
  EXPECT_EQ(g->CipherText(Bytes({250}), Bytes({10}), 0), Bytes({4}));
  EXPECT_EQ(g->CipherText(Bytes({4}), Bytes({10}), 1), Bytes({250}));

  const std::string data = "some plain data longer than the key";
  for (int kind : {0, 1, 2, 3}) {
    EXPECT_EQ(g->CipherText(data, "", kind), g->CipherText(data, std::string(kDefaultCipherKey), kind)) << "kind " << kind;
    EXPECT_EQ(g->CipherText(data, "k", kind).size(), data.size());
  }
  EXPECT_EQ(g->CipherText(data, "key", 7), data);
  EXPECT_EQ(g->CipherText(data, "key", -1), data);
  EXPECT_EQ(g->CipherText("", "key", 2), "");
  // The key repeats from its first byte after its last.
  EXPECT_EQ(g->CipherText(Bytes({20, 20, 20}), Bytes({1, 2}), 0), Bytes({21, 22, 21}));
}

TEST(GeneralTest, CipherKindsUndoEachOther) {
  auto* g = General();
  std::string all, high;
  for (int b = 0; b < 256; ++b) all += char(b);
  for (int b = 14; b < 256; ++b) high += char(b);
  for (int k : {0, 1, 13, 14, 100, 200, 255}) {
    std::string key(1, char(k));
    EXPECT_EQ(g->CipherText(g->CipherText(all, key, 0), key, 1), all) << "key " << k;
    EXPECT_EQ(g->CipherText(g->CipherText(all, key, 1), key, 0), all) << "key " << k;
    EXPECT_EQ(g->CipherText(g->CipherText(high, key, 2), key, 3), high) << "key " << k;
    EXPECT_EQ(g->CipherText(g->CipherText(high, key, 3), key, 2), high) << "key " << k;
  }
}

TEST(GeneralTest, ScaleColor) {
  struct Row {
    const char* name;
    TColor color;
    int percent;
    TColor expected;
  } rows[] = {
      {"pure red by 70", RGB(255, 0, 0), 70, RGB(178, 0, 0)},
      {"mixed by 70", RGB(151, 119, 77), 70, RGB(105, 83, 53)},
      {"white by 60", RGB(255, 255, 255), 60, RGB(153, 153, 153)},
      {"channels keep their places", RGB(0, 0, 200), 50, RGB(0, 0, 100)},
      {"100 keeps the colour", RGB(1, 2, 3), 100, RGB(1, 2, 3)},
      {"0 gives black", RGB(9, 9, 9), 0, RGB(0, 0, 0)},
      {"above 100 fails", RGB(200, 0, 0), 101, 0},
      {"below 0 fails", RGB(200, 0, 0), -1, 0},
  };
  for (const auto& row : rows) EXPECT_EQ(General()->ScaleColor(row.color, row.percent), row.expected) << row.name;
}

TEST(GeneralTest, CenterForm) {
  Application()->Initialize("offscreen");
  TForm form;
  form.SetBounds(3, 4, 201, 101);
  General()->CenterForm(&form);
  EXPECT_EQ(form.Left(), (ScreenWidth() - 201) / 2);
  EXPECT_EQ(form.Top(), (ScreenHeight() - 101) / 2);
  EXPECT_EQ(form.Width(), 201);
  EXPECT_EQ(form.Height(), 101);
  General()->CenterForm(nullptr);
}

TEST(GeneralTest, ReleaseObjectFreesAndClears) {
  struct Counted : TObject {
    explicit Counted(int& count) : count_(count) {}
    ~Counted() override { ++count_; }
    int& count_;
  };
  int freed = 0;
  auto owned = std::make_unique<Counted>(freed);
  ReleaseObject(owned);
  EXPECT_EQ(owned, nullptr);
  Counted* raw = new Counted(freed);
  ReleaseObject(raw);
  EXPECT_EQ(raw, nullptr);
  ReleaseObject(raw);
  EXPECT_EQ(freed, 2);

  Application()->Initialize("offscreen");
  auto form = std::make_unique<TForm>();
  form->Show();
  ReleaseObject(form);
  EXPECT_EQ(form, nullptr);
}
