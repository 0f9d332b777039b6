#pragma once
// The hidden main form: it carries the item box's carrier bitmap, owns the
// popup menu whose items are the tray menu's commands, and is itself the
// clock window once the clock has been made on it.
#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/menu.h"

class TCompactSplash;

class TForm1 : public TForm {
 public:
  TForm1();
  ~TForm1() override;

  void FormCreate(TObject* sender);
  // The single-instance check of FormCreate, done once: the program's entry
  // does it before any tray or bus work, so that a later start ends
  // without touching either. A later start that finds another instance
  // ends here, with status 0 when that one heard the ask to come into
  // view, else with one line on standard error and status 1.
  static void EndIfRunningAlready();
  void FormClose(TObject* sender, TCloseAction& action);
  void FormCloseQuery(TObject* sender, bool& canClose);
  // Ends the program in order; never returns.
  [[noreturn]] void ExitSystem();
  void TrayWindowExit(TObject* sender);
  void TocsalDialog_OnShow(TObject* sender);

  std::string infofile();
  void LoadSystemSettings();
  void SaveSystemSettings();
  void _StartupLink(const std::string& target, std::string name, bool remove);

  void Settings1Click(TObject* sender);
  void Help1Click(TObject* sender);
  void PlainTextHelp1Click(TObject* sender);
  void About1Click(TObject* sender);
  void OtherTools1Click(TObject* sender);
  void TocsalHomepage1Click(TObject* sender);
  void SearchEngine1Click(TObject* sender);
  void FreeSoftwareHomepage1Click(TObject* sender);
  void VisitOrvakEnterprises1Click(TObject* sender);
  void Exit1Click(TObject* sender);
  // The "Silence" submenu: its entries' states, and each entry's command.
  void UpdateSilenceMenu(TObject* sender);
  void SilenceNextChime1Click(TObject* sender);
  void SilenceOneHour1Click(TObject* sender);
  void SilenceQuietHours1Click(TObject* sender);
  void SoundAgain1Click(TObject* sender);
  // The tray icon's tip: the title, or what keeps the clock quiet.
  void ShowHushInTray(TObject* sender);

  // Turns the clock's picture into the about box's card: 400 pixels wide,
  // 90 higher, white, the clock centred at top 12, a black frame.
  void FrameAboutPicture(TBitmap* bitmap);

  // The carrier bitmap of the item box; shrunk to 1 by 1 once read.
  TBitmap criFiles;
  TPopupMenu PopupMenu1;
  TCompactSplash* FAbout = nullptr;

 private:
  void BuildPopupMenu();
  void BuildSilenceMenu(TMenuItem& silence);
  void SetUpAboutBox();
  std::unique_ptr<TPopupMenu> ownPopup_;
};

extern TForm1* Form1;
