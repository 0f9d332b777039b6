#include "clock/tocsal.h"

#include <cmath>
#include <cstring>

#include "clock/fasttimer.h"
#include "clock/intmath.h"
#include "itembox/zipbox.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/form.h"
#include "platform/guard.h"
#include "platform/ticks.h"
#include "platform/winconst.h"
#include "sound/playmidi.h"
#include "support/datafolders.h"
#include "support/paths.h"
#include "tray/sysmenu.h"

TTocsal* Clock = nullptr;

namespace {

// The tick of anything in motion.
constexpr int FastInterval = 50;
// The first seconds after the start-up tick fast: the window is shown and
// placed, and the settings arrive.
constexpr std::uint32_t StartSpanMs = 2000;

}  // namespace

TTocsal::TTocsal(TForm* window, TBitmap* carrier) {
  FStarting = true;
  FChimeInfo = TPlayChimeInfo{};
  FPending = 0;
  FLoadedPart.clear();
  FHands.Defined = false;
  FRedraw = false;
  FSecondProbe = {0, 0, 0, 0};
  FUpdateLock = 0;
  FStartMinimised = false;
  FChimeFile = DataPath("System\\Critical\\Temp\\") + "TOCSAL.MID";
  FKeepOnScreen = true;
  FLastMinute = -1;
  FEnhancedHands = false;
  FCentreX = 0;
  FCentreY = 0;
  FOwnsWindow = window == nullptr;

  FWindow = window ? window : new TForm;

  FWindow->SetCursor(crDrag);
  FWindow->Hide();
  FWindow->SetBorderless(true);
  FWindow->SetSoftEdge(true);
  FWindow->SetCaption("");
  FWindow->SetColor(clWhite);

  FFace = std::make_unique<TBitmap>(10, 10);

  FPlayer = std::make_unique<TPlayMidi>();
  FPlayer->OnDone = [this](TObject*) { StrikePartEnded(); };
  FBuffer = std::make_unique<TBitmap>();

  FWindow->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) { WindowMouseDown(b, s, x, y); };
  FWindow->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) { WindowMouseUp(b, s, x, y); };
  FWindow->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) { WindowMouseMove(s, x, y); };
  FWindow->OnPaint = [this](TObject*) { Paint(); };

  FWindow->SetBounds(FWindow->Left(), FWindow->Top(), FFace->Width(), FFace->Height());

  FBox = std::make_unique<TZipBox>();
  LoadItemBox(carrier);

  SetDefaults();

  FTimer = std::make_unique<TFastTimer>();
  FTimer->SetInterval(FastInterval);
  FTimer->SetOnTimer([this](TObject*) { TimerTick(); });
  FTimer->SetEnabled(true);
}

// The teardown after HideClock, in its order; Release is the only caller.
TTocsal::~TTocsal() {
  Guard([&] {
    TFastTimer* timer = FTimer.release();
    TFastTimer::Release(timer);
  });
  Guard([&] {
    if (FWindow) {
      FWindow->OnMouseDown = nullptr;
      FWindow->OnMouseUp = nullptr;
      FWindow->OnMouseMove = nullptr;
      FWindow->OnPaint = nullptr;
    }
    if (FOwnsWindow) delete FWindow;
    FWindow = nullptr;
  });
  Guard([&] {
    FFace.reset();
    FBuffer.reset();
  });
  Guard([&] {
    FBox.reset();
    FPlayer.reset();
  });
  Guard([&] { Paths()->RemoveFile(FChimeFile); });
  if (Clock == this) Clock = nullptr;
}

void TTocsal::Release() {
  Guard([&] { HideClock(); });
  delete this;
}

void TTocsal::SetDefaults() {
  Guard([&] {
    FMute = false;
    FQuarter = false;
    FStrikeOnTheHour = false;
    FEnhancedHands = false;
    FSmooth = false;
    SetAllowDrag(true);
    FChimeName = "Westminster";
    SetSize(100);
    FDialName.clear();
    SetDial("");
    FRedraw = true;
    SetStyle("");
    FVolume = 100;
    FNightVolume = 0;
    FQuietFrom = -1;
    FQuietTo = -1;
    FSilencedUntil = 0;
    HushChanged();
  });
  TickSoon();
}

void TTocsal::EndUpdate() {
  --FUpdateLock;
  if (FUpdateLock == 0) TickSoon();
}

