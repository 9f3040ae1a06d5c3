#!/usr/bin/env bash
# The MIDI devices Notara picks at start-up, on a private JACK server:
#  a. no MIDI source: no message box, the status line tells that no keyboard
#     was found, and the built-in synthesizer plays on the server;
#  b. a MIDI source and a client named like the Windows GS synthesizer: the
#     status line tells the keyboard is connected, the output goes to that
#     client rather than to the built-in synthesizer, and a click on key 60
#     sends its bytes there.
# The two status texts are told apart by the width of their red ink.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

GS_CLIENT='Microsoft GS Wavetable Synth'
SOURCE_CLIENT='Test MIDI keys'
# The client area below the menu bar is this high on a 1280×1024 screen.
CLIENT_HEIGHT=462
# The status line, in client coordinates.
STATUS=(320 304 545 17)
MIN_WIDTH_GAP=20

need_tools Xvfb xdotool import convert jackd jack_lsp jack_midi_dump jack_midiseq stdbuf
export NOTARA_MIDI_API=jack NOTARA_AUDIO_DRIVER=jack

start_xvfb 1280x1024
start_jack

# start_notara NAME: starts a copy and waits for its window; sets NOTARA_PID,
# NOTARA_MAIN, CLIENT_X and CLIENT_Y (the client area's top left on the screen).
start_notara() {
    notara_start_main "$1" || exit 1
    eval "$(xdotool getwindowgeometry --shell "$NOTARA_MAIN")" || fail "xdotool getwindowgeometry failed"
    CLIENT_X=$X
    CLIENT_Y=$((Y + HEIGHT - CLIENT_HEIGHT))
    note "$1: window $NOTARA_MAIN at $X,$Y, client area from $CLIENT_X,$CLIENT_Y"
}

# only_main_window: Notara shows no window but its main one (no message box).
only_main_window() {
    local ids
    ids=$(xdotool search --all --onlyvisible --pid "$NOTARA_PID" --name '.*' 2>/dev/null)
    [[ $ids == "$NOTARA_MAIN" ]] \
        || fail "Notara shows the windows '$(tr '\n' ' ' <<<"$ids")', expected only its main window $NOTARA_MAIN"
}

# connected_to PORT PATTERN: a port matching the extended regex PATTERN is
# connected to PORT, within 20 s.
connected_to() {
    local port=$1 pattern=$2 i
    for ((i = 0; i < 200; i++)); do
        jack_lsp -c "$port" 2>/dev/null | sed -n 's/^   //p' | grep -Eq "$pattern" && return 0
        sleep 0.1
    done
    return 1
}

### a. No MIDI source.
start_notara no_source
ink=$(status_ink no_source) || exit 1
read -r a_count _ _ a_width _ <<<"$ink"
((a_count > 0)) || fail "no source: the status line shows no red text"
note "no source: status text $a_width px wide ($a_count red pixels)"
# A message box about the missing keyboard would come with the status line;
# a second more is the margin for a loaded machine to show one.
sleep 1
only_main_window
pass "no source: no message box; status line shows a ${a_width}-px red text"

# The built-in synthesizer is the output and plays on our server.
for ((i = 0; i < 100; i++)); do
    synth_ports=$(jack_lsp -t 2>/dev/null | paste - - | awk -F'\t' '$1 ~ /^Notara/ && /audio/ { print $1 }')
    [[ -n $synth_ports ]] && break
    sleep 0.2
done
[[ -n $synth_ports ]] || { jack_lsp -t >&2; fail "no source: Notara has no audio port on the JACK server"; }
pass "no source: the built-in synthesizer plays on JACK: $(tr '\n' ' ' <<<"$synth_ports")"

# A clean exit leaves the server nothing to clean up; the sanitizers make it
# slow on a loaded machine.
e2e_stop_pid "$NOTARA_PID" 30
for ((i = 0; i < 100; i++)); do
    jack_lsp 2>/dev/null | grep -q '^Notara' || break
    sleep 0.1
done

