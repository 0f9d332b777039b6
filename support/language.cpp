#include "support/language.h"

#include <algorithm>

#include "platform/guard.h"
#include "platform/streams.h"
#include "platform/ticks.h"
#include "support/datafolders.h"
#include "support/general.h"

namespace {

constexpr bool Printable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c <= 126; });
}
static_assert(LanguageFieldKeyA.size() == 43 && Printable(LanguageFieldKeyA));
static_assert(LanguageFieldKeyB.size() == 85 && Printable(LanguageFieldKeyB));

constexpr char kTrailing[] = " ,.";
constexpr int kLoadTries = 10;
constexpr std::uint32_t kRetryMs = 20;

std::int32_t LittleEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return static_cast<std::int32_t>(value);
}

// The length in bytes of the character that starts at the given byte: a UTF-8
// sequence counts as one character, so an accelerator never splits one.
std::size_t CharacterLength(const std::string& text, std::size_t at) {
  if (at >= text.size()) return 0;
  unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
  std::size_t n = 1;
  while (n < length && at + n < text.size() &&
         (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) {
    ++n;
  }
  return n;
}

bool SameCharacter(const std::string& a, const std::string& b) {
  if (a.size() == 1 && b.size() == 1) return UpperAscii(a) == UpperAscii(b);
  return a == b;
}

// Where the mark goes in a line: before the first character that equals the
// letter in either ASCII case.
std::size_t FindCharacter(const std::string& line, const std::string& letter) {
  for (std::size_t at = 0; at < line.size();) {
    std::size_t length = CharacterLength(line, at);
    if (SameCharacter(line.substr(at, length), letter)) return at;
    at += length;
  }
  return std::string::npos;
}

// Whole-file reads share with every other reader and writer, which on this
// system takes no lock at all; a share-all open elsewhere still fails while
// another process holds the file without sharing, and that is the "File in
// use" that LoadDefault waits out. A shared lock meets exactly that holder.
bool HeldWithoutSharing(const std::string& name) {
  return !Guard([&] { TFileStream probe(name, fmOpenRead, fmShareDenyWrite); });
}

TLiteLanguage* instance = nullptr;
bool constructing = false;

}  // namespace

TLiteLanguage::TLiteLanguage()
    : FFieldKeyA(LanguageFieldKeyA), FFieldKeyB(LanguageFieldKeyB) {
  Reset();
  LoadDefault();
}

void TLiteLanguage::Reset() {
  FLanguageName = "English";
  FText1.clear();
  FText2.clear();
  FText3.clear();
  FText4.clear();
  FItemKey1.clear();
  FItemKey2.clear();
  FItems->Count = 0;
}

int TLiteLanguage::IndexOf(const std::string& text) const {
  return GuardValue(-1, [&] {
    if (text.empty()) return -1;
    const std::string key = UpperAscii(text);
    for (int i = 0; i < FItems->Count; ++i) {
      const std::string& candidate = FItems->Items[std::size_t(i)].Key;
      if (candidate[0] == key[0] && candidate == key) return i;
    }
    return -1;
  });
}

int TLiteLanguage::Add(const std::string& source, const std::string& translation) {
  FLastError = "Unexpected error";
  return GuardValue(-1, [&] {
    if (source.empty() || translation.empty()) {
      FLastError = "Empty";
      return -1;
    }
    int i = IndexOf(source);
    const bool fresh = i < 0;
    if (fresh) {
      if (FItems->Count >= LanguageCapacity) {
        FLastError = "Capacity reached";
        return -1;
      }
      i = FItems->Count;
      if (std::size_t(i) == FItems->Items.size()) FItems->Items.emplace_back();
    }
    TLiteLanguageItem& item = FItems->Items[std::size_t(i)];
    item.Translation = translation;
    if (fresh) {
      item.Source = source;
      item.Key = UpperAscii(source);
      ++FItems->Count;
    }
    return i;
  });
}

bool TLiteLanguage::Lookup(std::string& text) const {
  return GuardValue(false, [&] {
    int i = IndexOf(text);
    if (i < 0) return false;
    text = FItems->Items[std::size_t(i)].Translation;
    return true;
  });
}

void TLiteLanguage::TranslateText(const std::string& text, bool& allFound,
                                  std::string& result) const {
  result = text;
  allFound = true;
  std::string joined;
  bool found = true;
  auto translateLine = [&](std::string line) {
    std::string trailing;
    std::size_t last = line.find_last_not_of(kTrailing);
    if (last != std::string::npos) {
      trailing = line.substr(last + 1);
      line.resize(last + 1);
    }
    std::string letter;
    std::size_t mark = line.find('&');
    if (mark != std::string::npos) {
      line.erase(mark, 1);
      letter = line.substr(mark, CharacterLength(line, mark));
    }
    if (!Lookup(line)) found = false;
    if (!letter.empty() && letter != "&") {
      std::size_t at = FindCharacter(line, letter);
      if (at != std::string::npos) line.insert(at, "&");
    }
    joined += line;
    joined += trailing;
  };
  bool done = Guard([&] {
    const std::size_t end = std::min(text.size(), text.find('\0'));
    std::size_t start = 0;
    while (start < end) {
      std::size_t stop = std::min(text.find_first_of("\r\n", start), end);
      if (start > 0) joined += "\r\n";
      translateLine(text.substr(start, stop - start));
      start = stop;
      if (start < end && text[start] == '\r' && start + 1 < end && text[start + 1] == '\n') ++start;
      if (start < end) ++start;
    }
  });
  if (!done) {
    allFound = false;
    return;
  }
  result = std::move(joined);
  allFound = found;
}