void TTocsal::TimerTick() {
  ++tickDepth_;
  Guard([&] {
    if (FStarting) return;
    if (!running_) {
      running_ = true;
      runningSince_ = GetTickCount();
    }
    if (FUpdateLock == 0) {
      if (FRedraw) {
        Redraw();
        KeepOnScreen();
        FRedraw = false;
      } else if (SecondsMoved()) {
        // Only the hands moved: send the window just what changed.
        const bool known = handsAreaKnown_;
        const int w = FWindow->ClientWidth();
        const int h = FWindow->ClientHeight();
        if (RenderHands(w, h)) {
          PaintChanged(changedArea_);
        } else {
          const TRect before = handsArea_;
          Render(w, h, false);
          if (known) PaintChanged(UnionRect(before, handsArea_));
          else Paint();
        }
        KeepOnScreen();
        FRedraw = false;
      }
    }
    RequestChime(0);
    ChimeTick();
    PrepareChime();
  });
  Guard([&] { PaceTicks(); });
  --tickDepth_;
}

bool TTocsal::Moving() const {
  return FStarting || !running_ || std::uint32_t(GetTickCount() - runningSince_) < StartSpanMs || FRedraw ||
         FUpdateLock > 0 || FDragging || FPending != 0 || FChimeInfo.Running || IsPlaying();
}

void TTocsal::PaceTicks() {
  if (!FTimer) return;
  if (Moving()) {
    FTimer->SetInterval(AimAtEarlyStart(FastInterval));
    return;
  }
  // The timer ticks when more than the interval has passed since this
  // tick ended, counted in whole milliseconds: 1 to 3 ms past the second,
  // so the seconds hand moves and a chime starts right on it.
  FTimer->SetInterval(AimAtEarlyStart(1000 - LocalTimeNow().Millisecond));
}

void TTocsal::TickSoon() {
  Guard([&] {
    if (FTimer && FTimer->Interval() > FastInterval) FTimer->SetInterval(FastInterval);
  });
}

namespace {

// The window's units that show the buffer's pixels within area.
TRect ToUnits(const TRect& area, double ratio) {
  if (ratio == 1.0) return area;
  return TRect{int(std::floor(area.Left / ratio)), int(std::floor(area.Top / ratio)), int(std::ceil(area.Right / ratio)),
               int(std::ceil(area.Bottom / ratio))};
}

}  // namespace

void TTocsal::PaintChanged(const TRect& changed) {
  const int w = FBuffer->Width();
  const int h = FBuffer->Height();
  const int left = IntMax(changed.Left, 0);
  const int top = IntMax(changed.Top, 0);
  const int right = IntMin(changed.Right, w);
  const int bottom = IntMin(changed.Bottom, h);
  if (right <= left || bottom <= top) return;
  if (!shownKnown_ || shown_.Width() != w || shown_.Height() != h) {
    FWindow->InvalidateRect(ToUnits(TRect{left, top, right, bottom}, ratio_));
    shown_.Assign(*FBuffer);
    shownKnown_ = true;
    return;
  }
  // Only the pixels that differ from what the window shows go to it, in
  // bands of rows: a second's move changes a thin line or two, and the
  // box around all hands is many times that (a picture of some tens of
  // kilobytes a second that the display server must take in).
  constexpr int BandRows = 8;
  for (int bandTop = top; bandTop < bottom; bandTop += BandRows) {
    const int bandBottom = IntMin(bandTop + BandRows, bottom);
    int first = right, last = left - 1;
    for (int y = bandTop; y < bandBottom; ++y) {
      const std::uint8_t* now = FBuffer->ScanLine(y) + 3 * left;
      std::uint8_t* shown = shown_.ScanLine(y) + 3 * left;
      const std::size_t bytes = std::size_t(3 * (right - left));
      if (std::memcmp(now, shown, bytes) == 0) continue;
      // Eight bytes at a time, then byte by byte, from either end.
      std::size_t from = 0;
      while (from + 8 <= bytes && std::memcmp(now + from, shown + from, 8) == 0) from += 8;
      while (now[from] == shown[from]) ++from;
      std::size_t to = bytes;
      while (to >= 8 && std::memcmp(now + to - 8, shown + to - 8, 8) == 0) to -= 8;
      --to;
      while (now[to] == shown[to]) --to;
      const int x = left + int(from / 3);
      const int end = left + int(to / 3);
      now = FBuffer->ScanLine(y);
      shown = shown_.ScanLine(y);
      first = IntMin(first, x);
      last = IntMax(last, end);
      std::memcpy(shown + 3 * x, now + 3 * x, std::size_t(3 * (end - x + 1)));
    }
    if (last >= first) FWindow->InvalidateRect(ToUnits(TRect{first, bandTop, last + 1, bandBottom}, ratio_));
  }
}

void TTocsal::Redraw() {
  Guard([&] {
    Render(FWindow->ClientWidth(), FWindow->ClientHeight(), false);
    Paint();
  });
}

