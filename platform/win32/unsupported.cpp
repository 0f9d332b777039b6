// What the Windows backend does not do yet says so once.
#include "platform/win32/unsupported.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

void ReportUnsupported(const char* what) {
  static std::mutex lock;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> hold(lock);
  if (told.insert(what).second) std::fprintf(stderr, "Tocsal: %s are not supported on Windows yet\n", what);
}
