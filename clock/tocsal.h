#pragma once
// The clock: its window, the pictures it shows, the item box with the dials
// and tunes, the MIDI player and the timer thread that drives it all.
// Everything but the timer thread's wait runs on the main thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "clock/chimeinfo.h"
#include "clock/handinfo.h"
#include "platform/bitmap.h"
#include "platform/types.h"

class TForm;
class TFastTimer;
class TPlayMidi;
class TZipBox;
struct TLocalTime;

// The item of a dial drawn at twice its size: "<dial name>" and this.
inline constexpr const char* LargeDialSuffix = "@2x.dib";

// (sender, value, failed): value is a copy; changes to it are ignored.
using TChimeStatusEvent = std::function<void(TObject* sender, int& value, bool failed)>;

struct THandAngles {
  double Hour = 0;
  double Minute = 0;
  double Second = 0;
};

class TTocsal : public TObject {
 public:
  // window may be null: the clock then makes and owns a window of its own.
  // carrier holds the item box. A failure here reaches the caller.
  TTocsal(TForm* window, TBitmap* carrier);
  TTocsal(const TTocsal&) = delete;
  TTocsal& operator=(const TTocsal&) = delete;

  // The one way to end a clock: hides it, stops the timer, frees the
  // pictures, box and player, deletes the chime file, then frees the
  // object.
  void Release();

  // Window and timer.
  void TimerTick();
  // Whether a tick is running now (a message loop inside it may call out).
  bool InTick() const { return tickDepth_ > 0; }
  void Redraw();
  void Paint();
  TBitmap* Picture();
  void ApplySize(int percent);
  void SetSize(int percent);
  void SetOnTop(bool on);
  bool IsOnTop() const;
  void SetAllowDrag(bool allow);
  void SetEnhancedHands(bool enhanced);
  // Sizes below 100 % averaged from the large picture, hands with soft
  // edges at their own width.
  void SetSmooth(bool smooth);
  void SetSystemTray(bool on);
  bool SystemTray() const;
  void CentreOnScreen();
  void ClampToScreen(int& left, int& top) const;
  void KeepOnScreen();
  void BeginUpdate() { ++FUpdateLock; }
  // The end of the outermost lock shows what changed under it at once.
  void EndUpdate();
  void SetDefaults();
  void HideClock();
  void WindowMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void WindowMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void WindowMouseMove(TShiftState shift, int x, int y);

  // Face and hands.
  // large, when given, is the same dial drawn at twice the size: screens
  // of more than one pixel per unit and the smooth sizes are made from it.
  void SetFacePicture(TBitmap* picture, TBitmap* large = nullptr);
  void Render(int w, int h, bool paint);
  THandAngles HandAngles() const;
  void DrawHand(const THandDrawing& hand);
  // The geometry and passes DrawHand fills, for the current FBuffer.
  THandShape HandShape(const THandDrawing& hand) const;
  void DrawCap(TColor colour);
  int CapRadius() const;
  bool SecondsMoved();
  int ScaledCentreX() const;
  int ScaledCentreY() const;

  // Chimes.
  void RequestChime(int value);
  void ChimeTick();
  void StopChime();
  bool IsPlaying() const;
  bool QuarterChimesAllowed() const;
  void NotifyChime(int value, bool failed);
  // Angles and, with chime, the request due now (0 for none).
  THandAngles ComputeTime(bool chime, int& request);
  // The request the style and switches make for that local time (0 for
  // none), whether or not the minute was examined.
  int ChimeRequestAt(int hour, int minute) const;
  // A few seconds before a chime is due, loads the synthesizer and opens
  // the audio output.
  void PrepareChime();
  static void ShipsBellsWatch(int h12, int minute, bool pm, bool british, int& watch, int& outMinute);
  bool PlayPart();
  bool PrepareChimeFile();

