#!/usr/bin/env bash
# The built-in synthesizer's sound: with no other MIDI device Notara plays
# through its own synthesizer (output device 0); its audio ports on a private
# JACK server are recorded while key 60 is held, and the recording must carry
# middle C (261.63 Hz) at an audible level.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

CLIENT_HEIGHT=462
EXPECTED_HZ=261.63
MAX_ERROR_HZ=2
MIN_PEAK_DBFS=-50
RECORD_SECONDS=5

need_tools Xvfb xdotool jackd jack_lsp jack_rec
[[ -n ${NOTARA_PITCH_TOOL:-} && -x $NOTARA_PITCH_TOOL ]] \
    || fail "NOTARA_PITCH_TOOL is not set to the pitch tool (${NOTARA_PITCH_TOOL:-unset})"
export NOTARA_MIDI_API=jack NOTARA_AUDIO_DRIVER=jack

start_xvfb 1280x1024
start_jack

notara_start_main notara || exit 1
eval "$(xdotool getwindowgeometry --shell "$NOTARA_MAIN")" || fail "xdotool getwindowgeometry failed"
CLIENT_X=$X
CLIENT_Y=$((Y + HEIGHT - CLIENT_HEIGHT))
pass "window at $X,$Y"

# The synthesizer's audio outputs; no MIDI port of Notara may be in use.
for ((i = 0; i < 150; i++)); do
    ports=$(jack_lsp -t 2>/dev/null | paste - - | awk -F'\t' '$1 ~ /^Notara/ && /audio/ { print $1 }')
    [[ -n $ports ]] && break
    sleep 0.2
done
[[ -n $ports ]] || { jack_lsp -t >&2; cat "$E2E_ROOT/notara.log" >&2; fail "Notara has no audio port on the JACK server"; }
mapfile -t ports <<<"$ports"
pass "the built-in synthesizer's ports: ${ports[*]}"

WAV="$E2E_ROOT/synth.wav"
spawn "$E2E_ROOT/jack_rec.log" jack_rec -f "$WAV" -d "$RECORD_SECONDS" "${ports[@]}"
REC_PID=$SPAWNED_PID
for ((i = 0; i < 100; i++)); do
    jack_lsp -c "${ports[0]}" 2>/dev/null | grep -q '^   ' && break
    sleep 0.1
done
jack_lsp -c "${ports[0]}" 2>/dev/null | grep -q '^   ' \
    || { cat "$E2E_ROOT/jack_rec.log" >&2; fail "jack_rec did not connect to ${ports[0]}"; }

read -r kx ky <<<"$(notara_key_point 60)"
sleep 0.5
xdotool mousemove $((CLIENT_X + kx)) $((CLIENT_Y + ky)) mousedown 1 || fail "xdotool mousedown failed"
sleep 1.5
xdotool mouseup 1 || fail "xdotool mouseup failed"
note "key 60 held for 1.5 s"

wait_exit "$REC_PID" $((RECORD_SECONDS + 20)) \
    || fail "jack_rec still runs $((RECORD_SECONDS + 20)) s after it was asked for $RECORD_SECONDS s"
((EXIT_STATUS == 0)) || { cat "$E2E_ROOT/jack_rec.log" >&2; fail "jack_rec exited with status $EXIT_STATUS"; }
keep_artifact "$WAV" synth_sound.wav

result=$("$NOTARA_PITCH_TOOL" "$WAV")
status=$?
echo "  .. pitch: $result"
((status == 0 || status == 2)) || fail "the pitch tool could not read $WAV (status $status)"
peak=$(sed -n 's/.*[^_]peak_dbfs=\([^ ]*\).*/\1/p' <<<" $result")
frequency=$(sed -n 's/.*frequency_hz=\([^ ]*\).*/\1/p' <<<"$result")
[[ -n $peak ]] || fail "no level in the pitch tool's answer"
less_than "$MIN_PEAK_DBFS" "$peak" || fail "the recording peaks at $peak dBFS, expected above $MIN_PEAK_DBFS dBFS: silent"
pass "the recording peaks at $peak dBFS"
[[ $frequency =~ ^[0-9.]+$ ]] || fail "no pitch found in the recording"
awk -v f="$frequency" -v e="$EXPECTED_HZ" -v m="$MAX_ERROR_HZ" 'BEGIN { d = f - e; exit !(d < m && -d < m) }' \
    || fail "the recording's fundamental is $frequency Hz, expected $EXPECTED_HZ ± $MAX_ERROR_HZ Hz"
pass "the fundamental is $frequency Hz (expected $EXPECTED_HZ ± $MAX_ERROR_HZ)"
echo "e2e_synth_sound: all checks passed (fundamental $frequency Hz, peak $peak dBFS)"
