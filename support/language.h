#pragma once
// The language table: every text shown to the user passes through Translate.
// The table is loaded once, on first use, from "language.ll2" in the data
// folder "System\Critical\Language"; without that file every text comes back
// in English, apart from where its accelerator mark lands. Main thread only.
//
// Texts are byte strings in the system code page, which is UTF-8 here: the
// table compares bytes and folds only ASCII letters, so multi-byte characters
// pass through whole, and the file's item ciphers (kinds 0 and 1) are plain
// byte additions that round-trip every byte value.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

// The keys that decipher the first two fields of a language file. The tool
// that writes language files uses the same values.
inline constexpr std::string_view LanguageFieldKeyA = ">H#4$=?.*:=2+|R8^hQ<2GrmLv=IAgzL(t@BD^Y/x+v";
inline constexpr std::string_view LanguageFieldKeyB =
    "-530F+<QXgufv%sY34G8SkjA?p*E2a>y+<-!1&a@#I(#&(={%^n=q115H<8],0nF,|M$HIhsVfYt?iAF&a^64";

inline constexpr char LanguageFileHeader[] = "LLF2.0";
inline constexpr int LanguageCapacity = 5000;

struct TLiteLanguageItem {
  std::string Source;       // as stored in the language file
  std::string Translation;
  std::string Key;          // UpperAscii of Source
};

// Room for LanguageCapacity entries; the slots are made as entries come,
// so a clock without a language file holds none (5000 empty slots are
// half a megabyte). Slots past Count are kept for reuse after a Reset.
struct TLiteLanguageItems {
  std::vector<TLiteLanguageItem> Items;
  std::int32_t Count = 0;
};

class TLiteLanguage : public TObject {
 public:
  // Sets the field keys, resets the table and loads the installed file.
  TLiteLanguage();
  TLiteLanguage(const TLiteLanguage&) = delete;
  TLiteLanguage& operator=(const TLiteLanguage&) = delete;

  // "English", no entries.
  void Reset();
  // The first entry whose key equals UpperAscii of text; -1 for none or "".
  int IndexOf(const std::string& text) const;
  // Stores a translation, replacing the one of an entry with the same key.
  // -1 for an empty text ("Empty") or a full table ("Capacity reached").
  int Add(const std::string& source, const std::string& translation);
  // Replaces text by its translation when the table has it.
  bool Lookup(std::string& text) const;
  // Translates line by line; allFound is false when a line had no entry.
  void TranslateText(const std::string& text, bool& allFound, std::string& result) const;

  // DataPath("System\Critical\Language") + "language.ll2".
  std::string FileName() const;
  bool LoadFromFile(const std::string& name, int skip);
  // A foreign header leaves the table as it was; a damaged body empties it.
  bool LoadFromText(const std::string& content);
  // The installed file, tried 10 times 20 ms apart while another process
  // holds it; no file means English and true.
  bool LoadDefault();
  // A 4-byte little-endian length and that many bytes from position
  // (1-based); false for a negative length or a field cut short.
  static bool ReadField(std::int64_t& position, const std::string& content, std::string& field);

  const std::string& LanguageName() const { return FLanguageName; }
  int Count() const { return FItems->Count; }
  // index from 0 to Count() - 1.
  const TLiteLanguageItem& Item(int index) const { return FItems->Items[index]; }
  const std::string& LastError() const { return FLastError; }
  // How many times the last LoadDefault read the file.
  int LoadAttempts() const { return FLoadAttempts; }

 private:
  bool ReadHeaderFields(std::int64_t& position, const std::string& content, int& count);
  bool ReadPairs(std::int64_t& position, const std::string& content, int count);

  std::string FLanguageName;
  std::string FText1;
  std::string FText2;
  TLiteLanguageItems FTable;
  TLiteLanguageItems* FItems = &FTable;
  std::string FItemKey1;
  std::string FItemKey2;
  std::string FFieldKeyA;
  std::string FFieldKeyB;
  std::string FText3;
  std::string FText4;
  std::string FLastError;
  int FLoadAttempts = 0;
};

// The one table, created and loaded on first call; null when that failed.
TLiteLanguage* Language();
// Frees the table at the support library's end; a later call of Language
// builds it again from the installed file.
void ReleaseLanguage();

// The translation of text; text itself when anything goes wrong.
std::string Translate(const std::string& text);
