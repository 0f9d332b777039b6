#pragma once
// Plays one MIDI file at a time through the MIDI sequencer device and tells
// its owner when the file has finished. Main thread only; the completion
// notice arrives through the message loop. Every operation catches its own
// failures and reports only through its result.
#include <cstdint>
#include <string>

#include "platform/messages.h"
#include "platform/types.h"

class TPlayMidi : public TObject {
 public:
  TPlayMidi() = default;
  ~TPlayMidi() override;
  TPlayMidi(const TPlayMidi&) = delete;
  TPlayMidi& operator=(const TPlayMidi&) = delete;

  // False, with the sounding file going on, when a file plays and restart
  // is false. Otherwise (after Stop when restart is set) opens and plays
  // fileName; true when both succeeded.
  bool PlayFile(const std::string& fileName, bool restart);
  // Closes the device when one is open, which ends any sound at once.
  void Stop();

  std::uint16_t DeviceId = 0;  // 0 = none
  HWND NotifyWnd = nullptr;  // created on first play, kept until destruction
  // Set when a play command is sent; cleared by the completion notice or by
  // closing. It stays set after a failed play command until the next Stop.
  bool Playing = false;
  bool Opened = false;
  std::string FileName;
  TNotifyEvent OnDone;  // raised when a file finishes

 private:
  bool Open();
  void Close();
  bool Play();
  void WndProc(TMessage& message);
};

// Loads the synthesizer ahead of a chime, so that the chime's first open
// does not wait for it; false when there is no MIDI output.
bool PrepareMidiOutput();
// Loads the synthesizer and opens the audio output ahead of a chime due in
// dueMs, so that its first note goes into a running output; the output
// closes again by itself when no chime comes. False when there is none.
bool OpenMidiOutputAhead(int dueMs);
// How long a note started now takes to be heard; 0 while no output is open.
int MidiOutputDelayMs();
