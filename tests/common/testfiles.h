#pragma once
// Whole files for test set-ups and checks, byte for byte.
#include <filesystem>
#include <string>

// A UTF-8 path, as the program names files, in the form the file calls of
// the standard library take on either system.
std::filesystem::path SystemPath(const std::string& utf8);
// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Replaces the file's content, making its folder first when it is missing.
void WriteFile(const std::string& path, const std::string& content);
