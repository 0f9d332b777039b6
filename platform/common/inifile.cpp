// The profile file's text model, for both backends: lines kept as they
// are, sections and keys matched without regard to ASCII letter case.
// Each backend writes the file in its own UpdateFile.
#include <cctype>
#include <utility>

#include "platform/inifile.h"
#include "platform/streams.h"

namespace {

std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

bool SameText(const std::string& a, const std::string& b) {
  // ASCII letters only, whatever the system's code page.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x < 128 && y < 128 ? std::tolower(x) != std::tolower(y) : x != y) return false;
  }
  return true;
}

// The section name of a header line, or false.
bool HeaderName(const std::string& line, std::string& name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  std::size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = Trim(t.substr(1, close - 1));
  return true;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  TMemoryStream data;
  if (!data.LoadFromFile(fileName_)) return;
  const std::string& text = data.DataString();
  // Editors put a UTF-8 byte order mark before the first section; it is
  // not part of the header line, and the next save leaves it out.
  std::size_t start = text.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    start = end + 1;
  }
}

int TIniFile::FindSection(const std::string& section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::string name;
    if (HeaderName(lines_[i], name) && SameText(name, section)) return int(i);
  }
  return -1;
}

bool TIniFile::SectionExists(const std::string& section) const { return FindSection(section) >= 0; }

std::vector<std::string> TIniFile::ReadSectionValues(const std::string& section) const {
  std::vector<std::string> values;
  int header = FindSection(section);
  if (header < 0) return values;
  std::string name;
  for (std::size_t i = std::size_t(header) + 1; i < lines_.size() && !HeaderName(lines_[i], name); ++i) {
    std::string t = Trim(lines_[i]);
    if (t.empty() || t[0] == ';' || t.find('=') == std::string::npos) continue;
    values.push_back(t);
  }
  return values;
}

bool TIniFile::ValueOf(const std::string& line, const std::string& key, std::string& value) {
  std::size_t eq = line.find('=');
  if (eq == std::string::npos || !SameText(Trim(line.substr(0, eq)), key)) return false;
  value = Trim(line.substr(eq + 1));
  // One pair of matching quotes around a value is the quoting people use
  // in these files, not part of the value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return true;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& fallback) const {
  std::string value;
  for (const std::string& line : ReadSectionValues(section))
    if (ValueOf(line, key, value)) return value;
  return fallback;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  int header = FindSection(section);
  if (header < 0) {
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.push_back(std::string());
    lines_.push_back("[" + section + "]");
    lines_.push_back(key + "=" + value);
    return;
  }
  std::size_t lastEntry = std::size_t(header);
  std::string name;
  std::string old;
  for (std::size_t i = std::size_t(header) + 1; i < lines_.size() && !HeaderName(lines_[i], name); ++i) {
    if (ValueOf(lines_[i], key, old)) {
      lines_[i] = key + "=" + value;
      return;
    }
    if (!Trim(lines_[i]).empty()) lastEntry = i;
  }
  lines_.insert(lines_.begin() + std::ptrdiff_t(lastEntry) + 1, key + "=" + value);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  int header = FindSection(section);
  if (header < 0) return;
  std::string name;
  std::string old;
  for (std::size_t i = std::size_t(header) + 1; i < lines_.size() && !HeaderName(lines_[i], name);) {
    if (ValueOf(Trim(lines_[i]), key, old)) lines_.erase(lines_.begin() + std::ptrdiff_t(i));
    else ++i;
  }
}