  // Quiet hours, the chime volume and silence for a while. Their settings
  // at the defaults leave the chimes as they always were.
  bool QuietHoursSet() const;
  // Whether a chime that marks this time of day falls in the quiet hours.
  bool InQuietHours(int hour, int minute) const;
  // The volume of a scheduled chime that marks this time of day.
  int ScheduledVolume(int hour, int minute) const;
  // The volume of the part about to play: the chime's own (a scheduled
  // chime in the quiet hours at the night volume, everything else at the
  // chime volume), as the settings are now.
  int PartVolume() const;
  bool Silenced() const;
  // The silence holds back the next chime that would sound, and only it.
  bool SilencedForNextChime() const;
  void SilenceNextChime();
  void SilenceForMinutes(int minutes);
  void SilenceUntilQuietHoursEnd();
  void SoundAgain();
  // "Silenced until 15:00", "Quiet hours until 07:00", or empty.
  std::string HushText() const;
  // Raises FOnHushChange when HushText has changed since it last did.
  void HushChanged();

  // Strike on the hour (clock/strike.cpp): the hour's chime starts early by
  // its lead, so that its first stroke falls on the hour.
  bool StrikesEarly() const;
  // The intro's length and the scheduler's gap before the first stroke; 0
  // for a set without an intro.
  int StrikeLeadMs(const std::string& setName);
  // The hour and minute a chime examines at now: inside the lead before an
  // hour, minute 0 of that hour.
  void StrikeMinute(const TLocalTime& now, int& hour, int& minute);
  // Milliseconds from now to the start of the next chime that sounds, early
  // or on its minute; -1 when the next minute brings none.
  int MsToNextChimeStart(const TLocalTime& now);
  // The timer's interval, shortened to tick on an early start within it.
  int AimAtEarlyStart(int interval);
  // The player's notice of a part's end.
  void StrikePartEnded();

  // Catalogue.
  void LoadItemBox(TBitmap* carrier);
  std::string DialList() const;
  std::string ChimeList() const;
  static std::string StyleList();
  void SetDial(const std::string& name);
  void ApplyHandStyle(const std::string& dialName);
  void SetStyle(const std::string& name);
  int FindPart(const std::string& itemName) const;
  void FindParts(const std::string& setName, int& intro, int& chimes, int& dong) const;

  // Read and written by the settings file, the settings dialog and the
  // main form.
  bool FStarting = true;
  std::string FStyleName = "Normal";
  std::string FDialName;
  bool FStartMinimised = false;
  int FSize = 100;
  std::string FChimeName = "Westminster";
  bool FAllowDrag = true;
  bool FQuarter = false;
  bool FStrikeOnTheHour = false;
  bool FMute = false;
  bool FEnhancedHands = false;
  bool FSmooth = false;
  int FVolume = 100;
  // The volume within the quiet hours; 0 holds their chimes back.
  int FNightVolume = 0;
  // Minutes past midnight; -1 for none. Equal ends mean no quiet hours.
  int FQuietFrom = -1;
  int FQuietTo = -1;
  // Chimes that mark a local minute (LocalMinutes) before it are held
  // back; 0 for no silence.
  std::int64_t FSilencedUntil = 0;
  // HushText changed.
  TNotifyEvent FOnHushChange;
  // Owned (and freed) only when FOwnsWindow.
  TForm* FWindow = nullptr;
  TChimeStatusEvent FOnChimeStatus;

 private:
  // Tests and benchmarks reach the clock's own state through this seam
  // (clock/tocsalprobe.h).
  friend class TTocsalProbe;

