#include "support/datafolders.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>

#include "platform/files.h"
#include "platform/guard.h"
#include "platform/streams.h"
#include "support/general.h"
#include "support/paths.h"

namespace {

constexpr const char* kDataRoot = "Orvak Enterprises\\";
constexpr std::int64_t kBlockSize = 32768;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string ForwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// File times travel as DOS dates and times elsewhere (temp file ages), so an
// entry whose date that form cannot hold counts as missing.
bool DosDateRepresentable(std::time_t when) {
  std::tm local {};
  std::tm* converted = std::localtime(&when);
  if (!converted) return false;
  local = *converted;
  int year = local.tm_year + 1900;
  return year >= 1980 && year <= 2107;
}

}  // namespace

std::string WithBackslash(const std::string& text) {
  return GuardValue(std::string(), [&] {
    if (!text.empty() && IsSeparator(text.back())) return text;
    return text + "/";
  });
}

bool SpecialFolder(int csidl, std::string& path) {
  path.clear();
  return Guard([&] {
    std::string found = WithBackslash(SpecialFolderPath(csidl));
    if (found.size() > 1) path = found;
  }) && !path.empty();
}

std::string StartupFolder() {
  std::string path;
  SpecialFolder(CSIDL_STARTUP, path);
  return path;
}

std::string WindowsFolder() {
  return GuardValue(std::string(), [] {
    std::string folder = WindowsFolderPath();
    return folder.empty() ? folder : WithBackslash(folder);
  });
}

bool SpecialSubFolder(int csidl, const std::string& sub, bool create, std::string& path) {
  path.clear();
  return Guard([&] {
    // Without the special folder the sub-path alone would be relative to
    // wherever the program was started: nothing is better than that.
    std::string base;
    if (!SpecialFolder(csidl, base)) return;
    // The special folder came from the environment and is taken as it is;
    // only the program's own sub-path has "\" for separators.
    std::string result = sub.empty() ? base : base + ForwardSlashes(WithBackslash(sub));
    if (create && !FolderExists(result)) MakeFolders(result);
    if (result.size() > 1) path = result;
  }) && !path.empty();
}

std::string DataPath(const std::string& sub) {
  std::string path;
  SpecialSubFolder(CSIDL_PROGRAMS, kDataRoot + sub, true, path);
  return path;
}

bool FolderExists(const std::string& path) {
  return GuardValue(false, [&] {
    TFileInfo info;
    return GetFileInfo(path, info) && info.Directory;
  });
}

void MakeFolders(const std::string& path) {
  Guard([&] {
    if (path.empty()) return;
    std::string folder = path;
    if (IsSeparator(folder.back())) folder.pop_back();
    if (folder.size() <= 2 || FolderExists(folder)) return;
    std::string parent = FolderOf(folder);
    if (parent == folder) return;
    MakeFolders(parent);
    CreateFolder(folder);
  });
}

std::string FolderOf(const std::string& path) {
  return GuardValue(std::string(), [&] {
    std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  });
}

std::string FileNameOf(const std::string& path) {
  return GuardValue(std::string(), [&] {
    std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
  });
}

// The entry itself: a symbolic link is found as the link, with its own
// date, so that removing or replacing the name handles the link.
bool FileFound(const std::string& name) {
  return GuardValue(false, [&] {
    TFileInfo info;
    return GetEntryInfo(name, info) && !info.Directory && DosDateRepresentable(info.LastWrite);
  });
}

bool ReadableFileFound(const std::string& name) {
  return GuardValue(false, [&] { return FileFound(name) && RegularFileAt(name); });
}

bool SaveTextFile(const std::string& name, const std::string& content, std::string& errorText) {
  errorText = "Out of memory";
  bool result = false;
  TPaths paths;
  Guard([&] {
    const std::int64_t length = std::int64_t(content.size());
    errorText = "File in use";
    if (!paths.RemoveFile(name)) return;
    auto file = std::make_unique<TFileStream>(name, fmCreate, fmShareExclusive);
    errorText = "Out of disk space";
    file->SetSize(length);
    file->SetPosition(0);
    bool complete = true;
    for (std::int64_t done = 0; done < length && complete;) {
      std::int64_t block = std::min(kBlockSize, length - done);
      complete = file->Write(content.data() + done, block) == block;
      done += block;
    }
    // Closed before any removal below: our own lock would stand in its way.
    file.reset();
    result = complete;
  });
  if (!result) Guard([&] { paths.RemoveFile(name); });
  return result;
}

bool LoadTextFile(const std::string& name, std::string& content, std::string& errorText) {
  errorText = "Out of memory";
  content.clear();
  bool result = false;
  Guard([&] {
    errorText = "File not found";
    if (!ReadableFileFound(name)) return;
    errorText = "File in use";
    TFileStream file(name, fmOpenRead, fmShareDenyNone);
    const std::int64_t size = file.Size();
    if (size <= 0) {
      result = size == 0;
      return;
    }
    errorText = "Out of memory";
    content.resize(std::size_t(size));
    std::int64_t done = 0;
    while (done < size) {
      std::int64_t n = file.Read(content.data() + done, std::min(kBlockSize, size - done));
      if (n <= 0) break;
      done += n;
    }
    result = done == size;
  });
  if (!result) content.clear();
  return result;
}

void TransferFile(const std::string& source, const std::string& target, bool deleteSource) {
  Guard([&] {
    if (source.empty() || target.empty()) return;
    if (UpperAscii(ForwardSlashes(source)) == UpperAscii(ForwardSlashes(target))) return;
    if (!FileFound(source) || FileFound(target)) return;
    std::string content, errorText;
    if (!LoadTextFile(source, content, errorText)) return;
    if (!SaveTextFile(target, content, errorText)) return;
    if (deleteSource) TPaths().RemoveFile(source);
  });
}

namespace {
std::function<void(const std::string&)> openDocumentHook;
}  // namespace

bool OpenDocument(const std::string& target, const std::string& parameters) {
  return Guard([&] {
    if (openDocumentHook)
      openDocumentHook(target);
    else
      ShellOpen(target);
  });
}

void SetOpenDocumentHook(std::function<void(const std::string& target)> hook) { openDocumentHook = std::move(hook); }

void RemoveImagePrinterFile() {
  // The Paths instance is already released at this point of the shutdown;
  // the class holds no state, so a local one does the same work.
  Guard([] {
    std::string folder = DataPath("System\\Critical\\Temp\\");
    if (!folder.empty()) TPaths().RemoveFile(folder + "imageprinter.bmp");
  });
}
