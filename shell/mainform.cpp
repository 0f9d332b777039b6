#include "shell/mainform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "clock/tocsal.h"
#include "dialogs/compactsplash.h"
#include "dialogs/tocsaldialog.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/guard.h"
#include "platform/startuplink.h"
#include "platform/streams.h"
#include "resources/carrier.h"
#include "resources/texts/texts.h"
#include "shell/modules.h"
#include "support/datafolders.h"
#include "support/general.h"
#include "support/help.h"
#include "support/language.h"
#include "support/paths.h"
#include "tray/sysmenu.h"

TForm1* Form1 = nullptr;

namespace {

const char* const ProductName = "Tocsal";
const char* const VersionText = TOCSAL_VERSION_TEXT;

// Whether the two files hold the same bytes.
bool SameBytes(const std::string& first, const std::string& second) {
  TFileStream a(first, fmOpenRead);
  TFileStream b(second, fmOpenRead);
  if (a.Size() != b.Size()) return false;
  std::vector<char> left(1 << 18), right(1 << 18);
  for (;;) {
    const std::int64_t got = a.Read(left.data(), std::int64_t(left.size()));
    if (got <= 0) return got == 0 && b.Read(right.data(), 1) == 0;
    if (b.Read(right.data(), got) != got || std::memcmp(left.data(), right.data(), std::size_t(got)) != 0) return false;
  }
}

// The copy of the program in the data root, made afresh only when the one
// there is not the program: some megabytes written at every start cost more
// than the start itself. A copy counts as the program with its run bit, its
// size and its modification time, which it takes from the program; one of
// another time counts when its bytes are the program's, and takes the time.
// A link in the copy's place is no copy.
void RefreshProgramCopy(const std::string& program, const std::string& copy) {
  Guard([&] {
    TFileInfo source, target;
    if (!GetFileInfo(program, source)) return;
    // The copy's own entry: a link there is no copy, and is replaced.
    if (GetEntryInfo(copy, target) && !target.Directory && target.Executable && target.Size == source.Size) {
      if (target.LastWrite == source.LastWrite) return;
      if (SameBytes(program, copy)) {
        SetFileLastWrite(copy, source.LastWrite);
        return;
      }
    }
    if (Paths()->CopyFileOver(program, copy)) SetFileLastWrite(copy, source.LastWrite);
  });
}

}  // namespace

TForm1::TForm1() {
  Application()->MainForm = this;
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
  LoadCarrierBitmap(criFiles);
  BuildPopupMenu();
}

TForm1::~TForm1() = default;

void TForm1::BuildPopupMenu() {
  auto item = [this](const char* caption, void (TForm1::*handler)(TObject*), const char* name) {
    TNotifyEvent click;
    if (handler) click = [this, handler](TObject* sender) { (this->*handler)(sender); };
    PopupMenu1.Items.Add(caption, click, name);
  };
  item("-", nullptr, "N3");
  item("&Settings...", &TForm1::Settings1Click, "Settings1");
  item("Si&lence", nullptr, "Silence1");
  BuildSilenceMenu(*PopupMenu1.Items.Items(PopupMenu1.Items.Count() - 1));
  item("-", nullptr, "N1");
  item("&Help", &TForm1::Help1Click, "Help1");
  item("Plain Text H&elp", &TForm1::PlainTextHelp1Click, "PlainTextHelp1");
  item("&About...", &TForm1::About1Click, "About1");
  item("&Other Tools", &TForm1::OtherTools1Click, "OtherTools1");
  item("-", nullptr, "N4");
  item("&Tocsal Homepage", &TForm1::TocsalHomepage1Click, "TocsalHomepage1");
  item("&Ringwise - Internet Search Engine", &TForm1::SearchEngine1Click, "SearchEngine1");
  item("&Free Software Homepage", &TForm1::FreeSoftwareHomepage1Click, "FreeSoftwareHomepage1");
  item("Visit &Orvak Enterprises", &TForm1::VisitOrvakEnterprises1Click, "VisitOrvakEnterprises1");
  item("-", nullptr, "N2");
  item("E&xit", &TForm1::Exit1Click, "Exit1");
}

void TForm1::BuildSilenceMenu(TMenuItem& silence) {
  auto item = [this, &silence](const char* caption, void (TForm1::*handler)(TObject*), const char* name) {
    silence.Add(caption, [this, handler](TObject* sender) { (this->*handler)(sender); }, name);
  };
  item("&Next Chime", &TForm1::SilenceNextChime1Click, "SilenceNextChime1");
  item("&For One Hour", &TForm1::SilenceOneHour1Click, "SilenceOneHour1");
  item("&Until Quiet Hours End", &TForm1::SilenceQuietHours1Click, "SilenceQuietHours1");
  item("Sound &Again", &TForm1::SoundAgain1Click, "SoundAgain1");
  // The tray menu asks the root for the items' states before it shows them.
  PopupMenu1.Items.OnClick = [this](TObject* sender) { UpdateSilenceMenu(sender); };
}

