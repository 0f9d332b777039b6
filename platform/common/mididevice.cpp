// The sequencer device's commands, the same on both backends: the device
// ids, which file is open and whether it plays, and who is told what when
// (MM_MCINOTIFY); each backend plays the file (backend/sequencer.h).
#include "platform/mididevice.h"

#include <optional>

#include "platform/backend/sequencer.h"
#include "platform/guard.h"
#include "platform/winconst.h"

namespace {

struct TOpened {
  MCIDEVICEID id = 0;
  bool sounding = false;
  HWND notify = nullptr;  // told how the play that sounds ends
};

// Holds at most one open file. Open fills opened_, Play and Ended switch sounding on and off, and
// Close or Dropped empties it. Notices are posted, not sent, so no window's handler runs in the
// middle of a change of state.
class TSequencer {
 public:
  MCIERROR Open(std::uint32_t flags, TMciOpenParms& parms);
  MCIERROR Play(MCIDEVICEID id, std::uint32_t flags, TMciPlayParms& parms);
  MCIERROR Close(MCIDEVICEID id, std::uint32_t flags, TMciGenericParms& parms);
  bool Sounding() const { return opened_ && opened_->sounding; }
  void Ended(std::uint32_t notice);
  // Forgets the file without calling the backend or posting a notice, not even to a window waiting
  // for the play to end.
  void Dropped() { opened_.reset(); }
  void CloseOpen();

 private:
  MCIDEVICEID NextId();

  std::optional<TOpened> opened_;
  MCIDEVICEID lastId_ = 0;
};

TSequencer& Sequencer() {
  // Never deleted, so it can still be used while other statics are destroyed at exit.
  static TSequencer* sequencer = new TSequencer;
  return *sequencer;
}

MCIDEVICEID TSequencer::NextId() {
  // A count that wraps round to 0 goes on at 1, because 0 stands for no device in an open command.
  if (++lastId_ == 0) lastId_ = 1;
  return lastId_;
}

MCIERROR TSequencer::Open(std::uint32_t flags, TMciOpenParms& parms) {
  if (!(flags & MCI_OPEN_ELEMENT) || parms.ElementName.empty()) return MCIERR_MISSING_PARAMETER;
  if (opened_) return MCIERR_DEVICE_OPEN;
  // The backend goes first: if it fails, opened_ stays empty and no id is used up.
  if (const MCIERROR result = OpenSequence(parms.ElementName)) return result;
  opened_.emplace();
  opened_->id = NextId();
  parms.DeviceId = opened_->id;
  if ((flags & MCI_NOTIFY) && parms.Callback) PostMessage(parms.Callback, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, parms.DeviceId);
  return 0;
}

MCIERROR TSequencer::Play(MCIDEVICEID id, std::uint32_t flags, TMciPlayParms& parms) {
  if (!opened_ || opened_->id != id) return MCIERR_INVALID_DEVICE_ID;
  // A waiting play would hold the main thread for the whole file.
  if (flags & MCI_WAIT) return MCIERR_UNSUPPORTED_FUNCTION;
  HWND notify = (flags & MCI_NOTIFY) ? parms.Callback : nullptr;
  // A play of a sounding file lets it go on; with a notice, it takes the
  // notice over.
  if (opened_->sounding) {
    if (flags & MCI_NOTIFY) {
      // If window A waits for the end and B plays with a notice, A is told it was superseded and B
      // alone hears of the end. A play without MCI_NOTIFY leaves A waiting.
      if (opened_->notify) PostMessage(opened_->notify, MM_MCINOTIFY, MCI_NOTIFY_SUPERSEDED, id);
      opened_->notify = notify;
    }
    return 0;
  }
  if (const MCIERROR result = PlaySequence()) return result;
  opened_->sounding = true;
  opened_->notify = notify;
  return 0;
}

void TSequencer::Ended(std::uint32_t notice) {
  // An end that arrives after the file was closed, or a second one for the same play, is ignored,
  // so a play gives at most one end notice.
  if (!opened_ || !opened_->sounding) return;
  opened_->sounding = false;
  if (opened_->notify) PostMessage(opened_->notify, MM_MCINOTIFY, notice, opened_->id);
  opened_->notify = nullptr;
}

MCIERROR TSequencer::Close(MCIDEVICEID id, std::uint32_t flags, TMciGenericParms& parms) {
  if (!opened_ || opened_->id != id) return MCIERR_INVALID_DEVICE_ID;
  // Kept before opened_ is emptied, which would lose the window to tell.
  const HWND cutOff = opened_->sounding ? opened_->notify : nullptr;
  // On failure the file stays open with its id, its play and its waiting window unchanged.
  if (const MCIERROR result = CloseSequence()) return result;
  opened_.reset();
  // The cut-off play is reported before the close itself, so a window waiting for both gets them
  // in that order.
  if (cutOff) PostMessage(cutOff, MM_MCINOTIFY, MCI_NOTIFY_ABORTED, id);
  if ((flags & MCI_NOTIFY) && parms.Callback) PostMessage(parms.Callback, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, id);
  return 0;
}

void TSequencer::CloseOpen() {
  if (!opened_) return;
  TMciGenericParms parms;
  // Flags of 0 ask for no notice of the close, but a window waiting on the play is still told it
  // was aborted.
  Close(opened_->id, 0, parms);
}

}  // namespace

// The type of parms picks the overload, and each overload takes just the one command that goes
// with its type.
MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciOpenParms* parms) {
  if (command != MCI_OPEN || !parms) return MCIERR_UNRECOGNIZED_COMMAND;
  if (device != 0) return MCIERR_INVALID_DEVICE_ID;
  return GuardValue<MCIERROR>(MCIERR_OUT_OF_MEMORY, [&] { return Sequencer().Open(flags, *parms); });
}

MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciPlayParms* parms) {
  if (command != MCI_PLAY || !parms) return MCIERR_UNRECOGNIZED_COMMAND;
  return GuardValue<MCIERROR>(MCIERR_OUT_OF_MEMORY, [&] { return Sequencer().Play(device, flags, *parms); });
}

MCIERROR mciSendCommand(MCIDEVICEID device, std::uint32_t command, std::uint32_t flags, TMciGenericParms* parms) {
  if (command != MCI_CLOSE || !parms) return MCIERR_UNRECOGNIZED_COMMAND;
  return GuardValue<MCIERROR>(MCIERR_OUT_OF_MEMORY, [&] { return Sequencer().Close(device, flags, *parms); });
}

bool SequenceSounding() { return Sequencer().Sounding(); }
void SequenceEnded(std::uint32_t notice) { Sequencer().Ended(notice); }
void SequenceDropped() { Sequencer().Dropped(); }
void CloseOpenSequence() { Sequencer().CloseOpen(); }
