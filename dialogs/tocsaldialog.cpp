/*
 * Builds and runs the settings window, which acts on the clock at once rather than on closing;
 * only "On Top" waits for the end of the modal showing. ShowDialog makes the window on first need,
 * refills the lists, loads the controls from the clock and then blocks in ShowModal. Control
 * events meet in ControlClick, which tells them apart by sender and writes to the clock, then
 * refreshes which controls are enabled. In the other direction the clock reports each chime
 * through ChimeStatus. SetClock makes and breaks that link, and has to break it before either side
 * is freed.
 */
#include "dialogs/tocsaldialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "clock/hushtime.h"
#include "clock/smoothdraw.h"
#include "clock/tocsal.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/guard.h"
#include "platform/msgbox.h"
#include "platform/ticks.h"
#include "platform/winconst.h"
#include "resources/glyphs/glyphs.h"
#include "sound/chimevolume.h"
#include "sound/testmidi.h"
#include "support/general.h"
#include "support/language.h"
#include "textpicture/textpicture.h"
#include "tray/sysmenu.h"

namespace {

// The shared dialog, made on the first call of TocsalDialog and cleared by the destructor.
TTocsalDialog* Instance = nullptr;

constexpr TColor ChimingColour = RGB(255, 255, 230);
constexpr TColor FailedColour = RGB(255, 230, 230);
// How long a failure stays readable before the clock goes on.
constexpr int FailurePauseMs = 1500;
constexpr int DialogFontSize = 8;

// The lines of a catalogue list, ordered without regard to letter case.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines = TextLines(text);
  // A stable sort, so names that differ only in letter case keep their order from the catalogue.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return UpperAscii(a) < UpperAscii(b); });
  return lines;
}

// Gives an empty bitmap instead of null when there is no text or no picture comes of it, so the
// drawing code can dereference the glyphs without a test. The colour of the top left pixel becomes
// the transparent one.
std::unique_ptr<TBitmap> MakeGlyph(const char* text) {
  std::unique_ptr<TBitmap> glyph = TextToGlyph(text ? text : "");
  if (!glyph) glyph = std::make_unique<TBitmap>();
  if (!glyph->Empty()) {
    glyph->Transparent = true;
    glyph->TransparentColor = glyph->Pixel(0, 0);
  }
  return glyph;
}

// Selects the first item equal to name without regard to letter case;
// gives the index, or -1 leaving the selection as it was.
int SelectName(TCustomItemList* list, const std::string& name) {
  const std::string wanted = UpperAscii(name);
  for (int i = 0; i < list->Count(); ++i) {
    if (UpperAscii(list->Items(i)) == wanted) {
      list->SetItemIndex(i);
      return i;
    }
  }
  return -1;
}

// Text drawn centred in the rectangle's height, the half rounded toward zero.
void CentredText(TCanvas& canvas, int x, const TRect& rect, const std::string& text) {
  // In a row 16 high, text 13 high starts 1 below the top; text 19 high starts 1 above it, since
  // -3 / 2 gives -1.
  canvas.TextOut(x, rect.Top + (rect.Height() - canvas.TextHeight(text)) / 2, text);
}

// Room the opened style list keeps right of the longest name, for its frame.
constexpr int StyleListMargin = 8;

}  // namespace

// Text that fits comes back unchanged. Otherwise characters are dropped from the end until the
// rest and three dots fit the room; when nothing is left the dots are returned alone, even if they
// are too wide.
std::string FittedText(TCanvas& canvas, const std::string& text, int room) {
  if (canvas.TextWidth(text) <= room) return text;
  const std::string more = "...";
  std::string shown = text;
  // Drops one whole UTF-8 character: first the continuation bytes, whose top bits are 10, then the
  // byte that leads them. For "é", stored as C3 A9, both bytes go. Spaces laid bare at the end go
  // too, so "Ships B" becomes "Ships" and the dots follow the word directly.
  auto dropLast = [&] {
    while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
    if (!shown.empty()) shown.pop_back();
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  };
  // One character goes before the first measurement, because the whole text is already known to be
  // too wide.
  do dropLast();
  while (!shown.empty() && canvas.TextWidth(shown + more) > room);
  return shown + more;
}

// Only the glyphs are made here; the window waits for ShowDialog.
TTocsalDialog::TTocsalDialog() { MakeGlyphs(); }

void TTocsalDialog::MakeWindow() {
  if (FForm) return;
  // A window made only in part is no window: every use asks for FForm.
  if (!Guard([&] {
    // The order matters: the client size is taken from controls already placed, and
    // LayOutLeftColumn needs the final place of the Close button. Centring comes last, when the
    // size is known.
    MakeForm();
    MakeControls();
    // Lets the form see Esc whichever control has the focus.
    FForm->SetKeyPreview(true);
    FForm->OnKeyDown = [this](TObject*, int& key, TShiftState) { FormKeyDown(key); };
    // A handler given before the window existed is connected now.
    FForm->OnActivate = FOnActivate;
    // The margin on the right is twice the left one, and the one below equals the one above. With
    // the left margin of 5, the right column at 175 and a column 130 wide, the client width is
    // 315.
    FForm->SetClientSize(FSoundCheck->Left() + FSoundCheck->Width() + 2 * FChimesLabel->Left(),
                         FChimesLabel->Top() + FCloseButton->Bottom());
    LayOutLeftColumn();
    General()->CenterForm(FForm.get());
  }))
    FForm.reset();
}

