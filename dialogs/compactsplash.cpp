/*
 * Fills and shows a modal window with a picture and up to five rows of text, the last of them a
 * link. Texts stay scrambled in the fields; FillRows turns them readable, and only then can
 * LayOutRows stack the rows, since it needs their sizes and visibility. ShowAbout runs the whole
 * sequence and makes the window on first use, so the picture and texts may be set before any
 * window exists. Mouse presses reach the form, which finds the label under them and passes a
 * completed click to LinkClick.
 */
#include "dialogs/compactsplash.h"

#include <algorithm>
#include <cmath>

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/guard.h"
#include "platform/screencursor.h"
#include "platform/ticks.h"
#include "platform/winconst.h"
#include "resources/texts/texts.h"
#include "support/datafolders.h"
#include "support/general.h"
#include "support/language.h"

namespace {

constexpr int FirstYear = 2002;
// Index of the link in both label arrays; the link has to stay at this place in the lists of
// FillRows, since LinkClick and the underlining go by it.
constexpr int LinkRow = 4;

// Mode 0 turns a stored text readable; the constructor uses mode 1 for the opposite way.
std::string Plain(const std::string& scrambled) { return ScrambleText(scrambled, 0); }

}  // namespace

TCompactSplash::TCompactSplash() {
  FFont.Name = "Arial";
  FFont.Size = 7;
  FFont.Bold = true;
  FFont.Color = clWhite;

  // The pieces are made readable, joined and scrambled again as one, so that FillRows needs a
  // single Plain call. The year is settled here, when the object is made, and not at each showing.
  FLineText = ScrambleText(Translate(Plain(YearLineA())) + Plain(YearLineB()) + IntText(CurrentYear(FirstYear)) +
                               Plain(YearLineC()) + Translate(Plain(YearLineD())),
                           1);
  FNoteText = ScrambleText("(" + Translate(Plain(DefaultNote())) + ")", 1);
  FLinkText = LinkAddress();
}

void TCompactSplash::MakeWindow() {
  if (FForm) return;
  try {
    MakeControls();
  } catch (...) {
    // A window made only in part is no window: every use asks for FForm.
    delete FForm;
    // The labels and the image went with the form, so their pointers are cleared too; SetPicture
    // and LinkClick test them for null.
    FForm = nullptr;
    FImage = nullptr;
    FValues.fill(nullptr);
    FCaptions.fill(nullptr);
    throw;
  }
}

void TCompactSplash::MakeControls() {
  // FForm is set before anything else is made, so that MakeWindow can delete a half-built window
  // if a later step throws.
  FForm = new TForm;
  FForm->SetBorderStyle(bsSingle);
  FImage = new TImage(FForm);
  FImage->SetBounds(0, 0, 0, 0);
  for (int row = 0; row < 5; ++row) {
    FValues[row] = new TLabel(FForm);
    FCaptions[row] = new TLabel(FForm);
    for (TLabel* label : {FValues[row], FCaptions[row]}) {
      label->SetCaption("");
      label->OnClick = [this](TObject* sender) { LinkClick(sender); };
    }
  }
  // The labels take no mouse events themselves; the window finds the label
  // under the mouse, and a press and release on the same label is a click.
  FForm->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
    FPressed = button == TMouseButton::mbLeft ? LabelAt(x, y) : nullptr;
  };
  FForm->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
    // FPressed is cleared before the handler runs, because LinkClick serves messages and another
    // mouse event can arrive inside it.
    TLabel* pressed = FPressed;
    FPressed = nullptr;
    if (button == TMouseButton::mbLeft && pressed && pressed == LabelAt(x, y) && pressed->OnClick)
      pressed->OnClick(pressed);
  };
  // SetPicture only stores the picture while there is no image control, so it is handed over here.
  FImage->SetPicture(FPicture);
  FImage->SetBounds(0, 0, PictureUnits(FPicture.Width()), PictureUnits(FPicture.Height()));
}

TCompactSplash::~TCompactSplash() {
  Detach();
  // The controls go with their window.
  delete FForm;
  FForm = nullptr;
}

void TCompactSplash::Release() {
  Guard([&] { Detach(); });
  delete this;
}

// Runs twice on the way out, from Release and again from the destructor, so it must bear
// repeating.
void TCompactSplash::Detach() {
  Guard([&] {
    if (FForm) FForm->PopupMenu = nullptr;
    FOnShow = nullptr;
  });
}

// The picture may have more pixels than the window has units (a screen at
// 150 or 200 %).
int TCompactSplash::PictureUnits(int pixels) const {
  // For example, 500 pixels at a ratio of 1.5 make 333 units.
  return FPicture.PixelRatio == 1.0 ? pixels : int(std::lround(pixels / FPicture.PixelRatio));
}

void TCompactSplash::SetPicture(const TBitmap& picture) {
  TBitmap copy;
  copy.Assign(picture);
  SetPicture(std::move(copy));
}

void TCompactSplash::SetPicture(TBitmap&& picture) {
  Guard([&] {
    FPicture.TakeOver(picture);
    if (!FImage) return;
    FImage->SetPicture(FPicture);
    FImage->SetBounds(0, 0, PictureUnits(FPicture.Width()), PictureUnits(FPicture.Height()));
  });
}

