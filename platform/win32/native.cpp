// The message and loop filters of native.h.
#include "platform/win32/native.h"

#include <vector>

namespace win32 {

namespace {
// Built on first use, so a filter can be added even from another file's static initialiser.
std::vector<MessageFilter>& MessageFilters() {
  static std::vector<MessageFilter> filters;
  return filters;
}
std::vector<LoopFilter>& LoopFilters() {
  static std::vector<LoopFilter> filters;
  return filters;
}
}  // namespace

void AddMessageFilter(MessageFilter filter) { MessageFilters().push_back(filter); }

// Filters run in the order they were added; the first to return true ends the walk, and result is
// whatever that filter set.
bool RunMessageFilters(NativeWindow window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                       std::intptr_t& result) {
  for (MessageFilter filter : MessageFilters())
    if (filter(window, message, wParam, lParam, result)) return true;
  return false;
}

void AddLoopFilter(LoopFilter filter) { LoopFilters().push_back(filter); }

bool RunLoopFilters(NativeMessage message) {
  // A filter must not add another from here, since push_back may move the vector being walked.
  for (LoopFilter filter : LoopFilters())
    if (filter(message)) return true;
  return false;
}

}  // namespace win32