TTocsalDialog::~TTocsalDialog() {
  // Comes first because the clock's status handler holds a pointer to this dialog.
  Guard([&] { HideDialog(); });
  // The window goes before the glyphs, since its drawing handlers use them.
  FForm.reset();
  FScreenGlyphs.clear();
  ReleaseObject(FDialGlyph);
  ReleaseObject(FBellGlyph);
  ReleaseObject(FChimeGlyph);
  ReleaseObject(FDialGlyph2x);
  ReleaseObject(FBellGlyph2x);
  ReleaseObject(FChimeGlyph2x);
  // Without this, TocsalDialog would go on handing out the freed object.
  if (Instance == this) Instance = nullptr;
}

void TTocsalDialog::MakeGlyphs() {
  FChimeGlyph = MakeGlyph(ChimeGlyphText());
  FBellGlyph = MakeGlyph(BellGlyphText());
  FDialGlyph = MakeGlyph(DialGlyphText());
  FChimeGlyph2x = MakeGlyph(ChimeGlyphText2x());
  FBellGlyph2x = MakeGlyph(BellGlyphText2x());
  FDialGlyph2x = MakeGlyph(DialGlyphText2x());
}

// Below 150 % the glyph itself, which the toolkit enlarges; from 150 % on
// the large glyph averaged to the dialog's pixels over the background (at
// 200 % pixel for pixel), made once for each ratio and background.
const TBitmap& TTocsalDialog::ScreenGlyph(const TBitmap& glyph, const TBitmap& large, TColor background) {
  const double ratio = FForm ? FForm->PixelRatio() : 1.0;
  // At a ratio of 1.25 the small glyph is returned as it is. At 1.5 a glyph 16 pixels wide becomes
  // one of 24, made from the large picture.
  if (ratio < 1.5 || large.Empty() || glyph.Empty()) return glyph;
  // The cache serves one ratio at a time. Clearing it ends the life of bitmaps returned earlier,
  // so a caller should draw the result at once and not keep the reference.
  if (ratio != FScreenGlyphRatio) {
    FScreenGlyphs.clear();
    FScreenGlyphRatio = ratio;
  }
  // The key holds the glyph's address, so the small glyphs must stay in place while the cache is
  // in use. The background belongs to the key because it is blended into the averaged picture.
  std::unique_ptr<TBitmap>& shown = FScreenGlyphs[{&glyph, background}];
  if (!shown) {
    shown = std::make_unique<TBitmap>();
    AreaAverage(*shown, int(std::lround(glyph.Width() * ratio)), int(std::lround(glyph.Height() * ratio)), large,
                background);
    // Marks the bitmap as made of screen pixels, so that 24 pixels at a ratio of 1.5 still count
    // as 16 units.
    shown->PixelRatio = ratio;
  }
  return *shown;
}

void TTocsalDialog::MakeForm() {
  FForm = std::make_unique<TForm>();
  // The widths of the layout were made for a small dialog font.
  FForm->SetFont(TFont{"Arial", DialogFontSize});
  FForm->SetBorderStyle(bsSingle);
  FForm->SetCaption("Tocsal " + Translate("Settings"));
}