int TCompactSplash::CurrentYear(int minimum) {
  // The minimum is both the floor and the fallback: a computer clock set to 1999 gives 2002 when
  // minimum is 2002.
  return GuardValue(minimum, [&] { return std::max(LocalTimeNow().Year, minimum); });
}

void TCompactSplash::FillRows() {
  const std::string captions[5] = {
      FShowName == 1 ? Plain(FProductName) : std::string(),
      Translate(Plain(VersionCaption())) + ": ",
      Translate(Plain(NoteCaption())) + ": ",
      Plain(FLineText),
      Translate(Plain(LinkCaption())) + ": ",
  };
  // A row shows only when its caption and its value are both non-empty. The single spaces keep
  // rows 0 and 3, which have no value of their own, from being hidden by that test.
  const std::string values[5] = {" ", Plain(FVersionText), Plain(FNoteText), " ", Plain(FLinkText)};
  for (int row = 0; row < 5; ++row) {
    TLabel* caption = FCaptions[row];
    TLabel* value = FValues[row];
    const bool visible = !values[row].empty() && !captions[row].empty();
    TFont font = FFont;
    caption->SetFont(font);
    if (row == LinkRow) {
      font.Underline = true;
      value->SetCursor(crHandPoint);
    }
    value->SetFont(font);
    // Captions after fonts: a label sizes itself to its text in its font.
    caption->SetCaption(captions[row]);
    value->SetCaption(values[row]);
    value->SetVisible(visible);
    caption->SetVisible(visible);
  }
}

void TCompactSplash::LayOutRows() {
  const int x = FLeftMargin;
  int y = FForm->ClientHeight() - FBottomMargin;
  // Works upward from the bottom margin, and a hidden row takes no height. With a client height of
  // 300, a margin of 7 and a link 12 high, the link's top is at 281 and the next visible row ends
  // there.
  for (int row = 4; row >= 0; --row) {
    TLabel* caption = FCaptions[row];
    TLabel* value = FValues[row];
    if (!value->Visible()) continue;
    y -= value->Height();
    caption->SetBounds(x, y, caption->Width(), caption->Height());
    value->SetBounds(caption->Left() + caption->Width(), y, value->Width(), value->Height());
  }
}

void TCompactSplash::ShowAbout() {
  Guard([&] {
    // Called before the window is made and filled, so a handler can still change the picture and
    // the texts for this showing.
    if (FOnShow) FOnShow(this);
    MakeWindow();
    FForm->SetClientSize(PictureUnits(FPicture.Width()), PictureUnits(FPicture.Height()));
    FForm->SetCaption(Translate(Plain(AboutTitle())) + Plain(FProductName));
    FForm->SetBorderStyle(bsSingle);
    FForm->OnKeyDown = [this](TObject* sender, int& key, TShiftState shift) { BoxKeyDown(sender, key, shift); };
    FillRows();
    LayOutRows();
    General()->CenterForm(FForm);
    FForm->ShowModal();
    Application()->ProcessMessages();
  });
}

void TCompactSplash::CloseBox(int seconds) {
  Guard([&] {
    seconds = std::clamp(seconds, 0, 10);
    if (seconds > 0) {
      const std::uint32_t start = GetTickCount();
      // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 gives
      // 512 ms.
      while (std::uint32_t(GetTickCount() - start) <= std::uint32_t(seconds) * 1000) {
        Application()->ProcessMessages();
        Sleep(50);
      }
    }
    if (!FForm) return;
    FForm->ModalResult = mrCancel;
    FForm->Hide();
  });
}

void TCompactSplash::BoxKeyDown(TObject*, int& key, TShiftState) {
  if (key == 27) CloseBox(0);
}

void TCompactSplash::LinkClick(TObject* sender) {
  TLabel* link = FValues[LinkRow];
  // The link's colour serves as the busy flag, and a failure to read it counts as busy.
  if (!link) return;
  // Red means the link is being opened: this click came in while it was.
  if (GuardValue(true, [&] { return link->Font().Color != FFont.Color; })) return;
  TFont font = FFont;
  font.Underline = true;
  if (sender == link) {
    Guard([&] {
      SetScreenCursor(crAppStart);
      TFont red = font;
      red.Color = clRed;
      link->SetFont(red);
      // Lets the red link be painted before the call that opens the address.
      Application()->ProcessMessages();
      OpenDocument(link->Caption());
    });
  }
  // A separate guard, so that the cursor and font are restored even when opening the link failed.
  Guard([&] {
    SetScreenCursor(crDefault);
    link->SetFont(font);
  });
}

TLabel* TCompactSplash::LabelAt(int x, int y) const {
  for (int row = 0; row < 5; ++row) {
    for (TLabel* label : {FValues[row], FCaptions[row]}) {
      // Right and bottom edges are exclusive: a label at 7 with a width of 50 covers x from 7 to
      // 56.
      if (label && label->Visible() && x >= label->Left() && x < label->Left() + label->Width() &&
          y >= label->Top() && y < label->Top() + label->Height())
        return label;
    }
  }
  return nullptr;
}
