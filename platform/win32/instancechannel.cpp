// The later-start channel as a registered message to a message-only window
// of the running instance, named after the key. The fallback folder and
// the user check are not needed: window names are the session's own.
#include "platform/instancechannel.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "platform/win32/system/nativetray.h"

// --- A later start asking the running instance to come into view: a
// registered message to a message-only window of the running instance,
// found by a name made from the key.
namespace {
std::function<void()>& LaterStart() {
  static std::function<void()> onStart;
  return onStart;
}
void HeardLaterStart() {
  if (LaterStart()) {
    std::function<void()> onStart = LaterStart();
    onStart();
  }
}
}  // namespace

std::string LaterStartChannelName(const std::string& key) {
  // The key in the letter case the system ignores, so that two spellings of
  // one lock path meet.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
    hash = (hash ^ c) * 1099511628211ull;
  }
  char name[64];
  int n = std::snprintf(name, sizeof name, "tocsal-%016llx", static_cast<unsigned long long>(hash));
  return std::string(name, std::size_t(n));
}

bool ListenForLaterStarts(const std::string& key, const std::string&, std::function<void()> onStart) {
  LaterStart() = std::move(onStart);
  return win32::ListenForStarts(LaterStartChannelName(key), HeardLaterStart);
}

bool AskRunningInstanceToShow(const std::string& key, const std::string&) { return win32::AskListener(LaterStartChannelName(key)); }
