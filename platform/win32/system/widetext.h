#pragma once
// The program's text is UTF-8 and the system's is UTF-16: every text that
// crosses to a system call (captions, menus, tips, boxes, list items, file
// names) goes through these, so that it reaches the system right in every
// language. No system header here.
#include <string>

namespace win32 {

// Bytes that are no UTF-8 become U+FFFD.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& text);
// A zero-ended text of the system's; empty for null.
std::string Utf8(const wchar_t* text);

}  // namespace win32
