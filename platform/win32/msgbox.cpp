// Application->MessageBox as the system's MessageBox.
#include "platform/msgbox.h"

#include <string>

#include "platform/form.h"
#include "platform/win32/native.h"
#include "platform/win32/system/nativecontrols.h"
#include "platform/win32/system/winapi.h"
#include "platform/winconst.h"

// --- Message boxes: the system's own, owned by the form that asks, so
// that the form waits for the answer.
int MessageBox(HWND owner, const std::string& text, const std::string& caption, std::uint32_t flags) {
  // Yes and Cancel is no pair of the system's: Yes and No, with No as Cancel.
  const bool yesCancel = (flags & 0xF) == MB_YESCANCEL;
  if (yesCancel) flags = (flags & ~0xFu) | MB_YESNO;
  const TForm* form = owner ? TForm::FromHandle(owner) : nullptr;
  int answer = win32::OwnedMessageBox(form ? win32::NativeWindowOf(form) : nullptr, text, caption, flags);
  if (yesCancel && answer == IDNO) answer = IDCANCEL;
  return answer == 0 ? IDCANCEL : answer;
}
