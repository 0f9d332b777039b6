/*
 * Plays a file by sending open, play and close commands to the MCI sequencer. PlayFile opens the
 * device and starts it with NotifyWnd as the receiver of the completion notice; WndProc takes that
 * notice, raises OnDone and clears Playing. The device stays open after the file has ended, until
 * Stop, the next Open or destruction closes it.
 */
#include "sound/playmidi.h"

#include "platform/guard.h"
#include "platform/mididevice.h"
#include "platform/winconst.h"

TPlayMidi::~TPlayMidi() {
  // The device is closed first, because a running play command still names the window as its
  // receiver.
  Stop();
  if (NotifyWnd) DeallocateHWnd(NotifyWnd);
}

bool TPlayMidi::PlayFile(const std::string& fileName, bool restart) {
  return GuardValue(false, [&] {
    if (Playing && !restart) return false;
    if (restart) Stop();
    FileName = fileName;
    return Open() && Play();
  });
}

void TPlayMidi::Stop() {
  Guard([&] {
    if (Opened) Close();
  });
}

bool TPlayMidi::Open() {
  return GuardValue(false, [&] {
    if (Opened) Close();
    TMciOpenParms parms;
    parms.Callback = nullptr;
    parms.ElementName = FileName;
    std::uint32_t flags = MCI_WAIT;
    if (!FileName.empty()) flags |= MCI_OPEN_ELEMENT;
    if (mciSendCommand(0, MCI_OPEN, flags, &parms) != 0) return false;
    Opened = true;
    DeviceId = parms.DeviceId;
    return true;
  });
}

void TPlayMidi::Close() {
  Guard([&] {
    if (DeviceId == 0 || !Opened) return;
    TMciGenericParms parms;
    parms.Callback = nullptr;
    // A refused close leaves the state as it was, so a later Stop tries again.
    if (mciSendCommand(DeviceId, MCI_CLOSE, MCI_WAIT, &parms) != 0) return;
    Opened = false;
    DeviceId = 0;
    Playing = false;
  });
}

bool TPlayMidi::Play() {
  return GuardValue(false, [&] {
    if (!Opened) return false;
    if (!NotifyWnd) NotifyWnd = AllocateHWnd([this](TMessage& message) { WndProc(message); });
    Playing = true;
    TMciPlayParms parms;
    parms.Callback = NotifyWnd;
    return mciSendCommand(DeviceId, MCI_PLAY, MCI_NOTIFY, &parms) == 0;
  });
}

void TPlayMidi::WndProc(TMessage& message) {
  Guard([&] {
    if (message.Msg != MM_MCINOTIFY) return;
    // Other notices, such as that of an aborted play, do not count as the end of a file; a device
    // failure does.
    if (message.WParam != MCI_NOTIFY_SUCCESSFUL && message.WParam != MCI_NOTIFY_FAILURE) return;
    // A notice already queued for a device closed since must not end the
    // file that plays now.
    if (message.LParam != DeviceId) return;
    // Guarded on its own, so that Playing is cleared even when the handler fails.
    if (OnDone) Guard([&] { OnDone(this); });
    Playing = false;
  });
}

bool PrepareMidiOutput() { return MidiDevicePrepare(); }
bool OpenMidiOutputAhead(int dueMs) { return MidiDeviceOpenAhead(dueMs); }
int MidiOutputDelayMs() { return MidiDeviceOutputDelayMs(); }
