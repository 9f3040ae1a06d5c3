#!/usr/bin/env bash
# Ports of the MIDI service are no keyboard, also where a bridge into JACK
# shows them. On a private JACK server, two silent clients named like the
# ALSA sequencer's through port come first: one called "Midi Through", and
# one as a2j names the bridged port.
#  a. With only those, Notara takes neither as its input, and the status line
#     tells that no keyboard was found.
#  b. With a keyboard after them, Notara's input comes from the keyboard
#     alone, and the status line tells that it is connected.
# The two status texts are told apart by the width of their red ink.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib_midi.sh"

THROUGH_PORTS=('Midi Through:Midi Through Port-0' 'a2j:Midi Through [14] (capture): Midi Through Port-0')
KEYBOARD='USB Keystation 61'
# The status line, in client coordinates.
STATUS=(320 304 545 17)
MIN_WIDTH_GAP=20

need_tools Xvfb xdotool import convert jackd jack_lsp
need_midi_send
export NOTARA_MIDI_API=jack NOTARA_AUDIO_DRIVER=file

start_xvfb 1280x1024
start_jack

# hold_port CLIENT:PORT: a MIDI output port that stays silent for the
# test's life.
hold_port() {
    local client=${1%%:*} port=${1#*:} fifo fd
    fifo="$E2E_ROOT/port.$RANDOM.fifo"
    mkfifo "$fifo" || fail "mkfifo $fifo"
    spawn_io "$fifo" "$fifo.log" "$NOTARA_MIDI_SEND" --client "$client" --port "$port"
    # Held open for the test's life: the tool ends at end of input.
    # shellcheck disable=SC2034 # never read, only kept open
    exec {fd}>"$fifo"
    wait_port "$1" 20 || { cat "$fifo.log" >&2; fail "JACK port '$1' did not appear within 20 s"; }
    note "silent port '$1'"
}

# feeds_notara PORT: Notara's MIDI input is connected to PORT.
feeds_notara() {
    jack_lsp -c "$1" 2>/dev/null | grep -qE '^   Notara[^:]*:MIDI in$'
}

# start_copy NAME: starts Notara and waits for its window and client area.
start_copy() {
    notara_start_main "$1" || exit 1
    client_origin "$NOTARA_MAIN"
}

stop_copy() {
    e2e_stop_pid "$NOTARA_PID" 10
    for ((i = 0; i < 100; i++)); do
        jack_lsp 2>/dev/null | grep -q '^Notara' || return 0
        sleep 0.1
    done
}

### a. Only ports named like the through port.
for port in "${THROUGH_PORTS[@]}"; do hold_port "$port"; done
start_copy only_through
ink=$(status_ink only_through) || exit 1
read -r a_count _ _ a_width _ <<<"$ink"
((a_count > 0)) || fail "only through ports: the status line shows no red text"
for port in "${THROUGH_PORTS[@]}"; do
    ! feeds_notara "$port" || { jack_lsp -c >&2; fail "Notara took '$port' for its keyboard"; }
done
pass "only through ports: Notara's input takes neither; status text ${a_width} px wide"
stop_copy

### b. The same, and a keyboard after them.
start_keys "$KEYBOARD"
start_copy with_keyboard
ink=$(status_ink with_keyboard) || exit 1
read -r b_count _ _ b_width _ <<<"$ink"
((b_count > 0)) || fail "with a keyboard: the status line shows no red text"
for ((i = 0; i < 200; i++)); do
    feeds_notara "$KEYBOARD:out" && break
    sleep 0.1
done
feeds_notara "$KEYBOARD:out" || { jack_lsp -c >&2; fail "Notara's input is not connected to '$KEYBOARD:out'"; }
for port in "${THROUGH_PORTS[@]}"; do
    ! feeds_notara "$port" || { jack_lsp -c >&2; fail "Notara also took '$port' for its keyboard"; }
done
# The no-keyboard text, with the shop's contact in it, is the wider one.
gap=$((a_width - b_width))
((gap > MIN_WIDTH_GAP)) \
    || fail "the status text with only through ports is $a_width px wide, with a keyboard $b_width px; expected the first (no keyboard) wider by more than $MIN_WIDTH_GAP px"
pass "with a keyboard: Notara's input comes from '$KEYBOARD:out' alone; status text ${b_width} px wide, ${gap} px narrower"
stop_copy

echo "e2e_midi_through: all checks passed (status text widths: only through ports $a_width px, with a keyboard $b_width px)"
