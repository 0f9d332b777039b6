#pragma once
// An INI file: section and key names match without regard to ASCII letter
// case, other lines are kept as they are, values are text. Reads accept
// CR LF and LF, a UTF-8 byte order mark at the start, and one pair of
// matching double or single quotes around a value; writes add neither. UpdateFile writes the whole file to a temporary file in the
// same folder, flushes it to the disk and renames it over the old one, so a
// crash or a full disk never leaves a half-written file: the old file stays
// until the new one is complete.
#include <string>
#include <vector>

class TIniFile {
 public:
  // Reads the file now; a missing or unreadable file reads as empty.
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return fileName_; }
  bool SectionExists(const std::string& section) const;
  // The "key=value" lines of the section, as written.
  std::vector<std::string> ReadSectionValues(const std::string& section) const;
  std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
  // Replaces the key's value, or adds the key at the end of its section
  // (and the section at the end of the file). In memory until UpdateFile.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  // Removes every line of the key from the section. In memory until
  // UpdateFile.
  void DeleteKey(const std::string& section, const std::string& key);
  // False when the new file could not be written completely; the old file
  // is then untouched.
  bool UpdateFile();

  // The value of a "key=value" line's key, compared without letter case;
  // false when the line holds another key.
  static bool ValueOf(const std::string& line, const std::string& key, std::string& value);

 private:
  int FindSection(const std::string& section) const;
  std::string fileName_;
  std::vector<std::string> lines_;
};
