#pragma once
// The about box: the clock's picture on a white card with five rows of
// text over its lower band (product name, version, note, the year line and
// a web link that opens when clicked). Built in code, shown modally. Every
// text is held scrambled and unscrambled only when the box is filled.
// The window is made on the first showing, so that the idle clock does not
// carry it. Main thread only.
#include <array>
#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/types.h"

class TForm;
class TImage;
class TLabel;

class TCompactSplash : public TObject {
 public:
  TCompactSplash();
  ~TCompactSplash() override;
  TCompactSplash(const TCompactSplash&) = delete;
  TCompactSplash& operator=(const TCompactSplash&) = delete;

  // Fills, lays out and shows the box; returns when it is closed.
  void ShowAbout();
  // Waits seconds (0 to 10), serving messages, then ends the modal showing
  // with the cancel result.
  void CloseBox(int seconds);
  // Esc closes the box.
  void BoxKeyDown(TObject* sender, int& key, TShiftState shift);
  // The click handler of every label: the link opens its address and is red
  // while it does; a click that arrives then is ignored.
  void LinkClick(TObject* sender);
  // The current local year, never below minimum.
  int CurrentYear(int minimum);
  // Takes the window off its popup menu and forgets FOnShow.
  void Detach();
  // Detach, frees the window with its controls, then the object.
  void Release();
  // The card the box shows; the client area takes its size.
  void SetPicture(const TBitmap& picture);
  // The same, taking the pixels over: picture is left empty.
  void SetPicture(TBitmap&& picture);
  const TBitmap& Picture() const { return FPicture; }

  TNotifyEvent FOnShow;
  std::int32_t FLeftMargin = 7;
  std::int32_t FBottomMargin = 7;
  // 1 shows row 0, the product name.
  std::uint8_t FShowName = 0;
  std::string FNoteText;     // scrambled
  std::string FLineText;     // scrambled
  std::string FProductName;  // scrambled
  std::string FVersionText;  // scrambled
  std::string FLinkText;     // scrambled
  TForm* FForm = nullptr;                   // null until first shown
  TImage* FImage = nullptr;                 // owned by FForm
  std::array<TLabel*, 5> FValues{};         // owned by FForm
  std::array<TLabel*, 5> FCaptions{};       // owned by FForm
  TFont FFont;

 private:
  int PictureUnits(int pixels) const;
  void MakeWindow();
  void MakeControls();
  void FillRows();
  void LayOutRows();
  TLabel* LabelAt(int x, int y) const;

  TBitmap FPicture;
  TLabel* FPressed = nullptr;
};
