#pragma once
// The synthesizer library, loaded into the process on first use rather than
// at start: it brings some forty libraries of audio back ends and codecs
// with it, which an idle clock should not pay for in start-up time and
// memory. The table holds the calls the MIDI device makes.
#include <fluidsynth.h>

#define TOCSAL_FLUID_CALLS(X)                                                                        \
  X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setint) X(fluid_settings_setnum) \
  X(fluid_settings_setstr) X(fluid_settings_getstr_default) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload)         \
  X(fluid_synth_handle_midi_event) X(fluid_synth_all_notes_off) X(fluid_synth_all_sounds_off)      \
  X(fluid_synth_system_reset) X(fluid_synth_unset_program) X(fluid_synth_write_float) X(new_fluid_audio_driver)                 \
  X(delete_fluid_audio_driver) X(new_fluid_player) X(delete_fluid_player) X(fluid_player_add_mem)  \
  X(fluid_player_play) X(fluid_player_get_status) X(fluid_player_get_total_ticks)                  \
  X(fluid_player_set_playback_callback) X(fluid_player_set_tick_callback) X(fluid_is_midifile)     \
  X(fluid_is_soundfont) X(fluid_set_log_function) X(fluid_synth_noteon) X(fluid_synth_noteoff)       \
  X(fluid_synth_reverb_on) X(fluid_synth_chorus_on)

struct TFluidLibrary {
#define TOCSAL_FLUID_ENTRY(name) decltype(&::name) name = nullptr;
  TOCSAL_FLUID_CALLS(TOCSAL_FLUID_ENTRY)
#undef TOCSAL_FLUID_ENTRY
};

// Loads the library on the first call; null when it or one of its calls
// is missing (then there is no MIDI output). Stays loaded.
const TFluidLibrary* FluidLibrary();
