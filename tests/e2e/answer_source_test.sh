#!/usr/bin/env bash
# Each answer is kept in the learner's history with how it was given. One run
# of the real Notara, with a MIDI keyboard on JACK: the first note is answered
# by the keyboard's Note On, the second by a click on an on-screen key, the
# third is left to run out. After the run is stopped and Notara has closed,
# the history file holds the three turns with the inputs midi, mouse and none
# (NULL), in that order, and the run is stored as answered with mixed inputs.
# Whether an answer was right does not matter here: any key during a shown
# note answers it, so the keys pressed are fixed ones, and the turns' stored
# keys show that each press landed on the note it was meant for.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib_midi.sh"

need_tools Xvfb xdotool import convert cmp jackd jack_lsp sqlite3
need_midi_send
export NOTARA_MIDI_API=jack NOTARA_AUDIO_DRIVER=file
# Nothing of the user running the test is read or written.
export HOME="$E2E_ROOT/home" XDG_CONFIG_HOME="$E2E_ROOT/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

KEYS_CLIENT='USB Keys'
MIDI_NOTE=60
MOUSE_NOTE=72
# The time per note: the two answered notes must be answered within it on a
# machine busy with a build, where seeing a note may take a second or two;
# the third note's time-out costs it once.
SPEED_S=6
# shellcheck disable=SC2034 # read through region's reference
START_BUTTON=(601 265 100 35)
# Both count labels: one of them turns as each turn closes, in the same step
# that shows the next note.
# shellcheck disable=SC2034
COUNTS=(972 12 113 137)

start_xvfb 1280x1024
start_jack
# The keyboard is there before Notara starts, as a plugged-in one would be.
start_keys "$KEYS_CLIENT"

bin=$(notara_copy) || exit 1
printf '[CtrlStatus]\r\nSpeed=%d\r\n' "$SPEED_S" >"$(dirname "$bin")/Notara.ini" || fail "could not write Notara.ini"
start_notara "$bin" "$E2E_ROOT/notara.log"
client_origin "$NOTARA_WINDOW"
pass "main window $NOTARA_WINDOW, client area at $CLIENT_X,$CLIENT_Y"

deadline=$((SECONDS + 60))
until jack_lsp -c "$KEYS_CLIENT:out" 2>/dev/null | grep -qE '^   Notara[^:]*:MIDI in$'; do
    ((SECONDS < deadline)) || { jack_lsp -c >&2; fail "Notara's input was not connected to '$KEYS_CLIENT:out' within 60 s"; }
    sleep 0.1
done
pass "Notara's input is connected to '$KEYS_CLIENT:out'"

park_mouse() { xdotool mousemove 5 5; }
# wait_turn_closed BEFORE AFTER WHAT: until the counts differ from the take
# BEFORE (at most 20 s, more than the time per note); the new take in AFTER.
wait_turn_closed() {
    # shellcheck disable=SC2046 # four numbers
    wait_region_changed "$2" "$1" $(region COUNTS) || exit 1
    note "a turn closed after $3"
}

park_mouse
SHOTS="$E2E_ROOT/shots"
mkdir -p "$SHOTS"
# shellcheck disable=SC2046 # four numbers
still_region "$SHOTS/staff-idle.ppm" $(region STAFF)
# shellcheck disable=SC2046
still_region "$SHOTS/counts-0.ppm" $(region COUNTS)
# shellcheck disable=SC2046
still_region "$SHOTS/button-idle.ppm" $(region START_BUTTON)

read -r bx by bw bh <<<"$(region START_BUTTON)"
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1 || fail "xdotool click failed"
park_mouse
# The first note shows 200 ms after the start; the counts stay 0 and 0.
# shellcheck disable=SC2046
wait_region_changed "$SHOTS/staff-1.ppm" "$SHOTS/staff-idle.ppm" $(region STAFF)
note "the run started and shows its first note"

