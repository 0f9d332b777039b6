#!/usr/bin/env bash
# No audio output at all (no sound server, no ALSA device; the state of a
# build machine): the hour's chime cannot sound, and the program runs on.
source "$(dirname "$0")/faultlib.sh"
export PULSE_SERVER="unix:$W/no-pulse.sock" PIPEWIRE_REMOTE="$W/no-pipewire"
: > "$W/asound.conf"
export ALSA_CONFIG_PATH="$W/asound.conf"
start_xvfb
chime_that_cannot_sound "no audio output could be opened"
echo "ok: no audio output: the chime at 15:00 was asked for and failed with one line on standard error; the program ran on and ended with status 0"
