#pragma once
// General helpers: error boxes, the single-instance lock, settings text
// conversions, colour scaling, form centring, and the reversible text
// scrambler with its keyed byte cipher. Nothing here throws. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/types.h"

class TForm;
class TMenuItem;

class TGeneral : public TObject {
 public:
  // A modal box over the application window: Translate(text) under the
  // caption Translate("Error"), stop icon, OK button.
  void ShowError(const std::string& text);
  // ShowError("Out of memory"), then the program ends through the end hook.
  void FatalOutOfMemory();
  // False when this process now holds the instance lock for name (empty:
  // the program's own file name); true when another running instance holds
  // it or it cannot be taken. The lock stays held until the process ends.
  // Without a home folder, or when the lock's path is no regular file that
  // can be locked (a link, a pipe, a folder, a path through a file), there
  // is no second instance to defer to: one line on standard error, and the
  // process ends with status 1. The holder hears later starts
  // (FOnLaterStart); a later start asks the holder to come into view before
  // it answers true, and FHolderAnswered tells whether the holder heard it.
  bool AlreadyRunning(const std::string& name);
  // Another start of the program by this user found this one running.
  TNotifyEvent FOnLaterStart;
  // After AlreadyRunning answered true: the running instance heard the ask.
  bool FHolderAnswered = false;

  std::string FilledText(int count, char character);
  // Replaces every occurrence of search, left to right; inserted text is
  // never searched again. An empty search changes nothing.
  void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement);
  // True only for "1".
  bool TextToBool(const std::string& text);
  std::string BoolToText(bool value);
  // A decimal number (sign, digits, the user's decimal separator, exponent,
  // blanks around it) rounded to the nearest integer, halves to even; 0 for
  // anything else, and for values outside the 32-bit range.
  int TextToInt(const std::string& text);
  // Kinds 0 and 1 add and subtract the key modulo 256; kinds 2 and 3 add and
  // subtract skipping bytes 0 to 13; other kinds copy. An empty key means
  // the default cipher key.
  std::string CipherText(const std::string& data, const std::string& key, int kind);
  // Each channel times percent / 100, truncated; 0 when percent is outside
  // 0 to 100.
  TColor ScaleColor(TColor color, int percent);
  // Moves the form to the middle of the screen; a null form does nothing.
  void CenterForm(TForm* form);

 private:
  std::string FName;
  int FLockFile = -1;  // held until the process ends, never closed early
};

// The one instance, created on first use.
TGeneral* General();
// Frees the instance (the support library's end) without giving up the
// instance lock: that lasts until the process ends.
void ReleaseGeneral();

// The support library's start: seeds the pseudo-random generator from the clock.
void SupportStartup();
// What FatalOutOfMemory runs to end the program; the shell installs one that
// runs the modules' shutdown. Without one, std::exit(1). An empty hook
// restores that default.
void SetEndProgramHook(std::function<void()> hook);

// The pseudo-random generator: a number from 0 to range - 1 (0 when range
// is 1 or less). Tests may substitute the source; an empty one restores it.
int Random(int range);
void SetRandomSource(std::function<int(int range)> source);
// Test substitute: when set, ShowError hands its text (untranslated) to the
// hook instead of showing a box. An empty hook restores the box.
void SetShowErrorHook(std::function<void(const std::string& text)> hook);

// Mode 1 scrambles, mode 0 unscrambles; other modes and an empty text give
// an empty text. Plain texts hold bytes 14 to 255 only.
std::string ScrambleText(const std::string& text, int mode);
// A scrambler key of 10 to 50 characters from the key alphabet.
std::string RandomKey();
// Translates the caption of item and of every item below it, depth first;
// separators ("-") keep theirs.
void TranslateMenu(TMenuItem* item);
std::string IntText(int value);
std::string UpperAscii(const std::string& text);
std::string LowerAscii(const std::string& text);
// The lines of a text as NextLine gives them: each ends at LF, a CR before
// the LF dropped; a last line without LF counts. Empty on failure.
std::vector<std::string> TextLines(const std::string& text);
TRect MakeRect(int left, int top, int right, int bottom);

namespace support_detail {
// Hides a form before it is freed; other objects are left as they are.
void HideWindowed(TObject* object) noexcept;
}  // namespace support_detail

// Frees the object when the reference is set (a form is hidden first) and
// clears the reference.
template <class T>
void ReleaseObject(std::unique_ptr<T>& object) noexcept {
  if (!object) return;
  if constexpr (std::is_base_of_v<TObject, T>) support_detail::HideWindowed(object.get());
  object.reset();
}

template <class T>
void ReleaseObject(T*& object) noexcept {
  if (!object) return;
  if constexpr (std::is_base_of_v<TObject, T>) support_detail::HideWindowed(object);
  delete object;
  object = nullptr;
}
