#pragma once
// One standard MIDI file played on the synthesizer by FluidSynth's player,
// and the check that a file is one.
//
// The player runs on the rendering thread; its end is told to the main
// loop through an eventfd. Built and freed on the main thread, and freed
// only while nothing renders: the synthesizer calls into it.
#include <atomic>
#include <mutex>
#include <string>

#include "platform/linux/fluidlibrary.h"

// The chunk structure of a standard MIDI file: a header and as many track
// chunks as it names, all inside the file. The synthesizer's own loader runs
// only when playing starts; this check lets a broken file fail at open.
bool WellFormedMidi(const std::string& bytes);

// What the rendering thread shares with one player. It lives as long as
// the player, which may outlive its sequence (see TMidiDevice's retired
// players).
struct TPlayerLink {
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  int wakeFd = -1;
  std::mutex gate;  // held while an event passes to the synthesizer
  bool muted = false;
  std::atomic<bool> ended{false};
};

class TMidiPlayer {
 public:
  // wakeFd, when not -1, is written to once the file's last tick has played.
  TMidiPlayer(fluid_synth_t* synth, int wakeFd, const std::string& bytes);
  ~TMidiPlayer();
  TMidiPlayer(const TMidiPlayer&) = delete;
  TMidiPlayer& operator=(const TMidiPlayer&) = delete;

  bool Valid() const { return player_ != nullptr; }
  bool Start();
  // From now on none of the player's events reaches the synthesizer.
  void Mute();
  // The music has ended: the last tick has been played.
  bool Ended() const { return link_.ended; }
  // The player has stopped by itself, at its end or having failed.
  bool GaveUp() const;

 private:
  fluid_player_t* player_ = nullptr;
  TPlayerLink link_;
};