void TTocsal::Paint() {
  Guard([&] {
    if (!FWindow || !FBuffer) return;
    // Moved to a screen of another scale, or the screen's scale changed:
    // drawn again at the new one on the next tick.
    if (FWindow->PixelRatio() != ratio_ && !FRedraw) {
      FRedraw = true;
      TickSoon();
    }
    FWindow->Canvas().Draw(0, 0, *FBuffer);
  });
}

TBitmap* TTocsal::Picture() {
  Redraw();
  return FBuffer.get();
}

void TTocsal::ApplySize(int percent) {
  Guard([&] {
    int p = percent < 20 ? 20 : percent;
    int w = IntMax(FFace->Width() * p / 100, 16);
    int h = IntMax(FFace->Height() * p / 100, 16);
    FSize = p;
    Render(w, h, false);
    FWindow->SetWindowRgn(CreateRoundRectRgn(1, 1, w - 1, h - 1, w, h), true);
    FWindow->SetBounds(FWindow->Left(), FWindow->Top(), w + (FWindow->Width() - FWindow->ClientWidth()),
                       h + (FWindow->Height() - FWindow->ClientHeight()));
    Paint();
    FWindow->Update();
  });
}

void TTocsal::SetSize(int percent) { ApplySize(Clamp(percent, 20, 100)); }

void TTocsal::SetOnTop(bool on) {
  Guard([&] {
    bool visible = FWindow->Visible();
    FWindow->Hide();
    FWindow->SetFormStyle(on ? fsStayOnTop : fsNormal);
    SetSize(FSize);
    if (visible) FWindow->Show();
  });
}

bool TTocsal::IsOnTop() const { return FWindow && FWindow->FormStyle() == fsStayOnTop; }

void TTocsal::SetAllowDrag(bool allow) {
  Guard([&] {
    FAllowDrag = allow;
    FWindow->SetCursor(allow ? crHandPoint : crDefault);
  });
}

void TTocsal::SetEnhancedHands(bool enhanced) {
  if (enhanced == FEnhancedHands) return;
  FEnhancedHands = enhanced;
  FRedraw = true;
  TickSoon();
}

void TTocsal::SetSmooth(bool smooth) {
  if (smooth == FSmooth) return;
  FSmooth = smooth;
  FRedraw = true;
  TickSoon();
}

void TTocsal::SetSystemTray(bool on) {
  Guard([&] {
    if (TSysMenu* menu = SysMenu()) menu->SetTrayIcon(on);
  });
}

bool TTocsal::SystemTray() const {
  return GuardValue(false, [&] {
    TSysMenu* menu = SysMenu();
    return menu && menu->FIconShown;
  });
}

void TTocsal::CentreOnScreen() {
  Guard([&] {
    FWindow->SetLeft((ScreenWidth() - FWindow->ClientWidth()) / 2);
    FWindow->SetTop((ScreenHeight() - FWindow->ClientHeight()) / 2);
  });
}

void TTocsal::ClampToScreen(int& left, int& top) const {
  Guard([&] {
    const int sw = ScreenWidth();
    const int sh = ScreenHeight();
    const int cw = FWindow->ClientWidth();
    const int ch = FWindow->ClientHeight();
    if (left + cw - 40 < 0) left = 40 - cw;
    if (sw - left - 40 < 0) left = sw - 40;
    if (top + ch - 40 < 0) top = 40 - ch;
    if (sh - top - 40 < 0) top = sh - 40;
  });
}

void TTocsal::KeepOnScreen() {
  Guard([&] {
    if (!FKeepOnScreen) return;
    int left = FWindow->Left();
    int top = FWindow->Top();
    ClampToScreen(left, top);
    if (left != FWindow->Left() || top != FWindow->Top())
      FWindow->SetBounds(left, top, FWindow->Width(), FWindow->Height());
  });
}

void TTocsal::HideClock() {
  Guard([&] {
    FWindow->Hide();
    SetSystemTray(false);
  });
}

void TTocsal::WindowMouseDown(TMouseButton, TShiftState, int x, int y) {
  if (!FAllowDrag) return;
  FDragX = x;
  FDragY = y;
  FDragging = true;
  // Where the window manager can move the window, it does: a compositor
  // may refuse a window's own moves. Its moves come back as the window's
  // place, and the tick's KeepOnScreen holds the 40 pixels as ever.
  if (FWindow->StartSystemMove()) FDragging = false;
  TickSoon();
}

void TTocsal::WindowMouseUp(TMouseButton, TShiftState, int, int) { FDragging = false; }

void TTocsal::WindowMouseMove(TShiftState, int x, int y) {
  Guard([&] {
    if (!FDragging) return;
    int left = x - FDragX + FWindow->Left();
    int top = y - FDragY + FWindow->Top();
    if (FKeepOnScreen) ClampToScreen(left, top);
    FWindow->SetBounds(left, top, FWindow->Width(), FWindow->Height());
  });
}
