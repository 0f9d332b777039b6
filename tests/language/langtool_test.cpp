/*
 * Checks the tool that turns the German source text into a language file. The first test works
 * from outside: it runs the built program, installs what it wrote, asks Translate for known
 * captions and then compares the loaded table with a fresh parse of the same source. The other
 * tests call ParseLanguageSource directly on small texts and look at its messages and at the form
 * in which entries are stored.
 */
#include <cstdlib>
#include <sstream>

#include "languagefixture.h"
#include "tests/common/testfiles.h"
#include "tools/langtool/languagesource.h"

namespace {

std::filesystem::path GermanSource() { return GERMAN_SOURCE; }

using LanguageTool = LanguageFixture;

TEST_F(LanguageTool, GermanFileBuiltAndInstalledTranslatesTheProgram) {
  const std::filesystem::path built = root_ / "language.ll2";
  // The command goes through a shell, so both paths stand in single quotes to keep a space from
  // splitting them.
  const std::string command =
      std::string(LANGTOOL_PATH) + " '" + GermanSource().string() + "' '" + built.string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The file must be in place before the first Translate below, because the shared table loads it
  // on first use.
  Install(ReadFile(built.string()));

  const struct {
    const char* english;
    const char* german;
  } cases[] = {
      {"&Settings...", "Ein&stellungen..."},
      {"&Help", "&Hilfe"},
      {"Plain Text H&elp", "Hilf&e als Text"},
      {"&About...", "\xC3\x9C" "ber..."},
      {"&Other Tools", "Weitere Pr&ogramme"},
      {"&Tocsal Homepage", "&Tocsal-Homepage"},
      {"&Free Software Homepage", "&Freeware-Homepage"},
      {"Visit &Orvak Enterprises", "&Orvak Enterprises besuchen"},
      {"E&xit", "Beenden"},
      {"Restore", "Wiederherstellen"},
      {"Minimize", "Minimieren"},
      {"Close", "Schlie\xC3\x9F" "en"},
      {"Settings", "Einstellungen"},
      {"Chimes", "Glockenspiele"},
      {"Dials", "Zifferbl\xC3\xA4tter"},
      {"Sound Chimes", "Glockenschl\xC3\xA4ge"},
      {"Lock Position", "Position sperren"},
      {"&Test Midi", "Midi &testen"},
      {"&Defaults", "Stan&dardwerte"},
      {"&Close", "S&chlie\xC3\x9F" "en"},
      {"Size", "Gr\xC3\xB6\xC3\x9F" "e"},
      {"Ships Bells - British Royal", "Schiffsglasen - Britische Marine"},
      {"Dong", "Schlag "},
      {"Error", "Fehler"},
      {"Out of memory", "Nicht gen\xC3\xBCgend Arbeitsspeicher"},
      {"File in use", "Datei wird verwendet"},
      {"Task failed", "Vorgang fehlgeschlagen"},
      {"Warning", "Warnung"},
      {"Topics", "Themen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(Translate(c.english), c.german);
  }
  EXPECT_EQ(Language()->LanguageName(), "Deutsch");

  // Every entry of the source file is in the table, spelt as written there.
  TLanguageFile file;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseLanguageSource(ReadFile(GermanSource().string()), file, errors));
  // Add replaces on an equal key, so equal counts show that no two entries fell together.
  EXPECT_EQ(Language()->Count(), int(file.Pairs.size()));
  for (const auto& [english, german] : file.Pairs) {
    SCOPED_TRACE(english);
    // Lookup overwrites its argument with the translation, so it gets a copy of the key.
    std::string text = english;
    EXPECT_TRUE(Language()->Lookup(text));
    EXPECT_EQ(text, german);
  }
}

TEST(LanguageSource, FaultyLinesAreNamed) {
  const struct {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"no separator", "Exit Beenden\n", "line 1: no \"=\""},
      {"mark in the translation", "# c\nE&xit = B&eenden\n", "line 2: a translation carries no"},
      {"same key twice", "Exit = Ende\n\nE&XIT... = Beenden\n", "line 3: \"EXIT\" was translated on line 1"},
      {"empty translation", "Exit =\n", "line 1: an empty text"},
      {"source of dots only", "... = Punkte\n", ""},
      {"unknown header", "@name = Deutsch\n", "line 1: unknown header @name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLanguageFile file;
    std::vector<std::string> errors;
    // An empty error column stands for a text that must parse, so it also gives the expected
    // return value.
    EXPECT_EQ(ParseLanguageSource(c.text, file, errors), c.error.empty());
    if (!c.error.empty()) {
      ASSERT_EQ(errors.size(), 1u);
      // Searching backwards from position 0 can match only at the start, so the expected text may
      // be just the beginning of the message.
      EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    }
  }
}

TEST(LanguageSource, EntriesAreStoredInTheirLookupForm) {
  TLanguageFile file;
  std::vector<std::string> errors;
  // The text mixes a byte order mark, CR LF, LF and a last line without a break. "Tom && Jerry,"
  // must become "Tom & Jerry", with the doubled mark made single and the comma dropped.
  ASSERT_TRUE(ParseLanguageSource(
      "\xEF\xBB\xBF@language = Deutsch\r\n&Settings... = Einstellungen\r\n"
      "Tom && Jerry, = Tom und Jerry\n  Dong = \"Schlag \"  \n@comment = \" x \"",
      file, errors));
  EXPECT_EQ(file.Name, "Deutsch");
  // Quotes keep outer spaces in a header value just as they do in "Schlag ".
  EXPECT_EQ(file.Texts[3], " x ");
  const TPairs expected = {{"Settings", "Einstellungen"}, {"Tom & Jerry", "Tom und Jerry"}, {"Dong", "Schlag "}};
  EXPECT_EQ(file.Pairs, expected);
}

}  // namespace
