#pragma once
// The data folders below the data root and the whole-file helpers that the
// rest of the program uses. Relative folders are written as "System\Help\";
// "\" and "/" both count as separators, and paths handed out use "/".
// Nothing here throws: every operation returns its failure value.
// Main thread only.
#include <functional>
#include <string>

#include "platform/files.h"  // CSIDL_PROGRAMS, CSIDL_STARTUP

// The text with a separator appended unless it already ends in one; an empty
// text gives the separator alone.
std::string WithBackslash(const std::string& text);

// A user folder (CSIDL_PROGRAMS, CSIDL_STARTUP) ending in a separator. False,
// with path empty, when the desktop names no such folder.
bool SpecialFolder(int csidl, std::string& path);
// The autostart folder, empty when unknown.
std::string StartupFolder();
// The configuration folder where an older version kept its settings, ending
// in a separator; empty when unknown.
std::string WindowsFolder();
// The special folder followed by sub (when not empty) and a separator; with
// create set, missing folders on the way are made. False, with path empty,
// when there is no such special folder.
bool SpecialSubFolder(int csidl, const std::string& sub, bool create, std::string& path);
// The absolute data folder for sub ("Accessories" or "Accessories\" alike),
// ending in a separator and created when missing; empty when the desktop has
// no applications folder. Callers append a file name directly.
std::string DataPath(const std::string& sub);

bool FolderExists(const std::string& path);
// Creates a folder and every missing parent; silent on failure.
void MakeFolders(const std::string& path);
// Up to and including the last "\", "/" or ":"; empty when there is none.
std::string FolderOf(const std::string& path);
// After the last "\", "/" or ":"; the whole text when there is none.
std::string FileNameOf(const std::string& path);

// True for an existing entry that is not a folder, dated 1980 or later.
// The name's last part matches without regard to letter case. A symbolic
// link is judged as the link itself, not its target.
bool FileFound(const std::string& name);
// FileFound, and a regular file to read behind any link: a pipe, a device
// or a dangling link counts as missing to a reader.
bool ReadableFileFound(const std::string& name);

// Writes content as the whole file name (replacing it). On failure errorText
// names the failed stage ("File in use", "Out of disk space", "Out of
// memory") and whatever was written is removed.
bool SaveTextFile(const std::string& name, const std::string& content, std::string& errorText);
// Reads the whole file. On failure content is empty and errorText is "File
// not found", "File in use" or "Out of memory".
bool LoadTextFile(const std::string& name, std::string& content, std::string& errorText);
// Copies source to target when source exists and target does not (names
// differing only in letter case count as the same); removes source only
// after target was written in full, and only with deleteSource.
void TransferFile(const std::string& source, const std::string& target, bool deleteSource);
// Hands a file, folder or web address to the desktop's default handler.
// True whenever the hand-over was made; the handler's outcome is unknown.
// Parameters are not passed on: the desktop's handlers take none.
bool OpenDocument(const std::string& target, const std::string& parameters = {});
// Test substitute: when set, OpenDocument hands the target to the hook
// instead of the desktop. An empty hook restores the desktop.
void SetOpenDocumentHook(std::function<void(const std::string& target)> hook);

// Removes the temp folder's stray "imageprinter.bmp"; a step of the support
// library's end, run after its singletons were released.
void RemoveImagePrinterFile();