// Each control is placed from the one above or beside it, so a change of one height moves all that
// hangs below. The widths are first guesses that FitRightColumn and FitHushControls replace, and
// several tops in the left column stay at 0 until LayOutLeftColumn runs. Controls belong to the
// form passed to their constructors.
void TTocsalDialog::MakeControls() {
  TForm* form = FForm.get();
  const TNotifyEvent click = [this](TObject* sender) { ControlClick(sender); };
  auto label = [&](const std::string& caption) {
    auto* l = new TLabel(form);
    l->SetCaption(caption);
    return l;
  };
  auto list = [&] {
    auto* l = new TListBox(form);
    l->SetFlat(true);
    l->SetItemHeight(16);
    l->SetCursor(crHandPoint);
    // The list is captured by value: the local pointer is gone by the time a row is drawn.
    l->OnDrawItem = [this, l](TObject*, int index, const TRect& rect, TOwnerDrawState) {
      DrawListItem(l, index, rect);
    };
    l->OnClick = click;
    return l;
  };
  auto check = [&](const std::string& caption, int left, int top) {
    auto* c = new TCheckBox(form);
    c->SetCaption(Translate(caption));
    c->SetBounds(left, top, 130, c->Height());
    c->OnClick = click;
    return c;
  };
  auto button = [&](const std::string& caption, int width) {
    auto* b = new TButton(form);
    b->SetCaption(Translate(caption));
    b->SetWidth(width);
    return b;
  };

  FChimesLabel = label(Translate("Chimes"));
  FChimesLabel->SetBounds(5, 5, FChimesLabel->Width(), FChimesLabel->Height());
  FChimeList = list();
  FChimeList->SetBounds(FChimesLabel->Left(), FChimesLabel->Bottom(), 160, FChimeList->Height());

  FDialsLabel = label(Translate("Dials"));
  FDialsLabel->SetLeft(FChimeList->Left());
  FDialList = list();
  FDialList->SetBounds(FDialsLabel->Left(), 0, FChimeList->Width(), FDialList->Height());

  FStylesLabel = label(Translate("Styles"));
  FStylesLabel->SetLeft(FChimeList->Left());
  FStyleBox = new TComboBox(form);
  FStyleBox->SetBounds(FDialsLabel->Left(), 0, FChimeList->Width(), FStyleBox->Height());
  FStyleBox->SetCursor(FChimeList->Cursor());
  FStyleBox->OnDrawItem = [this](TObject*, int index, const TRect& rect, TOwnerDrawState) {
    DrawStyleItem(FStyleBox, index, rect);
  };
  FStyleBox->OnClick = click;

  FSoundCheck = check("Sound Chimes", FChimeList->Left() + FChimeList->Width() + 10, FChimeList->Top());
  // Indented by 12 to show that it depends on the box above. FitRightColumn works the indent back
  // out of the left edges.
  FQuarterCheck = check("Quarterly Chimes", FSoundCheck->Left() + 12, FSoundCheck->Bottom());
  FStrikeCheck = check("Strike on the Hour", FQuarterCheck->Left(), FQuarterCheck->Bottom());
  FAntiqueCheck = check("Antique Hands", FSoundCheck->Left(), FStrikeCheck->Bottom() + 5);
  FSmoothCheck = check("Smooth Edges", FAntiqueCheck->Left(), FAntiqueCheck->Bottom() + 5);
  FLockCheck = check("Lock Position", FSmoothCheck->Left(), FSmoothCheck->Bottom() + 5);
  FOnTopCheck = check("On Top", FLockCheck->Left(), FLockCheck->Bottom() + 5);
  FTrayCheck = check("System Tray", FOnTopCheck->Left(), FOnTopCheck->Bottom() + 5);
  FMinimizedCheck = check("Start Minimized", FTrayCheck->Left(), FTrayCheck->Bottom() + 5);

  FSizeLabel = label("%");
  FSizeLabel->SetBounds(FMinimizedCheck->Left(), FMinimizedCheck->Bottom() + 5, FSizeLabel->Width(),
                        FSizeLabel->Height());
  FSizeBar = new TScrollBar(form);
  // The bar's position is the size in per cent itself, with no conversion.
  FSizeBar->SetRange(20, 100);
  FSizeBar->SetBounds(FLockCheck->Left(), FSizeLabel->Bottom(), FSoundCheck->Width(), FSizeBar->Height());
  FSizeBar->OnChange = click;
  // Has to stand between the size bar and the buttons: it hangs its controls below the bar, and
  // the Test button is placed below the night volume box it makes.
  MakeHushControls();

  FTestButton = button("&Test Midi", FSoundCheck->Width());
  FTestButton->SetLeft(FSizeBar->Left() + FSizeBar->Width() - FTestButton->Width());
  FTestButton->SetTop(FNightBox->Bottom() + 16);
  FTestButton->OnClick = click;
  FDefaultsButton = button("&Defaults", FTestButton->Width());
  FDefaultsButton->SetLeft(FTestButton->Left());
  FDefaultsButton->SetTop(FTestButton->Bottom() + 10);
  FDefaultsButton->OnClick = click;
  FCloseButton = button("&Close", FDefaultsButton->Width());
  FCloseButton->SetLeft(FDefaultsButton->Left());
  FCloseButton->SetTop(FDefaultsButton->Bottom() + 10);
  // There is no click handler here; the modal result alone ends ShowModal, and ShowDialog then
  // does what is left to do.
  FCloseButton->ModalResult = mrOk;
  FCloseButton->SetDefault(true);

  // FitRightColumn settles the column's width and stores it in the size bar, from which
  // FitHushControls reads it. The other order would lay the boxes out for the old width.
  FitRightColumn();
  FitHushControls();
  ConnectForKeyboardAndReaders();
}

// The right column widens to its longest caption in the language in use;
// the indented "Quarterly Chimes" keeps to the column's right edge.
void TTocsalDialog::FitRightColumn() {
  const int left = FSoundCheck->Left();
  const std::vector<TCheckBox*> checks = {FSoundCheck, FQuarterCheck, FStrikeCheck, FAntiqueCheck, FSmoothCheck,
                                          FLockCheck,  FOnTopCheck,   FTrayCheck,   FMinimizedCheck};
  int column = FSoundCheck->Width();
  // An indented box counts with its indent: a caption that needs 140 at an indent of 12 asks for a
  // column of 152. The column starts from the width given in MakeControls and can only grow.
  for (TCheckBox* c : checks) column = std::max(column, c->Left() - left + c->FitWidth());
  for (TButton* b : {FTestButton, FDefaultsButton, FCloseButton}) column = std::max(column, b->FitWidth());
  column = std::max(column, HushColumnWidth());
  // In that column of 152 the indented boxes get 140 and the others the full 152.
  for (TCheckBox* c : checks) c->SetWidth(column - (c->Left() - left));
  FSizeBar->SetWidth(column);
  for (TButton* b : {FTestButton, FDefaultsButton, FCloseButton}) {
    b->SetWidth(column);
    b->SetLeft(FSizeBar->Left() + FSizeBar->Width() - b->Width());
  }
}