void TForm1::UpdateSilenceMenu(TObject*) {
  Guard([&] {
    TMenuItem* silence = nullptr;
    for (int i = 0; i < PopupMenu1.Items.Count(); ++i)
      if (PopupMenu1.Items.Items(i)->Name == "Silence1") silence = PopupMenu1.Items.Items(i);
    if (!silence || silence->Count() < 4 || !Clock) return;
    const bool silenced = Clock->Silenced();
    // Nothing to silence while the chimes are off, but a silence can end.
    silence->Enabled = !Clock->FMute || silenced;
    silence->Items(0)->Enabled = !Clock->FMute;
    silence->Items(1)->Enabled = !Clock->FMute;
    silence->Items(2)->Enabled = !Clock->FMute && Clock->QuietHoursSet();
    silence->Items(3)->Visible = silenced;
  });
}

void TForm1::SilenceNextChime1Click(TObject*) {
  Guard([] { Clock->SilenceNextChime(); });
}

void TForm1::SilenceOneHour1Click(TObject*) {
  Guard([] { Clock->SilenceForMinutes(60); });
}

void TForm1::SilenceQuietHours1Click(TObject*) {
  Guard([] { Clock->SilenceUntilQuietHoursEnd(); });
}

void TForm1::SoundAgain1Click(TObject*) {
  Guard([] { Clock->SoundAgain(); });
}

void TForm1::ShowHushInTray(TObject*) {
  Guard([] {
    const std::string text = Clock ? Clock->HushText() : std::string();
    SysMenu()->SetTip(text.empty() ? Application()->Title : text);
  });
}

void TForm1::FormCreate(TObject*) {
  if (!Guard([&] {
        // The self-integrity check of the program's own file has no content yet.
        EndIfRunningAlready();
        Clock = new TTocsal(this, &criFiles);
        Clock->FOnHushChange = [this](TObject* sender) { ShowHushInTray(sender); };
        criFiles.SetSize(1, 1);
        SetLeft(0);
        SetTop(0);
        SetUpAboutBox();
        TranslateMenu(&PopupMenu1.Items);
        Clock->CentreOnScreen();
        if (TTocsalDialog* dialog = TocsalDialog()) {
          dialog->SetClock(Clock);
          dialog->SetOnActivate([this](TObject* sender) { TocsalDialog_OnShow(sender); });
        }
        FAbout->FOnShow = [this](TObject* sender) { TocsalDialog_OnShow(sender); };
        RefreshProgramCopy(ProgramFilePath(), DataPath("Accessories\\") + ProgramFileName(ProductName));
        Clock->FStarting = false;
        _StartupLink(ProgramFilePath(), ProductName, false);
      }))
    General()->FatalOutOfMemory();
}

void TForm1::EndIfRunningAlready() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  // A later start brings this clock into view: whoever lost it finds it by
  // starting the program again.
  General()->FOnLaterStart = [](TObject*) {
    Guard([] {
      if (TSysMenu* menu = SysMenu()) menu->Restore();
      Application()->BringToFront();
    });
  };
  if (!General()->AlreadyRunning(ProductName)) return;
  // Another instance runs and was asked to come into view: end at once,
  // showing and touching nothing here. Without an answer the user may be
  // left with no clock in view (or the lock could not be taken at all), and
  // is told so.
  if (General()->FHolderAnswered) EndProcessNow(0);
  std::fprintf(stderr,
               "tocsal: no running clock answered the request to come into view (another start holds the "
               "instance lock, or it cannot be taken)\n");
  EndProcessNow(1);
}

// The about box shows the clock as drawn now, at start-up: later changes
// of dial or size do not reach it.
void TForm1::SetUpAboutBox() {
  FAbout = new TCompactSplash;
  FAbout->FProductName = ScrambleText(ProductName, 1);
  FAbout->FFont.Color = clBlack;
  FAbout->FFont.Size = 8;
  FAbout->FFont.Bold = true;
  FAbout->FLeftMargin = 10;
  FAbout->FBottomMargin = 10;
  FAbout->FVersionText = ScrambleText(VersionText, 1);
  FAbout->FNoteText = ScrambleText("(" + Translate(ScrambleText(NoteText(), 0)) + ")", 1);
  TBitmap picture;
  if (TBitmap* clock = Clock->Picture()) picture.Assign(*clock);
  FrameAboutPicture(&picture);
  FAbout->SetPicture(std::move(picture));
}