### b. A MIDI source and the GS client.
DUMP="$E2E_ROOT/gs.dump"
spawn "$DUMP" stdbuf -oL jack_midi_dump -a "$GS_CLIENT"
wait_port "$GS_CLIENT:input" 20 || fail "JACK port '$GS_CLIENT:input' did not appear within 20 s"
# A source that stays silent: its only note lies half an hour into its loop.
spawn "$E2E_ROOT/keys.log" jack_midiseq "$SOURCE_CLIENT" 100000000 99999999 60 1
wait_port "$SOURCE_CLIENT:out" 20 || fail "JACK port '$SOURCE_CLIENT:out' did not appear within 20 s"

start_notara with_source
ink=$(status_ink with_source) || exit 1
read -r b_count _ _ b_width _ <<<"$ink"
((b_count > 0)) || fail "with source: the status line shows no red text"
note "with source: status text $b_width px wide ($b_count red pixels)"
only_main_window
gap=$((a_width > b_width ? a_width - b_width : b_width - a_width))
((gap > MIN_WIDTH_GAP)) \
    || fail "the status texts without ($a_width px) and with ($b_width px) a MIDI source differ by ${gap} px, expected > $MIN_WIDTH_GAP"
pass "with source: no message box; status text ${b_width} px wide, ${gap} px off the no-keyboard text"

connected_to "$GS_CLIENT:input" '^Notara' \
    || { jack_lsp -c >&2; fail "no Notara port is connected to '$GS_CLIENT:input'"; }
connected_to "$SOURCE_CLIENT:out" '^Notara' \
    || { jack_lsp -c >&2; fail "no Notara port is connected to '$SOURCE_CLIENT:out'"; }
pass "Notara's output goes to '$GS_CLIENT:input', its input comes from '$SOURCE_CLIENT:out'"
synth_ports=$(jack_lsp -t 2>/dev/null | paste - - | awk -F'\t' '$1 ~ /^Notara/ && /audio/ { print $1 }')
[[ -z $synth_ports ]] || fail "with the GS client chosen the built-in synthesizer still plays: $(tr '\n' ' ' <<<"$synth_ports")"
pass "the built-in synthesizer is not opened"

before=$(wc -l <"$DUMP")
early=$(midi_dump_messages "$DUMP")
[[ -z $early ]] || note "the GS client got messages before the click: $(tr '\n' '|' <<<"$early")"
read -r kx ky <<<"$(notara_key_point 60)"
xdotool mousemove $((CLIENT_X + kx)) $((CLIENT_Y + ky)) mousedown 1 || fail "xdotool mousedown failed"
sleep 1
xdotool mouseup 1 || fail "xdotool mouseup failed"
for ((i = 0; i < 100; i++)); do
    (($(midi_dump_messages "$DUMP" $((before + 1)) | wc -l) >= 4)) && break
    sleep 0.1
done
sleep 0.5
messages=$(midi_dump_messages "$DUMP" $((before + 1)))
note "the GS client got: $(tr '\n' '|' <<<"$messages")"
bytes=$(cut -d' ' -f2- <<<"$messages" | paste -sd'|')
[[ $bytes == 'c0 00|b0 7b 00|90 3c 7f|b0 7b 00' ]] \
    || fail "a click on key 60 sent '$bytes' to the GS client, expected 'c0 00|b0 7b 00|90 3c 7f|b0 7b 00'"
# The release comes with the mouse button, not with the press. (The dummy
# driver's frame count may fall behind the clock, never run ahead of it.)
on_time=$(sed -n 3p <<<"$messages" | cut -d' ' -f1)
off_time=$(sed -n 4p <<<"$messages" | cut -d' ' -f1)
held_ms=$(((off_time - on_time) * 1000 / 48000))
((held_ms >= 300)) || fail "the release came ${held_ms} ms after the note-on, the mouse button was held 1 s"
pass "a click on key 60 sent C0 00, B0 7B 00, 90 3C 7F and, ${held_ms} ms later, B0 7B 00 to the GS client"

echo "e2e_midi_devices: all checks passed (status text widths: no source $a_width px, with source $b_width px)"
