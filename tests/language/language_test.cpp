/*
 * Checks the translation table through the texts it gives back, the entries put in with Add, and
 * language files loaded from memory or disk. Translate uses the shared table, which loads the
 * installed file on first use, while NewTable gives a test its own table to fill or damage. File
 * contents come from the language tool's writer, so reader and writer are checked against each
 * other. The last tests keep the installed file locked while a table tries to load it; outside
 * Windows that takes a second process, hence these headers.
 */
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "languagefixture.h"
#include "platform/files.h"

namespace {

struct TTextCase {
  const char* name;
  std::string text;
  std::string expected;
};

// Runs one text through a given table. TranslateText returns both the result and the found flag by
// reference; a caller that doesn't need the flag leaves allFound null.
std::string Translated(const TLiteLanguage& table, const std::string& text, bool* allFound = nullptr) {
  bool found = false;
  std::string result;
  table.TranslateText(text, found, result);
  if (allFound) *allFound = found;
  return result;
}

using LanguageTable = LanguageFixture;

TEST_F(LanguageTable, WithoutAFileTextsKeepTheirWordsAndTheMarkMovesToTheFirstMatch) {
  // A text without an entry still has its mark taken out and set again before the first match for
  // its letter. In "PAIN pl&ain" the letter is a, and the first one in either case is in "PAIN",
  // which gives "P&AIN plain". The row with a zero byte passes its length of 10, since a plain
  // literal would stop at the zero.
  const TTextCase cases[] = {
      {"mark already on the first x", "E&xit", "E&xit"},
      {"trailing dots stay", "&Settings...", "&Settings..."},
      {"mark already on the first o", "Visit &Orvak Enterprises", "Visit &Orvak Enterprises"},
      // The mark goes before the line's first e of either case, which is the
      // one of "Text", not the one it stood before.
      {"mark moves to an earlier e", "Plain Text H&elp", "Plain T&ext Help"},
      {"upper case letter earlier in the line", "PAIN pl&ain", "P&AIN plain"},
      {"lower letter finds upper", "ABC &b", "A&BC b"},
      {"doubled mark keeps one and no accelerator", "Tom && Jerry", "Tom & Jerry"},
      {"mark at the end", "Open&", "Open"},
      {"mark before trailing dots", "Open&...", "Open..."},
      {"only punctuation stays whole", " .,", " .,"},
      {"multi-byte letter keeps its bytes", "Ma\xC3\x9F\x65 &\xC3\x9F", "Ma&\xC3\x9F\x65 \xC3\x9F"},
      {"line feeds become CR LF", "Error\nFile in use", "Error\r\nFile in use"},
      {"final break makes no line", "Error\r\n", "Error"},
      {"empty lines stay", "a\r\rb", "a\r\n\r\nb"},
      {"zero byte ends the text", std::string("Error\0junk", 10), "Error"},
      {"empty text", "", ""},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Translate(c.text), c.expected);
  }
  // The shared table exists even without an installed file; it is empty and goes by its default
  // name.
  ASSERT_NE(Language(), nullptr);
  EXPECT_EQ(Language()->Count(), 0);
  EXPECT_EQ(Language()->LanguageName(), "English");
}

