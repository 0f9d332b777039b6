#pragma once
// Each backend's player under the MIDI sequencer device of mididevice.h,
// whose device ids, open and close bookkeeping and notices
// common/mididevice.cpp keeps for both: one file is open at a time.
#include <cstdint>
#include <string>

#include "platform/mididevice.h"

// Opens file for playing, nothing being open; 0 or an MCIERR_* value.
MCIERROR OpenSequence(const std::string& file);
// Plays the open file from its start, it not sounding; 0 or an MCIERR_*
// value. Its end comes by SequenceEnded.
MCIERROR PlaySequence();
// Silences the open file and closes it; 0, or an MCIERR_* value with the
// file still open.
MCIERROR CloseSequence();

// From the backend, main thread, what common/mididevice.cpp answers:
// whether the open file plays now;
bool SequenceSounding();
// the file that played has ended: MCI_NOTIFY_SUCCESSFUL at its end,
// MCI_NOTIFY_FAILURE where it could not be played, MCI_NOTIFY_ABORTED
// where the system cut it off;
void SequenceEnded(std::uint32_t notice);
// the backend has let the open file go by itself, told to nobody;
void SequenceDropped();
// closes the open file as MCI_CLOSE would.
void CloseOpenSequence();