### First note: a Note On from the MIDI keyboard. The key drawn pressed shows
# that Notara got it; one lost in a cycle the JACK server overran is sent again
# while the note still shows (it does for SPEED_S from its start).
WITNESS_S=$((SPEED_S - 2))
xruns=$(xrun_count)
keys_cmd "90 $(printf '%02X' "$MIDI_NOTE") 50"
if ! wait_key_state "$MIDI_NOTE" pressed "$SHOTS/midi-pressed.png" "$WITNESS_S"; then
    (($(xrun_count) > xruns)) \
        || fail "key $MIDI_NOTE still looks '$KEY_STATE' (RGB $KEY_COLOUR) $WITNESS_S s after the keyboard's Note On"
    note "key $MIDI_NOTE still looks '$KEY_STATE' $WITNESS_S s after the Note On and JACK overran meanwhile: sending it again"
    keys_cmd "90 $(printf '%02X' "$MIDI_NOTE") 50"
    wait_key_state "$MIDI_NOTE" pressed "$SHOTS/midi-pressed.png" 5 \
        || fail "key $MIDI_NOTE still looks '$KEY_STATE' (RGB $KEY_COLOUR) after the keyboard's second Note On"
fi
wait_turn_closed "$SHOTS/counts-0.ppm" "$SHOTS/counts-1.ppm" "the keyboard's Note On of $MIDI_NOTE"
keys_cmd "80 $(printf '%02X' "$MIDI_NOTE") 40"

### Second note: a click on an on-screen key.
read -r kx ky <<<"$(key_click_point "$MOUSE_NOTE")"
xdotool mousemove "$kx" "$ky" mousedown 1 mouseup 1 || fail "xdotool click failed"
park_mouse
wait_turn_closed "$SHOTS/counts-1.ppm" "$SHOTS/counts-2.ppm" "a click on key $MOUSE_NOTE"

### Third note: left alone until its time runs out.
wait_turn_closed "$SHOTS/counts-2.ppm" "$SHOTS/counts-3.ppm" "nothing (the time-out)"

### Stop the run with the button, then close Notara as its close box does.
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1 || fail "xdotool click failed"
park_mouse
deadline=$((SECONDS + 20))
# shellcheck disable=SC2046
until still_region "$SHOTS/button.ppm" $(region START_BUTTON) && cmp -s "$SHOTS/button.ppm" "$SHOTS/button-idle.ppm"; do
    ((SECONDS < deadline)) || fail "the start/stop button did not show its start picture within 20 s of the stop"
done
note "the run stopped"
kill -TERM "$NOTARA_PID"
wait_exit "$NOTARA_PID" 30 || fail "Notara still runs 30 s after SIGTERM"
expect_clean_exit "$E2E_ROOT/notara.log" Notara
pass "the run was stopped and Notara closed on SIGTERM (status 0)"

### What the history file holds.
HISTORY="$XDG_DATA_HOME/Notara/history.sqlite"
[[ -f $HISTORY ]] || fail "no history file at $HISTORY; the data folder holds: $(find "$XDG_DATA_HOME" | tr '\n' ' ')"
answers=$(history_sql "SELECT coalesce(input, 'NULL'), coalesce(answered_note, '-'), outcome FROM answers ORDER BY id") || exit 1
runs=$(history_sql "SELECT input, seconds_per_note FROM runs ORDER BY id") || exit 1
note "answers (input, key, outcome): $(paste -sd'|' <<<"$answers")"
note "runs (input, seconds per note): $(paste -sd'|' <<<"$runs")"
inputs=$(cut -d' ' -f1 <<<"$answers" | paste -sd' ')
keys=$(cut -d' ' -f2 <<<"$answers" | paste -sd' ')
last_outcome=$(tail -n1 <<<"$answers" | cut -d' ' -f3)
[[ $keys == "$MIDI_NOTE $MOUSE_NOTE -" && $last_outcome == timeout ]] \
    || fail "the stored turns answered the keys '$keys' (the last one $last_outcome), not '$MIDI_NOTE $MOUSE_NOTE -' with a time-out last: the presses did not land on the three notes played"
[[ $inputs == "midi mouse NULL" ]] \
    || fail "the three turns were stored with the inputs '$inputs', expected 'midi mouse NULL' (a Note On, a click, a time-out)"
pass "the turns answered by a Note On, a click and nobody are stored with the inputs midi, mouse and NULL"
[[ $runs == "mixed $SPEED_S" ]] || fail "the run was stored as '$runs', expected 'mixed $SPEED_S' (input, seconds per note)"
pass "the run is stored as answered with mixed inputs, at $SPEED_S s per note"
echo "e2e_answer_source: all checks passed"