TEST_F(LanguageTable, AcceleratorFollowsTheTranslation) {
  // For "&sEtTiNgS..." the mark and dots are set aside, the rest matches "Settings" whatever its
  // case, and the s then looks for its place in "Einstellungen": "Ein&stellungen...". If the
  // translation lacks the letter, the mark is dropped.
  struct {
    const char* name;
    std::string source, translation, text, expected;
  } cases[] = {
      {"no x in the translation: no mark", "Exit", "Beenden", "E&xit", "Beenden"},
      {"first x of either case", "Exit", "Box EXIT", "E&xit", "Bo&x EXIT"},
      {"matches in any case, keeps the dots", "Settings", "Einstellungen", "&sEtTiNgS...",
       "Ein&stellungen..."},
      {"trailing spaces and commas stay", "Settings", "Einstellungen", "SETTINGS , ",
       "Einstellungen , "},
      {"UTF-8 translation", "Close", "Schlie\xC3\x9F\x65n", "&Close", "S&chlie\xC3\x9F\x65n"},
      {"multi-byte accelerator", "\xC3\x96l", "\xC3\x96lfass", "&\xC3\x96l", "&\xC3\x96lfass"},
      {"no mark without an accelerator", "Size", "Gr\xC3\xB6\xC3\x9F\x65", "Size",
       "Gr\xC3\xB6\xC3\x9F\x65"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new table for each row makes 0 the right index for Add and keeps an earlier row's entry
    // from answering.
    auto table = NewTable();
    ASSERT_EQ(table->Add(c.source, c.translation), 0);
    bool allFound = false;
    EXPECT_EQ(Translated(*table, c.text, &allFound), c.expected);
    EXPECT_TRUE(allFound);
  }
}

TEST_F(LanguageTable, MultiLineTextsAreTranslatedLineByLine) {
  auto table = NewTable();
  table->Add("Error", "Fehler");
  table->Add("File in use", "Datei wird verwendet");
  // CR LF, LF and CR each end a line, and the result is joined with CR LF. Marks are placed line
  // by line: e goes to "F&ehler." and i to "Date&i wird verwendet...".
  const TTextCase cases[] = {
      {"CR LF", "Error\r\nFile in use", "Fehler\r\nDatei wird verwendet"},
      {"LF", "Error\nFile in use", "Fehler\r\nDatei wird verwendet"},
      {"CR", "Error\rFile in use", "Fehler\r\nDatei wird verwendet"},
      {"final break lost", "Error\r\nFile in use\r\n", "Fehler\r\nDatei wird verwendet"},
      {"each line keeps its own mark and dots", "&Error.\nFile &in use...",
       "F&ehler.\r\nDate&i wird verwendet..."},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool allFound = false;
    EXPECT_EQ(Translated(*table, c.text, &allFound), c.expected);
    EXPECT_TRUE(allFound);
  }
  bool allFound = true;
  // One unknown line is enough to clear the flag, though the known line is still translated and
  // the unknown one kept.
  EXPECT_EQ(Translated(*table, "Error\nUnknown", &allFound), "Fehler\r\nUnknown");
  EXPECT_FALSE(allFound);
}

TEST_F(LanguageTable, AddReplacesBySameKeyAndStopsAtCapacity) {
  auto table = NewTable();
  // An empty text is never a key, and Add refuses it on either side, giving the reason through
  // LastError.
  EXPECT_EQ(table->IndexOf(""), -1);
  EXPECT_EQ(table->Add("", "x"), -1);
  EXPECT_EQ(table->LastError(), "Empty");
  EXPECT_EQ(table->Add("x", ""), -1);
  EXPECT_EQ(table->LastError(), "Empty");

  EXPECT_EQ(table->Add("Exit", "Ende"), 0);
  // The key ignores case, so this replaces the translation at index 0. The entry keeps the
  // spelling it was first added with, which is why Source is still "Exit".
  EXPECT_EQ(table->Add("EXIT", "Beenden"), 0);
  EXPECT_EQ(table->Count(), 1);
  EXPECT_EQ(table->Item(0).Source, "Exit");
  EXPECT_EQ(table->Item(0).Key, "EXIT");
  std::string text = "exit";
  EXPECT_TRUE(table->Lookup(text));
  EXPECT_EQ(text, "Beenden");

  // "Exit" holds index 0, so the loop starts at 1 and ends with "Text 4999" in the last place.
  for (int i = 1; i < LanguageCapacity; ++i) {
    ASSERT_EQ(table->Add("Text " + std::to_string(i), "T"), i);
  }
  EXPECT_EQ(table->Count(), LanguageCapacity);
  // A full table refuses a new key but still accepts a new translation for an old one: "text 4999"
  // finds the entry at 4999 and the count stays the same.
  EXPECT_EQ(table->Add("One more", "T"), -1);
  EXPECT_EQ(table->LastError(), "Capacity reached");
  EXPECT_EQ(table->Add("text 4999", "Last"), 4999);
  EXPECT_EQ(table->Count(), LanguageCapacity);
}

// One call of ReadField. Positions count from 1, and next is where the position must stand
// afterwards, also when the call fails.
struct TFieldCase {
  const char* name;
  std::string content;
  std::int64_t position;
  bool result;
  std::string field;
  std::int64_t next;
};

TEST(LanguageField, ReadFieldTakesLengthAndBytes) {
  // A field is a four-byte length, lowest byte first, followed by that many bytes. This one takes
  // 7 bytes, so reading it from position 1 leads to 1 + 4 + 3 = 8.
  const std::string three("\x03\0\0\0abc", 7);
  // A field cut short returns the bytes that are there but still moves by its stated length: 1 + 4
  // + 5 = 10. With fewer than four bytes left the length counts as 0, so the call succeeds with an
  // empty field and moves from 8 to 12. A negative length or a position below 1 fails without
  // moving.
  const TFieldCase cases[] = {
      {"whole field", three + "rest", 1, true, "abc", 8},
      {"field cut short", std::string("\x05\0\0\0ab", 6), 1, false, "ab", 10},
      {"negative length", std::string("\xFF\xFF\xFF\xFF" "abc", 7), 1, false, "", 1},
      {"fewer than four bytes left", three + "xy", 8, true, "", 12},
      {"past the end", three, 20, true, "", 24},
      {"second field", three + three, 8, true, "abc", 15},
      {"position below 1", three, 0, false, "", 0},
  };
  for (const TFieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::int64_t position = c.position;
    // The old content shows that the field is overwritten or emptied even when the call fails.
    std::string field = "old";
    EXPECT_EQ(TLiteLanguage::ReadField(position, c.content, field), c.result);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(position, c.next);
  }
}

using LanguageFileLoad = LanguageFixture;

// A wrong header is refused before the table is touched, so the entries and the name loaded
// earlier survive.
TEST_F(LanguageFileLoad, ForeignHeaderLeavesTheTableAsItWas) {
  const std::string good = FileWith({{"Exit", "Beenden"}});
  auto damaged = [&](std::size_t at, char byte) {
    std::string bytes = good;
    bytes[at] = byte;
    return bytes;
  };
  // The header is six characters and a zero byte, at offsets 0 to 6. In the row with 14 x the
  // first 20 bytes hold no zero; it follows at offset 20, just out of reach.
  const TTextCase cases[] = {
      {"first byte", damaged(0, 'l'), ""},
      {"version digit", damaged(3, '3'), ""},
      {"last header byte", damaged(5, '1'), ""},
      {"zero byte replaced", damaged(6, '!'), ""},
      {"longer header text", "LLF2.00" + good.substr(6), ""},
      {"no zero byte in the first 20", "LLF2.0" + std::string(14, 'x') + good.substr(6), ""},
      {"header without its zero", "LLF2.0", ""},
      {"empty", "", ""},
  };
  auto table = NewTable();
  ASSERT_TRUE(table->LoadFromText(FileWith({{"Close", "Zu"}, {"Help", "Hilfe"}})));
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(table->LoadFromText(c.text));
    EXPECT_EQ(table->Count(), 2);
    EXPECT_EQ(table->LanguageName(), "Testisch");
    EXPECT_EQ(table->LastError(), "Unknown format");
  }
}