// Tab follows the screen, top to bottom, the left column first; each label
// names the control below it.
void TTocsalDialog::ConnectForKeyboardAndReaders() {
  FSizeBar->SetSmallChange(1);
  FSizeBar->SetLargeChange(10);
  // Has to name the controls in their order on the screen; a control added to the layout needs its
  // place here as well.
  SetTabOrder({FChimeList, FStyleBox, FDialList, FSoundCheck, FQuarterCheck, FStrikeCheck, FAntiqueCheck, FSmoothCheck,
               FLockCheck, FOnTopCheck, FTrayCheck, FMinimizedCheck, FSizeBar, FVolumeBar, FQuietCheck, FQuietFromBox,
               FQuietToBox, FNightBox, FTestButton, FDefaultsButton, FCloseButton});
  // The chime label doubles as the status line and the size label carries
  // the figure, so the names are the labels' first words.
  struct Named {
    TLabel* label;
    TControl* control;
    const char* name;
  };
  const Named named[] = {{FChimesLabel, FChimeList, "Chimes"},
                         {FStylesLabel, FStyleBox, "Styles"},
                         {FDialsLabel, FDialList, "Dials"},
                         {FSizeLabel, FSizeBar, "Size"},
                         {FVolumeLabel, FVolumeBar, "Volume"},
                         {FQuietFromLabel, FQuietFromBox, "Quiet hours from"},
                         {FQuietToLabel, FQuietToBox, "Quiet hours until"},
                         {FNightLabel, FNightBox, "Night Volume"}};
  for (const Named& n : named) {
    n.label->SetFocusControl(n.control);
    n.control->SetAccessibleName(Translate(n.name));
  }
}

// The left column fills the height of the right one: the chime sets take
// 57 % of it, the styles and the dials the rest.
void TTocsalDialog::LayOutLeftColumn() {
  const int bottom = FCloseButton->Bottom();
  // Multiplied before dividing, to stay in whole numbers: with the bottom at 600 and the list's
  // top at 20, the height is 580 * 57 / 100 = 330.
  FChimeList->SetHeight((bottom - FChimeList->Top()) * 57 / 100);
  FStylesLabel->SetTop(FChimeList->Bottom() + 5);
  FStyleBox->SetTop(FStylesLabel->Bottom());
  FDialsLabel->SetTop(FStyleBox->Bottom() + 5);
  FDialList->SetTop(FDialsLabel->Bottom());
  // Takes whatever height is left, so that the left column ends level with the Close button.
  FDialList->SetHeight(bottom - FDialList->Top());
}

// Null detaches the dialog. The old clock is written to here, so it must still exist when it is
// replaced or detached.
void TTocsalDialog::SetClock(TTocsal* clock) {
  Guard([&] {
    // The old clock would otherwise go on calling into this dialog. Setting the same clock again
    // just connects the handler anew.
    if (FClock && FClock != clock) FClock->FOnChimeStatus = nullptr;
    FClock = clock;
    if (FClock)
      FClock->FOnChimeStatus = [this](TObject* sender, int& value, bool failed) { ChimeStatus(sender, value, failed); };
  });
}

void TTocsalDialog::SetOnActivate(TNotifyEvent handler) {
  Guard([&] {
    FOnActivate = std::move(handler);
    if (FForm) FForm->OnActivate = FOnActivate;
  });
}

// A call while the dialog is open only brings it to the front, and without a clock nothing
// happens. The call returns when the dialog is closed, since the showing is modal.
void TTocsalDialog::ShowDialog() {
  Guard([&] {
    if (FForm && FForm->Visible()) {
      FForm->BringToFront();
      return;
    }
    if (!FClock) return;
    MakeWindow();
    if (!FForm) return;
    // The lists come before the controls, because LoadControls selects the current names by
    // looking them up in the lists.
    FillLists();
    LoadControls();
    FForm->ShowModal();
    // Closing by any means applies "On Top"; the clock may have gone meanwhile.
    if (FClock) FClock->SetOnTop(FOnTopCheck->Checked());
  });
}

void TTocsalDialog::FillLists() {
  FChimeList->SetItems(SortedLines(FClock->ChimeList()));
  FDialList->SetItems(SortedLines(FClock->DialList()));
  // The items keep the untranslated style names, because those are what SetStyle receives.
  // Translation happens only where a name is measured or drawn.
  FStyleBox->SetItems(SortedLines(FClock->StyleList()));
  FitStyleList();
}

// The opened style list shows every style whole, however long its name is
// in the language in use; the closed box shortens a name it cannot hold.
void TTocsalDialog::FitStyleList() {
  // Starts from the closed box's width, so the opened list is never narrower. With a bell 16 wide
  // and a name 170 wide, the list needs 20 + 170 + 8 = 198.
  int width = FStyleBox->Width();
  for (int i = 0; i < FStyleBox->Count(); ++i)
    width = std::max(width, StyleTextLeft() + FStyleBox->TextWidth(Translate(FStyleBox->Items(i))) + StyleListMargin);
  FStyleBox->SetDropDownWidth(width);
}

