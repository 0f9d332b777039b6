/*
 * Converts text between UTF-8 and UTF-16 in two calls each way: one measures the result, the next
 * fills a string of exactly that length.
 */
#include "platform/win32/system/widetext.h"

#include <cwchar>

#include <windows.h>

namespace win32 {

std::wstring Wide(const std::string& utf8) {
  // The system's converter treats a length of zero as an error, so empty text never reaches it.
  if (utf8.empty()) return std::wstring();
  // With the length given, zeros inside the text are kept and n counts no terminator.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring wide(std::size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
  return wide;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(std::size_t(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::string Utf8(const wchar_t* text) { return text ? Utf8(std::wstring(text)) : std::string(); }

}  // namespace win32
