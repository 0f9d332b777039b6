// A MIDI file's player on the loaded FluidSynth.
#include "platform/linux/midiplayer.h"

#include <unistd.h>

#include <cstdint>

namespace {

// Only after FluidLibrary has loaded: a player is built on a synthesizer,
// which needed it.
const TFluidLibrary& Fluid() { return *FluidLibrary(); }

int ForwardEvent(void* data, fluid_midi_event_t* event) {
  auto* link = static_cast<TPlayerLink*>(data);
  std::lock_guard<std::mutex> hold(link->gate);
  if (link->muted) return FLUID_OK;
  return Fluid().fluid_synth_handle_midi_event(link->synth, event);
}

// Called on the rendering thread once the events of a new tick have been
// played. The player's own "done" comes seconds later, after the voices
// have died away; the music ends here.
int NoticeTick(void* data, int tick) {
  auto* link = static_cast<TPlayerLink*>(data);
  if (tick >= Fluid().fluid_player_get_total_ticks(link->player) && !link->ended.exchange(true) && link->wakeFd >= 0) {
    std::uint64_t one = 1;
    ssize_t written = ::write(link->wakeFd, &one, sizeof one);
    (void)written;
  }
  return FLUID_OK;
}

std::uint32_t BigEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | std::uint8_t(bytes[at + std::size_t(i)]);
  return value;
}

}  // namespace

bool WellFormedMidi(const std::string& bytes) {
  if (bytes.size() < 14 || bytes.compare(0, 4, "MThd") != 0) return false;
  std::uint32_t headerLength = BigEndian(bytes, 4, 4);
  if (headerLength < 6 || BigEndian(bytes, 8, 2) > 2) return false;
  std::uint32_t tracks = BigEndian(bytes, 10, 2);
  if (tracks == 0 || BigEndian(bytes, 12, 2) == 0) return false;
  std::uint64_t at = 8 + std::uint64_t(headerLength);
  while (tracks > 0) {
    if (at + 8 > bytes.size()) return false;
    bool track = bytes.compare(std::size_t(at), 4, "MTrk") == 0;
    at += 8 + std::uint64_t(BigEndian(bytes, std::size_t(at) + 4, 4));
    if (at > bytes.size()) return false;
    if (track) --tracks;
  }
  return true;
}

TMidiPlayer::TMidiPlayer(fluid_synth_t* synth, int wakeFd, const std::string& bytes) {
  link_.synth = synth;
  link_.wakeFd = wakeFd;
  player_ = Fluid().new_fluid_player(synth);
  if (!player_) return;
  link_.player = player_;
  Fluid().fluid_player_set_playback_callback(player_, ForwardEvent, &link_);
  Fluid().fluid_player_set_tick_callback(player_, NoticeTick, &link_);
  if (Fluid().fluid_player_add_mem(player_, bytes.data(), bytes.size()) != FLUID_OK) {
    Fluid().delete_fluid_player(player_);
    player_ = nullptr;
  }
}

TMidiPlayer::~TMidiPlayer() {
  if (player_) Fluid().delete_fluid_player(player_);
}

bool TMidiPlayer::Start() { return Fluid().fluid_player_play(player_) == FLUID_OK; }

void TMidiPlayer::Mute() {
  std::lock_guard<std::mutex> hold(link_.gate);
  link_.muted = true;
}

bool TMidiPlayer::GaveUp() const { return Fluid().fluid_player_get_status(player_) == FLUID_PLAYER_DONE; }
