// The profile file written on Win32: a new file beside it, moved over it.
#include "platform/inifile.h"

#include "platform/files.h"
#include "platform/streams.h"
#include "platform/win32/system/winapi.h"

bool TIniFile::UpdateFile() {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  const std::string target = NativePath(fileName_);
  const std::string temp = target + ".new";
  win32::RemoveFile(temp);
  bool ok = false;
  try {
    TFileStream file(temp, fmCreate, fmShareExclusive);
    file.WriteBuffer(text.data(), std::int64_t(text.size()));
    ok = file.Flush();
  } catch (...) {
    ok = false;
  }
  // MoveFileEx replaces the old file in one step, written through to the disk.
  if (ok) ok = win32::MoveFileReplacing(temp, target);
  if (!ok) win32::RemoveFile(temp);
  return ok;
}