// Two units before the bell and two after it. Measuring and drawing both use this value, so a
// change keeps them in step.
int TTocsalDialog::StyleTextLeft() const { return FBellGlyph->Width() + 4; }

// Leaves the dialog without a clock, so ShowDialog does nothing until SetClock gives it one again.
// A modal showing that ends after this finds no clock and leaves "On Top" unapplied.
void TTocsalDialog::HideDialog() {
  Guard([&] {
    if (FForm) FForm->Hide();
    SetClock(nullptr);
    FOnActivate = nullptr;
    if (FForm) FForm->OnActivate = nullptr;
  });
}

void TTocsalDialog::LoadControls() {
  Guard([&] {
    if (!FClock || !FForm) return;
    // The boxes for sound, quarters, antique hands and lock show the opposite of the clock's flag.
    // ControlClick inverts the same four on the way back, and the two places must agree.
    FSoundCheck->SetChecked(!FClock->FMute);
    FQuarterCheck->SetChecked(!FClock->FQuarter);
    FStrikeCheck->SetChecked(FClock->FStrikeOnTheHour);
    FAntiqueCheck->SetChecked(!FClock->FEnhancedHands);
    FSmoothCheck->SetChecked(FClock->FSmooth);
    ShowSize(FClock->FSize, false);
    FLockCheck->SetChecked(!FClock->FAllowDrag);
    FOnTopCheck->SetChecked(FClock->IsOnTop());
    FTrayCheck->SetChecked(FClock->SystemTray());
    FMinimizedCheck->SetChecked(FClock->FStartMinimised);
    LoadHushControls();
    SelectCurrent();
    UpdateQuarterCheck();
  });
}

void TTocsalDialog::SelectCurrent() {
  Guard([&] {
    if (!FClock || !FForm) return;
    const int chime = SelectName(FChimeList, FClock->FChimeName);
    // Scrolls the current set to the top of the list. A name the catalogue does not hold gives -1,
    // which must not be passed on as a row.
    if (chime >= 0) FChimeList->SetTopIndex(chime);
    const int dial = SelectName(FDialList, FClock->FDialName);
    if (dial >= 0) FDialList->SetTopIndex(dial);
    SelectName(FStyleBox, FClock->FStyleName);
  });
}

// Called after each handled click, since the style and the sound switch decide what can be used.
// Boxes are greyed but keep their ticks, so a choice comes back when it applies again.
void TTocsalDialog::UpdateQuarterCheck() {
  Guard([&] {
    if (!FClock || !FForm) return;
    FQuarterCheck->SetEnabled(FClock->QuarterChimesAllowed());
    // The early start needs the intro of the Normal style and sound.
    FStrikeCheck->SetEnabled(FClock->QuarterChimesAllowed());
    UpdateHushControls();
  });
}

// Without apply, the value goes to the bar and the clock is left alone; with apply, it goes to the
// clock and the bar is taken to stand there already. The label reads the bar in both cases.
void TTocsalDialog::ShowSize(int value, bool apply) {
  Guard([&] {
    if (!FForm) return;
    if (!apply) FSizeBar->SetPosition(value);
    else if (FClock) FClock->SetSize(value);
    FSizeLabel->SetCaption(Translate("Size") + " " + IntText(FSizeBar->Position()) + "%");
  });
}

void TTocsalDialog::ControlClick(TObject* sender) {
  Guard([&] {
    if (!FClock || !FForm) return;
    // Handled apart from the rest because it reloads every control and does its own refresh.
    if (sender == FDefaultsButton) {
      ClickDefaults();
      return;
    }
    // True means the sender was one of the volume and quiet hours controls and has been dealt
    // with.
    if (HushControlClick(sender)) {
      UpdateQuarterCheck();
      return;
    }
    if (sender == FChimeList) {
      const int index = FChimeList->ItemIndex();
      if (index >= 0) {
        // Picking a set also turns the sound on and plays a sample. The name and the mute flag
        // must be set before the request, and the tick keeps the sound box in step with the flag.
        FClock->FChimeName = FChimeList->Items(index);
        FClock->FMute = false;
        FSoundCheck->SetChecked(true);
        FClock->RequestChime(7);
      }
    } else if (sender == FDialList) {
      const int index = FDialList->ItemIndex();
      if (index >= 0) FClock->SetDial(FDialList->Items(index));
    } else if (sender == FStyleBox) {
      const int index = FStyleBox->ItemIndex();
      if (index >= 0) {
        FClock->SetStyle(FStyleBox->Items(index));
        // Whether the rows show bells depends on the style, so they must be drawn again.
        FChimeList->Invalidate();
      }
    } else if (sender == FSoundCheck) {
      FClock->FMute = !FSoundCheck->Checked();
      FClock->HushChanged();
    } else if (sender == FQuarterCheck) {
      FClock->FQuarter = !FQuarterCheck->Checked();
    } else if (sender == FStrikeCheck) {
      FClock->FStrikeOnTheHour = FStrikeCheck->Checked();
    } else if (sender == FAntiqueCheck) {
      FClock->SetEnhancedHands(!FAntiqueCheck->Checked());
    } else if (sender == FSmoothCheck) {
      FClock->SetSmooth(FSmoothCheck->Checked());
    } else if (sender == FSizeBar) {
      ShowSize(FSizeBar->Position(), true);
    } else if (sender == FLockCheck) {
      FClock->SetAllowDrag(!FLockCheck->Checked());
    } else if (sender == FTrayCheck) {
      FClock->SetSystemTray(FTrayCheck->Checked());
    } else if (sender == FMinimizedCheck) {
      FClock->FStartMinimised = FMinimizedCheck->Checked();
    } else if (sender == FTestButton) {
      PlayTestMidi(FClock->FVolume);
    }
    // "On Top" waits for the dialog to close.
    UpdateQuarterCheck();
  });
}