void TForm1::FrameAboutPicture(TBitmap* bitmap) {
  Guard([&] {
    TBitmap clock;
    clock.Assign(*bitmap);
    // The clock's picture has the screen's pixels; the frame is drawn in
    // them too, its sizes in units times the ratio.
    const double ratio = clock.PixelRatio;
    auto pixels = [ratio](int units) { return ratio == 1.0 ? units : int(std::lround(units * ratio)); };
    const int width = pixels(400);
    const int height = clock.Height() + pixels(90);
    const int line = std::max(1, pixels(1));
    bitmap->SetSize(width, height);
    bitmap->Transparent = false;
    bitmap->PixelRatio = ratio;
    TCanvas& canvas = bitmap->Canvas();
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(TRect{0, 0, width, height});
    canvas.Draw((width - clock.Width()) / 2, pixels(12), clock);
    canvas.Brush.Color = clBlack;
    for (const TRect& edge : {TRect{0, 0, width, line}, TRect{0, height - line, width, height}, TRect{0, 0, line, height},
                              TRect{width - line, 0, width, height}})
      canvas.FillRect(edge);
  });
}

void TForm1::FormClose(TObject*, TCloseAction&) { ExitSystem(); }

void TForm1::FormCloseQuery(TObject*, bool&) { ExitSystem(); }

void TForm1::TrayWindowExit(TObject*) { ExitSystem(); }

void TForm1::TocsalDialog_OnShow(TObject*) {
  Guard([] { SysMenu()->HideTaskbarButton(); });
}

void TForm1::ExitSystem() {
  static bool ending = false;
  if (!ending) {
    ending = true;
    Guard([&] { Hide(); });
    Guard([&] { SaveSystemSettings(); });
    Guard([&] {
      if (FAbout) FAbout->Release();
      FAbout = nullptr;
    });
    Guard([] { SysMenu()->Detach(); });
    Guard([] {
      if (TTocsalDialog* dialog = TocsalDialog()) dialog->HideDialog();
    });
    Guard([] {
      // Asked from a message loop inside the clock's own tick (a failed
      // chime serves messages while it pauses): the clock cannot go under
      // its running tick, whose end its timer thread waits for. The process
      // ends next either way; the settings are saved already.
      if (Clock && !Clock->InTick()) Clock->Release();
      Clock = nullptr;
    });
  }
  EndProgram(0);
}

void TForm1::_StartupLink(const std::string& target, std::string name, bool remove) {
  Guard([&] {
    if (name.empty()) name = "untitled";
    const std::string folder = FolderOf(target);
    const std::string startup = StartupFolder();
    if (startup.empty()) return;
    const std::string link = startup + StartupLinkFileName(name);
    if (remove) {
      Paths()->RemoveFile(link);
      return;
    }
    // A link as it would be written stays as it is: no write at every start.
    if (StartupLinkIsCurrent(link, name, target, folder)) return;
    MakeFolders(startup);
    // Over an old link only where it may be removed; never half a link.
    if (!Paths()->RemoveFile(link)) return;
    if (!WriteStartupLink(link, name, target, folder)) Paths()->RemoveFile(link);
  });
}

void TForm1::Settings1Click(TObject*) {
  Guard([] {
    if (TTocsalDialog* dialog = TocsalDialog()) dialog->ShowDialog();
  });
  Guard([] { SysMenu()->HideTaskbarButton(); });
  // Written even when nothing changed.
  Guard([&] { SaveSystemSettings(); });
}

void TForm1::Help1Click(TObject*) {
  Guard([] { ShowHelp(false); });
}

void TForm1::PlainTextHelp1Click(TObject*) {
  Guard([] { ShowHelp(true); });
}

void TForm1::About1Click(TObject*) {
  Guard([&] {
    if (FAbout) FAbout->ShowAbout();
  });
}

void TForm1::OtherTools1Click(TObject*) {
  Guard([] { OpenDocument(DataPath("Accessories")); });
}

// The web addresses are unscrambled only here, at the moment of use.
void TForm1::TocsalHomepage1Click(TObject*) {
  Guard([] { OpenDocument(ScrambleText(ProductPageBase(), 0) + "tocsal" + ".html"); });
}

void TForm1::SearchEngine1Click(TObject*) {
  Guard([] { OpenDocument(ScrambleText(SearchEngineAddress(), 0)); });
}

void TForm1::FreeSoftwareHomepage1Click(TObject*) {
  Guard([] { OpenDocument(ScrambleText(FreeSoftwareAddress(), 0)); });
}

void TForm1::VisitOrvakEnterprises1Click(TObject*) {
  Guard([] { OpenDocument(ScrambleText(HomeAddress(), 0)); });
}

void TForm1::Exit1Click(TObject*) {
  _StartupLink(ProgramFilePath(), ProductName, true);
  ExitSystem();
}
