#pragma once
// The settings dialog: chime set, dial and chime style, the switches, the
// size and the test tune. Built once, in code, and shown modally; every
// change but "On Top" reaches the clock at once, "On Top" when the dialog
// closes. While it is open it shows the progress of a chime being sounded.
// The window and its controls are built when the dialog is first shown:
// most users open it rarely, and the idle clock should not carry them.
// Main thread only; every operation catches its own failures.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/types.h"

class TBitmap;
class TButton;
class TCanvas;
class TCheckBox;
class TComboBox;
class TForm;
class TLabel;
class TListBox;
class TScrollBar;
class TTocsal;

class TTocsalDialog : public TObject {
 public:
  // Makes the glyphs; the window waits for MakeWindow.
  TTocsalDialog();
  // Hides the window, frees it with its controls and the glyphs, and clears
  // TocsalDialog() when this is its instance.
  ~TTocsalDialog() override;
  TTocsalDialog(const TTocsalDialog&) = delete;
  TTocsalDialog& operator=(const TTocsalDialog&) = delete;

  // Points the clock's chime status event at ChimeStatus; null detaches.
  void SetClock(TTocsal* clock);
  // Kept for the window, which gets it when it is made.
  void SetOnActivate(TNotifyEvent handler);
  const TNotifyEvent& OnActivate() const { return FOnActivate; }
  // Builds the hidden window with all its controls unless it exists.
  void MakeWindow();
  // Returns when the user has closed the dialog; brings it to the front
  // instead when it is open already. Needs a clock.
  void ShowDialog();
  // Hides the window and forgets the clock and the activation handler.
  void HideDialog();

  // Handlers.
  void ControlClick(TObject* sender);
  void DrawListItem(TListBox* list, int index, const TRect& rect);
  void DrawStyleItem(TComboBox* box, int index, const TRect& rect);
  void FormKeyDown(int& key);
  // value < 0: the intro; > 0: the strokes left; 0: the clock is idle.
  void ChimeStatus(TObject* clock, int& value, bool failed);

  // Inner steps.
  void LoadControls();
  void SelectCurrent();
  void UpdateQuarterCheck();
  void ShowSize(int value, bool apply);

  std::unique_ptr<TBitmap> FDialGlyph;
  std::unique_ptr<TBitmap> FBellGlyph;
  std::unique_ptr<TBitmap> FChimeGlyph;
  // The same drawn at twice the size; the layout counts the ones above.
  std::unique_ptr<TBitmap> FDialGlyph2x;
  std::unique_ptr<TBitmap> FBellGlyph2x;
  std::unique_ptr<TBitmap> FChimeGlyph2x;
  // The glyph at the dialog's pixels, over the background it is drawn on.
  const TBitmap& ScreenGlyph(const TBitmap& glyph, const TBitmap& large, TColor background);
  // Null until the first MakeWindow; the controls belong to it.
  std::unique_ptr<TForm> FForm;
  TButton* FCloseButton = nullptr;
  TButton* FDefaultsButton = nullptr;
  TButton* FTestButton = nullptr;
  TTocsal* FClock = nullptr;
  bool FFailureNoticed = false;  // on the tray icon, once a run
  TLabel* FChimesLabel = nullptr;
  TListBox* FChimeList = nullptr;
  TLabel* FDialsLabel = nullptr;
  TListBox* FDialList = nullptr;
  TLabel* FStylesLabel = nullptr;
  TComboBox* FStyleBox = nullptr;
  TCheckBox* FSoundCheck = nullptr;
  TCheckBox* FQuarterCheck = nullptr;
  TCheckBox* FStrikeCheck = nullptr;
  TCheckBox* FAntiqueCheck = nullptr;
  TCheckBox* FSmoothCheck = nullptr;
  TLabel* FSizeLabel = nullptr;
  TScrollBar* FSizeBar = nullptr;
  TCheckBox* FLockCheck = nullptr;
  TCheckBox* FOnTopCheck = nullptr;
  TCheckBox* FTrayCheck = nullptr;
  TCheckBox* FMinimizedCheck = nullptr;
  // The chime volume and the quiet hours, under the size bar.
  TLabel* FVolumeLabel = nullptr;
  TScrollBar* FVolumeBar = nullptr;
  TCheckBox* FQuietCheck = nullptr;
  TLabel* FQuietFromLabel = nullptr;
  TComboBox* FQuietFromBox = nullptr;
  TLabel* FQuietToLabel = nullptr;
  TComboBox* FQuietToBox = nullptr;
  TLabel* FNightLabel = nullptr;
  TComboBox* FNightBox = nullptr;
  void ShowVolume(int value, bool apply);
  void UpdateHushControls();

 private:
  void MakeGlyphs();
  // Made from the large glyphs for one pixel ratio, by glyph and background.
  std::map<std::pair<const TBitmap*, TColor>, std::unique_ptr<TBitmap>> FScreenGlyphs;
  double FScreenGlyphRatio = 1;
  void MakeForm();
  void MakeControls();
  void FitRightColumn();
  void ConnectForKeyboardAndReaders();
  void LayOutLeftColumn();
  void FillLists();
  void FitStyleList();
  int StyleTextLeft() const;
  void ClickDefaults();
  void MakeHushControls();
  // The column width the volume and quiet-hour captions need.
  int HushColumnWidth() const;
  void FitHushControls();
  void LoadHushControls();
  // Carries out a click of one of those controls; false for another sender.
  bool HushControlClick(TObject* sender);
  void ApplyQuietHours();

  TNotifyEvent FOnActivate;
};

// The text as it fits room pixels on the canvas: whole, or shortened to end
// in "..." without splitting a character.
std::string FittedText(TCanvas& canvas, const std::string& text, int room);

// The one dialog, made with no clock on the first call; null when that fails.
TTocsalDialog* TocsalDialog();
// The dialog module's end: frees the dialog.
void ReleaseTocsalDialog();