// Once the header is accepted the old entries are lost. A fault further on leaves an empty table
// with the default name, not the pairs read so far.
TEST_F(LanguageFileLoad, DamagedBodyEmptiesTheTable) {
  // Sets the count by hand so that it can disagree with the one pair in the file.
  auto withCount = [&](std::int32_t count) {
    TLanguageFile file = Source({{"Exit", "Beenden"}});
    file.Count = count;
    return LanguageFileBytes(file);
  };
  auto withKeys = [&](const std::string& key1, const std::string& key2) {
    TLanguageFile file = Source({{"Exit", "Beenden"}});
    file.ItemKey1 = key1;
    file.ItemKey2 = key2;
    return LanguageFileBytes(file);
  };
  const std::string good = FileWith({{"Exit", "Beenden"}, {"Help", "Hilfe"}});
  const TTextCase cases[] = {
      {"count 0", withCount(0), ""},
      {"count 5001", withCount(LanguageCapacity + 1), ""},
      {"negative count", withCount(-1), ""},
      {"count above the pairs", withCount(2), ""},
      {"empty item key 1", withKeys("", "key"), ""},
      {"empty item key 2", withKeys("key", ""), ""},
      {"empty translation", FileWith({{"Exit", "Beenden"}, {"Help", ""}}), ""},
      {"cut inside the last pair", good.substr(0, good.size() - 3), ""},
      {"header only", std::string("LLF2.0\0", 7), ""},
  };
  for (const TTextCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is filled first, as a count of 0 after the failed load would otherwise prove
    // nothing.
    auto table = NewTable();
    ASSERT_TRUE(table->LoadFromText(good));
    EXPECT_FALSE(table->LoadFromText(c.text));
    EXPECT_EQ(table->Count(), 0);
    EXPECT_EQ(table->LanguageName(), "English");
    EXPECT_EQ(table->IndexOf("Exit"), -1);
  }
}

TEST_F(LanguageFileLoad, FullTableAndLaterDuplicatesLoad) {
  TPairs pairs;
  for (int i = 0; i < LanguageCapacity; ++i) pairs.emplace_back("Text " + std::to_string(i), "T" + std::to_string(i));
  auto table = NewTable();
  ASSERT_TRUE(table->LoadFromText(FileWith(pairs)));
  EXPECT_EQ(table->Count(), LanguageCapacity);
  std::string text = "TEXT 4999";
  EXPECT_TRUE(table->Lookup(text));
  EXPECT_EQ(text, "T4999");

  // A load replaces the full table instead of adding to it. "eXIT" has the key of the first pair,
  // so three pairs give two entries, and the first has the later translation under its earlier
  // spelling.
  ASSERT_TRUE(table->LoadFromText(FileWith({{"Exit", "Ende"}, {"Help", "Hilfe"}, {"eXIT", "Beenden"}})));
  EXPECT_EQ(table->Count(), 2);
  EXPECT_EQ(table->Item(0).Source, "Exit");
  EXPECT_EQ(table->Item(0).Translation, "Beenden");
}