// Uses the clock and the form without testing them; ControlClick has done that. Anything but Yes
// leaves the settings as they are.
void TTocsalDialog::ClickDefaults() {
  const int answer = MessageBox(FForm->Handle(), Translate("Restore defaults") + Translate("?"),
                                Translate("Warning"), MB_YESCANCEL | MB_ICONWARNING);
  if (answer != IDYES) return;
  // The chime that sounds belongs to the old settings, so it is stopped before they are replaced.
  FClock->StopChime();
  FClock->SetDefaults();
  // Reads the clock again, so it has to follow SetDefaults.
  LoadControls();
  // So that closing the dialog turns stay-on-top off.
  FOnTopCheck->SetChecked(false);
  FChimeList->Invalidate();
  UpdateQuarterCheck();
  FClock->HushChanged();
}

void TTocsalDialog::DrawListItem(TListBox* list, int index, const TRect& rect) {
  Guard([&] {
    TCanvas& canvas = list->Canvas();
    // Both lists share this handler, and any list other than the chime list gets the dial glyph.
    const TBitmap& glyph = list == FChimeList ? *FChimeGlyph : *FDialGlyph;
    const TBitmap& large = list == FChimeList ? *FChimeGlyph2x : *FDialGlyph2x;
    canvas.FillRect(rect);
    canvas.Draw(rect.Left + 2, rect.Top, ScreenGlyph(glyph, large, canvas.Brush.Color));
    // Counts with the small glyph's width, which is in units, even when a larger bitmap was drawn.
    // With glyphs 16 wide, the name starts at 20, or at 36 when there is a column for bells.
    int x = 2 + glyph.Width() + 1;
    // With a ships' bells style the sets that strike a bell of their own
    // show it; the others keep the gap so that all names line up.
    if (list == FChimeList && FClock && FClock->FStyleName != "Normal" && index >= 0) {
      int intro = -1, chimes = -1, dong = -1;
      FClock->FindParts(list->Items(index), intro, chimes, dong);
      // FindParts leaves dong at 0 or above when the set has such a part; only then is the bell
      // drawn, while the gap is added either way.
      if (dong >= 0) canvas.Draw(rect.Left + x, rect.Top, ScreenGlyph(*FBellGlyph, *FBellGlyph2x, canvas.Brush.Color));
      x += FBellGlyph->Width();
    }
    x += 1;
    CentredText(canvas, rect.Left + x, rect, list->Items(index));
  });
}

void TTocsalDialog::DrawStyleItem(TComboBox* box, int index, const TRect& rect) {
  Guard([&] {
    TCanvas& canvas = box->Canvas();
    canvas.FillRect(rect);
    // The first row gets no bell, but its text starts at the same place as in the other rows.
    if (index >= 1) canvas.Draw(rect.Left + 2, rect.Top, ScreenGlyph(*FBellGlyph, *FBellGlyph2x, canvas.Brush.Color));
    const int x = rect.Left + StyleTextLeft();
    CentredText(canvas, x, rect, FittedText(canvas, Translate(box->Items(index)), rect.Right - x));
  });
}

void TTocsalDialog::FormKeyDown(int& key) {
  Guard([&] {
    // Esc goes through the Close button, so both ways of closing end the showing alike.
    if (key == 27 && FCloseButton) FCloseButton->Click();
  });
}