std::string TLiteLanguage::FileName() const {
  return GuardValue(std::string(), [] {
    return DataPath("System\\Critical\\Language") + "language.ll2";
  });
}

bool TLiteLanguage::LoadFromFile(const std::string& name, int skip) {
  FLastError = "File not found";
  return GuardValue(false, [&] {
    if (!ReadableFileFound(name)) return false;
    FLastError = "File in use";
    if (HeldWithoutSharing(name)) return false;
    std::string content;
    std::string error;
    bool read = LoadTextFile(name, content, error);
    FLastError = error;
    if (!read) return false;
    if (skip > 0) content.erase(0, std::min<std::size_t>(std::size_t(skip), content.size()));
    return LoadFromText(content);
  });
}

bool TLiteLanguage::LoadFromText(const std::string& content) {
  FLastError = "Unknown format";
  std::string body;
  bool foreign = GuardValue(true, [&] {
    const std::size_t zero = content.find('\0');
    if (zero >= std::min<std::size_t>(20, content.size())) return true;
    if (content.compare(0, zero, LanguageFileHeader) != 0) return true;
    body = content.substr(zero + 1);
    return false;
  });
  if (foreign) return false;
  Reset();
  std::int64_t position = 1;
  int count = 0;
  bool loaded = GuardValue(false, [&] {
    return ReadHeaderFields(position, body, count) && ReadPairs(position, body, count);
  });
  if (!loaded) Reset();
  return loaded;
}

bool TLiteLanguage::ReadHeaderFields(std::int64_t& position, const std::string& content,
                                     int& count) {
  std::string field;
  // An empty item key would leave the entries without a key to decipher
  // them; no writer produces one, so the file is damaged.
  if (!ReadField(position, content, field)) return false;
  FItemKey1 = General()->CipherText(field, FFieldKeyA, 0);
  if (!ReadField(position, content, field)) return false;
  FItemKey2 = General()->CipherText(field, FFieldKeyB, 0);
  if (FItemKey1.empty() || FItemKey2.empty()) return false;

  if (!ReadField(position, content, field)) return false;
  const std::string number = General()->CipherText(field, FItemKey1, 0);
  count = number.size() >= 4 ? LittleEndian32(number, 0) : 0;
  if (count < 1 || count > LanguageCapacity) return false;

  std::string* texts[] = {&FLanguageName, &FText1, &FText2, &FText3, &FText4};
  for (std::string* text : texts) {
    if (!ReadField(position, content, field)) return false;
    *text = General()->CipherText(field, FItemKey1, 0);
  }
  return true;
}

bool TLiteLanguage::ReadPairs(std::int64_t& position, const std::string& content, int count) {
  std::string source;
  std::string translation;
  for (int i = 0; i < count; ++i) {
    if (!ReadField(position, content, source) || !ReadField(position, content, translation)) {
      return false;
    }
    if (Add(General()->CipherText(source, FItemKey1, 1),
            General()->CipherText(translation, FItemKey2, 1)) < 0) {
      return false;
    }
  }
  return true;
}

bool TLiteLanguage::LoadDefault() {
  FLoadAttempts = 0;
  bool loaded = GuardValue(false, [&] {
    const std::string name = FileName();
    if (!ReadableFileFound(name)) {
      Reset();
      return true;
    }
    for (int attempt = 1; attempt <= kLoadTries; ++attempt) {
      ++FLoadAttempts;
      if (LoadFromFile(name, 0)) return true;
      if (FLastError != "File in use") return false;
      if (attempt < kLoadTries) Sleep(kRetryMs);
    }
    return false;
  });
  if (!loaded) Reset();
  return loaded;
}

bool TLiteLanguage::ReadField(std::int64_t& position, const std::string& content,
                              std::string& field) {
  field.clear();
  return GuardValue(false, [&] {
    if (position < 1) return false;
    const std::int64_t size = std::int64_t(content.size());
    const std::int64_t start = position - 1;
    std::int64_t length = 0;
    if (start + 4 <= size) length = LittleEndian32(content, std::size_t(start));
    if (length < 0) return false;
    const std::int64_t data = start + 4;
    const std::int64_t present = std::clamp<std::int64_t>(size - data, 0, length);
    if (present > 0) field = content.substr(std::size_t(data), std::size_t(present));
    position += 4 + length;
    return present == length;
  });
}

TLiteLanguage* Language() {
  if (!instance && !constructing) {
    constructing = true;
    instance = GuardValue<TLiteLanguage*>(nullptr, [] { return new TLiteLanguage(); });
    constructing = false;
  }
  return instance;
}

void ReleaseLanguage() { ReleaseObject(instance); }

std::string Translate(const std::string& text) {
  return GuardValue(text, [&] {
    TLiteLanguage* table = Language();
    if (!table) return text;
    bool allFound = false;
    std::string result;
    table->TranslateText(text, allFound, result);
    return result;
  });
}
