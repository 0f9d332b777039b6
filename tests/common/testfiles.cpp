#include "tests/common/testfiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

std::filesystem::path SystemPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(SystemPath(path), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::error_code ignored;
  std::filesystem::create_directories(SystemPath(path).parent_path(), ignored);
  std::ofstream out(SystemPath(path), std::ios::binary | std::ios::trunc);
  out << content;
}