void TTocsalDialog::ChimeStatus(TObject*, int& value, bool failed) {
  Guard([&] {
    // Said where the user can see it: below, while the dialog is open;
    // closed, the run's first failure goes to a notice on the tray icon.
    if (failed && !FFailureNoticed && !(FForm && FForm->Visible())) {
      TSysMenu* tray = SysMenu();
      // The flag is set only when the notice was really shown. Without a tray icon, or if the
      // notice fails, the next failure tries again.
      FFailureNoticed = tray && tray->ShowNotice(Application()->Title, Translate("Failed to sound chime"));
    }
    // Unopened, there is nothing to show it on; the next status after the
    // first opening brings the window up to date.
    if (!FClock || !FForm) return;
    std::string caption;
    TColor colour;
    int cursor;
    if (!failed) {
      // A negative value stands for the intro and a positive one for the number of the stroke: 3
      // gives "Chimes (Chiming - Dong3)" in English.
      const std::string part = value < 0 ? Translate("Intro") : Translate("Dong") + IntText(value);
      caption = Translate("Chimes") + " (" + Translate("Chiming") + " - " + part + ")";
      colour = ChimingColour;
      cursor = crAppStart;
    } else {
      caption = Translate("Chimes") + " - " + Translate("Failed to sound chime");
      colour = FailedColour;
      cursor = crNoDrop;
    }
    // Zero puts the list back to its idle look and overrides either branch above, even for a
    // failure.
    if (value == 0) {
      caption = Translate("Chimes");
      colour = clWhite;
      cursor = crHandPoint;
    }
    FChimeList->SetColor(colour);
    FChimeList->SetCursor(cursor);
    if (FChimesLabel->Caption() != caption) FChimesLabel->SetCaption(caption);
    if (failed && FForm->Visible()) {
      // The pause blocks the main thread, so waiting messages are served first; otherwise the
      // failure colour and caption might not be painted until it is over.
      Application()->ProcessMessages();
      Sleep(FailurePauseMs);
    }
  });
}

// Under the size bar: the volume bar, then the quiet hours, their two ends
// side by side and the night volume, indented as "Quarterly Chimes" is.
void TTocsalDialog::MakeHushControls() {
  TForm* form = FForm.get();
  const TNotifyEvent click = [this](TObject* sender) { ControlClick(sender); };
  const int left = FSizeBar->Left();
  auto label = [&](const std::string& caption, int x, int top) {
    auto* l = new TLabel(form);
    l->SetCaption(caption);
    l->SetBounds(x, top, l->Width(), l->Height());
    return l;
  };
  // Makes a box whose rows are plain text, shortened to the row's width less the 2 units on the
  // left.
  auto box = [&](const std::vector<std::string>& items, int x, int top) {
    auto* b = new TComboBox(form);
    b->SetBounds(x, top, b->Width(), b->Height());
    b->SetItems(items);
    b->OnDrawItem = [this, b](TObject*, int index, const TRect& rect, TOwnerDrawState) {
      Guard([&] {
        TCanvas& canvas = b->Canvas();
        canvas.FillRect(rect);
        CentredText(canvas, rect.Left + 2, rect, FittedText(canvas, b->Items(index), rect.Width() - 2));
      });
    };
    b->OnClick = click;
    return b;
  };

  FVolumeLabel = label("%", left, FSizeBar->Bottom() + 5);
  FVolumeBar = new TScrollBar(form);
  FVolumeBar->SetRange(0, FullVolume);
  FVolumeBar->SetBounds(left, FVolumeLabel->Bottom(), FSizeBar->Width(), FVolumeBar->Height());
  FVolumeBar->OnChange = click;

  FQuietCheck = new TCheckBox(form);
  FQuietCheck->SetCaption(Translate("Q&uiet Hours"));
  FQuietCheck->SetBounds(left, FVolumeBar->Bottom() + 5, FSizeBar->Width(), FQuietCheck->Height());
  FQuietCheck->OnClick = click;
  std::vector<std::string> times;
  // Gives 48 entries from 00:00 to 23:30. ApplyQuietHours turns the chosen text back into minutes,
  // so the entries must stay readable to TextToDayTime.
  for (int minutes = 0; minutes < 24 * 60; minutes += 30) times.push_back(DayTimeText(minutes));
  const int indent = left + 12;
  FQuietFromLabel = label(Translate("Fr&om"), indent, FQuietCheck->Bottom());
  FQuietToLabel = label(Translate("Unt&il"), indent, FQuietCheck->Bottom());
  FQuietFromBox = box(times, indent, FQuietFromLabel->Bottom());
  // Starts on top of the first box; FitHushControls moves it to the right once the column's width
  // is known.
  FQuietToBox = box(times, indent, FQuietFromLabel->Bottom());
  std::vector<std::string> levels{Translate("Silent")};
  // Silent comes first and the steps of 10 follow, so the index times 10 is the volume: index 3 is
  // 30. Loading and storing the night volume both rely on this.
  for (int level = 10; level < FullVolume; level += 10) levels.push_back(IntText(level) + " %");
  FNightLabel = label(Translate("&Night Volume"), indent, FQuietFromBox->Bottom() + 3);
  FNightBox = box(levels, indent, FNightLabel->Bottom());
}

int TTocsalDialog::HushColumnWidth() const {
  int width = FQuietCheck->FitWidth();
  // The label's widest figure, at 100 %.
  width = std::max(width, FVolumeLabel->FitWidth() + FVolumeLabel->Font().Size * 4);
  width = std::max(width, 12 + FNightLabel->FitWidth());
  const int times = std::max(FQuietFromLabel->FitWidth(), FQuietFromBox->TextWidth("00:00") + 24);
  // The indent, two boxes of equal width and the gap of 4 between them: boxes 70 wide need 12 +
  // 140 + 4 = 156. FitHushControls divides the column by the same figures.
  width = std::max(width, 12 + 2 * std::max(times, FQuietToLabel->FitWidth()) + 4);
  return width;
}