TEST_F(LanguageFileLoad, EveryByteValueSurvivesTheCiphers) {
  std::string everyByte;
  // The source gets the values 1 to 255; the zero byte is tested at the end of the translation,
  // where it must survive too.
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  TLanguageFile file = Source({{everyByte, everyByte + '\0'}});
  file.Name = "Deutsch \xC3\xA4\xC3\xB6\xC3\xBC";
  auto table = NewTable();
  ASSERT_TRUE(table->LoadFromText(LanguageFileBytes(file)));
  EXPECT_EQ(table->LanguageName(), file.Name);
  EXPECT_EQ(table->Item(0).Source, everyByte);
  EXPECT_EQ(table->Item(0).Translation, everyByte + '\0');
}

TEST_F(LanguageFileLoad, InstalledFileLoadsOnFirstUse) {
  // Four bytes of junk put the header at offset 4. This offset counts from 0, unlike the position
  // in ReadField.
  Install("junk" + FileWith({{"Exit", "Beenden"}}));
  auto table = NewTable();
  // A new table tries the installed file by itself, and the junk in front makes that try fail.
  EXPECT_EQ(table->Count(), 0);
  EXPECT_TRUE(table->LoadFromFile(InstalledName(), 4));
  EXPECT_EQ(table->Count(), 1);
  EXPECT_FALSE(table->LoadFromFile(InstalledName(), -3));
  EXPECT_FALSE(table->LoadFromFile(InstalledName() + ".missing", 0));
  EXPECT_EQ(table->LastError(), "File not found");

  // Nothing in this test has used the shared table yet, so the Translate below loads this file, at
  // the first attempt.
  Install(FileWith({{"Exit", "Beenden"}}));
  EXPECT_EQ(Translate("E&xit"), "Beenden");
  EXPECT_EQ(Language()->LanguageName(), "Testisch");
  EXPECT_EQ(Language()->LoadAttempts(), 1);
}

TEST_F(LanguageFileLoad, DamagedInstalledFileMeansEnglish) {
  Install(FileWith({{"Exit", "Beenden"}}).substr(0, 40));
  auto table = NewTable();
  EXPECT_FALSE(table->LoadDefault());
  // A damaged file is not tried again, unlike one that is in use.
  EXPECT_EQ(table->LoadAttempts(), 1);
  EXPECT_EQ(table->Count(), 0);
  EXPECT_EQ(Translate("E&xit"), "E&xit");
}

#ifdef _WIN32
// A share-denied open refuses every other open, this process's own too.
TEST_F(LanguageFileLoad, FileHeldByAnotherOpenIsTriedTenTimes) {
  Install(FileWith({{"Exit", "Beenden"}}));
  const int held = HoldLockFile(InstalledName());
  ASSERT_GE(held, 0);

  auto table = NewTable();
  EXPECT_EQ(table->LoadAttempts(), 10);
  EXPECT_EQ(table->LastError(), "File in use");
  EXPECT_EQ(table->Count(), 0);

  ReleaseLockFile(held);
  // LoadDefault starts its count of attempts afresh, so this is 1 and not 11.
  EXPECT_TRUE(table->LoadDefault());
  EXPECT_EQ(table->LoadAttempts(), 1);
  EXPECT_EQ(table->Count(), 1);
}
#else
// A child process holds the file while the parent tries to load it. The child reports through the
// ready pipe that it has the lock, then waits on the release pipe until the parent has seen its
// ten attempts fail.
TEST_F(LanguageFileLoad, FileHeldByAnotherProcessIsTriedTenTimes) {
  Install(FileWith({{"Exit", "Beenden"}}));
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on each path. Otherwise it would return into the test runner
  // and clean up the test home under the parent.
  if (child == 0) {
    char held = HoldLockFile(InstalledName()) >= 0 ? '1' : '0';
    if (::write(ready[1], &held, 1) != 1) ::_exit(1);
    char done = 0;
    if (::read(release[0], &done, 1) < 0) ::_exit(1);
    ::_exit(0);
  }
  char held = 0;
  // Blocks until the child has reported, so the table below is not created before the lock is
  // held.
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, '1');

  auto table = NewTable();
  EXPECT_EQ(table->LoadAttempts(), 10);
  EXPECT_EQ(table->LastError(), "File in use");
  EXPECT_EQ(table->Count(), 0);

  ASSERT_EQ(::write(release[1], "x", 1), 1);
  // Waits until the child has really ended, and with it its hold on the file; the write alone
  // would not ensure that before the next load.
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(table->LoadDefault());
  EXPECT_EQ(table->LoadAttempts(), 1);
  EXPECT_EQ(table->Count(), 1);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}
#endif

}  // namespace