  std::string FLoadedPart;
  int FPending = 0;
  TPlayChimeInfo FChimeInfo;
  std::array<int, 4> FSecondProbe{0, 0, 0, 0};
  bool FRedraw = false;
  std::string FChimeFile;
  bool FDragging = false;
  int FLastMinute = -1;
  // The minute on the face at the last tick; FLastMinute runs ahead of it
  // inside an early start.
  int hushMinute_ = -1;
  // Whether the request in FPending is a scheduled chime of the quiet hours.
  bool pendingQuiet_ = false;
  int loadedVolume_ = 100;
  std::string shownHush_;
  // The request ComputeTime found for the moment marked, or 0 where quiet
  // hours or a silence hold it back.
  int HushRequest(const TLocalTime& marked, int request);
  // The local minute of the next chime that would sound after now,
  // silences aside; 0 for none within two days.
  std::int64_t NextChimeMinute() const;
  // Silences the chimes that mark a minute before until, cutting off one
  // that sounds.
  void BeginSilence(std::int64_t until);
  TClockHandInfo FHands;
  // Owned.
  std::unique_ptr<TZipBox> FBox;
  std::unique_ptr<TPlayMidi> FPlayer;
  std::unique_ptr<TFastTimer> FTimer;
  std::unique_ptr<TBitmap> FBuffer;
  std::unique_ptr<TBitmap> FFace;
  // The face at twice its size; empty when the dial has none.
  TBitmap faceLarge_;
  // The face made to the buffer's size by averaging, kept until the size
  // or the face changes.
  TBitmap scaledFace_;
  bool scaledKnown_ = false;
  // Device pixels per unit of the window at the last whole render.
  double ratio_ = 1.0;
  // At one pixel per unit and without smoothing the clock draws as it
  // always has: nearest pixels and whole-pixel hands.
  bool Classic() const { return ratio_ == 1.0 && !FSmooth; }
  // A length at 100 % in units, at the clock's size in device pixels.
  int ScaledLength(int value) const;
  // The buffer's side for a window side in units.
  int DeviceSide(int units) const;
  // The hub in the buffer, in pixels whose centres are whole numbers.
  double HubX() const;
  double HubY() const;
  const TBitmap& ScaledFace(int w, int h);
  // The item of the large face, read on first need; the next face's.
  std::string largeItem_;
  std::string largeItemNext_;
  bool LoadBoxPicture(const std::string& itemName, TBitmap& into);
  void MakeLargeFace(const TBitmap& large);
  void DrawSmoothHand(const THandDrawing& hand);
  void DrawSmoothCap(TColor colour);
  void IncludeBox(const TRect& box);

  ~TTocsal() override;

  int FUpdateLock = 0;
  int FDragX = 0;
  int FDragY = 0;
  bool FKeepOnScreen = true;
  bool FOwnsWindow = false;
  int FCentreX = 0;
  int FCentreY = 0;

  // Ticks every 50 ms while anything moves, else on the next second.
  void PaceTicks();
  // Something changed outside a tick that must show or sound at once.
  void TickSoon();
  bool Moving() const;
  // The seconds moved and nothing else: the old hands' box comes back from
  // the kept face and the hands are drawn again over it. False when there
  // is no kept face of that size (Render must draw whole).
  bool RenderHands(int w, int h);
  void SetHandAngles();
  THandDrawing Drawing(int index) const;
  void DrawLowerHands();
  void DrawUpperHands();

  // Where the last rendered hands lay, so a redraw repaints only what moved.
  TRect handsArea_;
  bool handsAreaKnown_ = false;
  // FBuffer as the last whole Render left it before the hands, and with
  // the hour and minute hands as they were last drawn; their shapes and
  // the boxes around them and around the seconds hand with the cap.
  TBitmap keptFace_;
  TBitmap keptLower_;
  bool faceKept_ = false;
  std::array<THandShape, 2> lowerShapes_;
  std::array<double, 2> lowerAngles_{0, 0};
  TRect lowerArea_;
  TRect upperArea_;
  // What the last RenderHands can have changed.
  TRect changedArea_;
  // What the window was last asked to show, where it is known.
  TBitmap shown_;
  bool shownKnown_ = false;
  int tickDepth_ = 0;
  // When the first tick after the start-up ran.
  std::uint32_t runningSince_ = 0;
  bool running_ = false;
  // When PrepareChime last tried, and whether that failed.
  std::uint32_t preparedAt_ = 0;
  bool prepareFailed_ = false;
  // The intro length of the set last asked for, by upper-cased name.
  std::string strikeLeadSet_;
  int strikeIntroMs_ = 0;
  // Asks the window to repaint the pixels within changed that differ from
  // what it was last asked to show.
  void PaintChanged(const TRect& changed);
};

// The one clock of the program, made by the main form.
extern TTocsal* Clock;