// The boxes share the indented width of the column that FitRightColumn
// made.
void TTocsalDialog::FitHushControls() {
  const int column = FSizeBar->Width();
  FVolumeBar->SetWidth(column);
  FQuietCheck->SetWidth(column);
  // The second box takes the odd unit: a column of 157 gives 70 to the first and 71 to the second,
  // so that both edges of the column are kept.
  const int half = (column - 12 - 4) / 2;
  FQuietFromBox->SetWidth(half);
  FQuietToBox->SetBounds(FQuietFromBox->Left() + half + 4, FQuietToBox->Top(), column - 12 - 4 - half,
                         FQuietToBox->Height());
  FQuietToLabel->SetLeft(FQuietToBox->Left());
  FNightBox->SetWidth(column - 12);
}

// Works as ShowSize does, except that with apply the clock receives the bar's position and the
// value passed in is not used.
void TTocsalDialog::ShowVolume(int value, bool apply) {
  Guard([&] {
    if (!FForm) return;
    if (!apply) FVolumeBar->SetPosition(value);
    else if (FClock) FClock->FVolume = FVolumeBar->Position();
    FVolumeLabel->SetCaption(Translate("Vo&lume") + " " + IntText(FVolumeBar->Position()) + "%");
  });
}

void TTocsalDialog::LoadHushControls() {
  ShowVolume(FClock->FVolume, false);
  // The conditions below also make the selection. A start of 1350 minutes finds 22:30 in the list,
  // while 1355 has no entry and shows as 22:00.
  const bool quiet = FClock->QuietHoursSet();
  FQuietCheck->SetChecked(quiet);
  // Off, or at a time between the lists' half hours, the lists offer a
  // night that suits most.
  if (!quiet || SelectName(FQuietFromBox, DayTimeText(FClock->FQuietFrom)) < 0)
    SelectName(FQuietFromBox, DayTimeText(22 * 60));
  if (!quiet || SelectName(FQuietToBox, DayTimeText(FClock->FQuietTo)) < 0) SelectName(FQuietToBox, DayTimeText(7 * 60));
  // A level between the list's steps shows as the step below it.
  FNightBox->SetItemIndex(std::clamp(FClock->FNightVolume / 10, 0, FNightBox->Count() - 1));
}

void TTocsalDialog::UpdateHushControls() {
  Guard([&] {
    if (!FClock || !FForm || !FVolumeBar) return;
    const bool sound = !FClock->FMute;
    // Muting disables everything here; with the sound on, the two ends and the night volume also
    // need the tick for quiet hours.
    const bool quiet = sound && FQuietCheck->Checked();
    FVolumeBar->SetEnabled(sound);
    FVolumeLabel->SetEnabled(sound);
    FQuietCheck->SetEnabled(sound);
    for (TControl* c : std::initializer_list<TControl*>{FQuietFromLabel, FQuietFromBox, FQuietToLabel, FQuietToBox,
                                                         FNightLabel, FNightBox})
      c->SetEnabled(quiet);
  });
}

// Returns false for a control that is not its own, so that ControlClick goes on looking. It relies
// on ControlClick having tested the clock.
bool TTocsalDialog::HushControlClick(TObject* sender) {
  if (sender == FVolumeBar) {
    ShowVolume(FVolumeBar->Position(), true);
  } else if (sender == FQuietCheck || sender == FQuietFromBox || sender == FQuietToBox) {
    ApplyQuietHours();
  } else if (sender == FNightBox) {
    const int index = FNightBox->ItemIndex();
    // Reverses the order in which MakeHushControls listed the levels. With no row selected the
    // volume stays as it was.
    if (index >= 0) FClock->FNightVolume = index * 10;
  } else {
    return false;
  }
  // Each of these settings can alter the text about silence and quiet hours, so the clock is told
  // once the new value is in place.
  FClock->HushChanged();
  return true;
}

// Stores both ends or neither: an unticked box, or a list without a selection, sets both to -1,
// which means no quiet hours. Otherwise the chosen texts become minutes past midnight, so 22:30 is
// stored as 1350.
void TTocsalDialog::ApplyQuietHours() {
  const int from = FQuietFromBox->ItemIndex(), to = FQuietToBox->ItemIndex();
  if (FQuietCheck->Checked() && from >= 0 && to >= 0) {
    FClock->FQuietFrom = TextToDayTime(FQuietFromBox->Items(from));
    FClock->FQuietTo = TextToDayTime(FQuietToBox->Items(to));
  } else {
    FClock->FQuietFrom = -1;
    FClock->FQuietTo = -1;
  }
}

// Gives null when the dialog could not be made, so callers have to test the result; the next call
// tries again.
TTocsalDialog* TocsalDialog() {
  if (!Instance) Instance = GuardValue<TTocsalDialog*>(nullptr, [] { return new TTocsalDialog; });
  return Instance;
}

// The destructor detaches the dialog from its clock, so this must run while that clock still
// exists or after SetClock(nullptr).
void ReleaseTocsalDialog() { ReleaseObject(Instance); }
