#!/usr/bin/env bash
# Makes the alarm clip barks_with_echo_spg.mp3 beside this script: two short
# dog-like barks, the second lower, with an echo behind them. Each bark is a
# falling sawtooth (the voice) mixed with pink noise (the breath), roughened
# with overdrive and shaped by a band-pass around the formant of a medium
# dog's bark, with a sharp onset and a quick decay.
# Needs sox and lame; -R keeps the noise, and so the file, the same on every run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rate=44100

# bark NAME LENGTH START_HZ END_HZ FORMANT_HZ
bark() {
    local name=$1 length=$2 from=$3 to=$4 formant=$5
    sox -R -r $rate -c 1 -n "$work/$name-voice.wav" synth "$length" sawtooth "$from/$to"
    sox -R -r $rate -c 1 -n "$work/$name-breath.wav" synth "$length" pinknoise
    sox -R -m -v 0.7 "$work/$name-voice.wav" -v 0.2 "$work/$name-breath.wav" "$work/$name.wav" \
        overdrive 12 gain -8 bandpass "$formant" 1.2q equalizer $((formant * 2)) 1q 6 \
        fade q 0.006 "$length" 0.11 gain -n -3
}

bark first 0.14 580 340 900
bark second 0.16 520 290 820
sox -R -r $rate -c 1 -n "$work/gap.wav" trim 0 0.22

# The echo: two reflections, 260 ms and 520 ms behind, far enough that each
# is heard as its own, fainter bark; echo lengthens the clip by the longest
# delay, and the short padding lets the last reflection ring out. The final
# gain leaves headroom so no sample clips after encoding.
sox -R "$work/first.wav" "$work/gap.wav" "$work/second.wav" "$work/barks.wav" \
    pad 0 0.1 echo 0.6 0.9 260 0.42 520 0.18 gain -n -1.5

lame --quiet --noreplaygain -m m -b 64 "$work/barks.wav" "$here/barks_with_echo_spg.mp3"
