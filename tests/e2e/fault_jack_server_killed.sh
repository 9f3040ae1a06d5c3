#!/usr/bin/env bash
# The JACK server dies under a running Notara. Mode "gs": Notara plays into
# a JACK MIDI client; mode "synth": into its built-in synthesizer, whose
# sound goes out through JACK. Either way the keys still answer the mouse and
# SIGTERM still closes the window with status 0 and the settings written.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/fault_common.sh"

MODE=${1:-gs}
GS_CLIENT='Microsoft GS Wavetable Synth'
# Middle C, a white key: its lower half shows the key's own colour only.
KEY_X=$((448 + 16))
KEY_Y=$((330 + 110))
# The middle of the size-0 skins W and WD at that height.
REST_RGB=(241 241 240)
PRESSED_RGB=(102 156 227)

case $MODE in
    gs) need_tools jack_midi_dump stdbuf ;;
    synth) ;;
    *) fail "unknown mode '$MODE' (gs or synth)" ;;
esac
need_tools Xvfb xdotool import compare convert jackd jack_lsp
start_display
start_jack
export NOTARA_MIDI_API=jack
export NOTARA_AUDIO_DRIVER=jack

if [[ $MODE == gs ]]; then
    spawn "$E2E_ROOT/dump.log" stdbuf -oL jack_midi_dump "$GS_CLIENT"
    for ((i = 0; i < 200; i++)); do
        jack_lsp 2>/dev/null | grep -qx "$GS_CLIENT:input" && break
        sleep 0.1
    done
    jack_lsp 2>/dev/null | grep -qx "$GS_CLIENT:input" || fail "jack_midi_dump's port never appeared"
    WIRED_TO="   $GS_CLIENT:input"
else
    WIRED_TO="   system:playback_1"
fi

exe=$(notara_copy) || exit 1
start_notara "$E2E_ROOT/notara.log" "$exe"
wait_idle_picture
for ((i = 0; i < 300; i++)); do
    jack_lsp -c 2>/dev/null | awk -v to="$WIRED_TO" '/^[^ ]/ { port = $0 } $0 == to && port ~ /^Notara/ { found = 1 }
        END { exit !found }' && break
    sleep 0.1
done
((i < 300)) || { jack_lsp -c >&2; fail "Notara was never wired to '${WIRED_TO# *}'"; }
pass "Notara is wired to '${WIRED_TO#   }'"
choose_speed_2s

# key_rgb: the colour of the key's sample point on the screen now.
key_rgb() {
    screenshot "$E2E_ROOT/key.png"
    convert "$E2E_ROOT/key.png" -crop "1x1+$(client_x "$KEY_X")+$(client_y "$KEY_Y")" +repage \
        -format '%[fx:round(255*r)] %[fx:round(255*g)] %[fx:round(255*b)]' info: || fail "convert failed"
}
# near R G B WANT_R WANT_G WANT_B
near() {
    local i d have=("$1" "$2" "$3") want=("$4" "$5" "$6")
    for i in 0 1 2; do
        d=$((have[i] - want[i]))
        ((d < 0)) && d=$((-d))
        ((d <= 12)) || return 1
    done
}

BOXES=0
answer_boxes() {
    local box
    for box in $(other_windows "$MAIN_TITLE" "$NOTARA_PID" "$MAIN_WIN"); do
        press_return "$box" || fail "could not press Return in box $box"
        BOXES=$((BOXES + 1))
    done
}

# wait_key_colour R G B WHAT: polls until the key shows that colour,
# answering boxes on the way unless NO_ANSWER is set.
wait_key_colour() {
    local rgb i
    for ((i = 0; i < 100; i++)); do
        [[ -z ${NO_ANSWER:-} ]] && answer_boxes
        read -r -a rgb <<<"$(key_rgb)"
        near "${rgb[@]}" "$1" "$2" "$3" && return 0
        kill -0 "$NOTARA_PID" 2>/dev/null || fail "Notara died while the key should show $4"
        sleep 0.2
    done
    fail "the key never showed $4 ($1 $2 $3); it shows ${rgb[*]} ($BOXES error boxes answered so far)"
}

# press_and_release WHAT: holds the mouse on the key, checks the pressed
# colour, releases, checks the rest colour.
press_and_release() {
    xdotool mousemove "$(client_x "$KEY_X")" "$(client_y "$KEY_Y")" mousedown 1 || fail "mousedown failed"
    NO_ANSWER=1 wait_key_colour "${PRESSED_RGB[@]}" "pressed $1"
    pass "the key is drawn pressed while the button is held ($1)"
    xdotool mouseup 1 mousemove 5 5 || fail "mouseup failed"
    wait_key_colour "${REST_RGB[@]}" "at rest $1"
    pass "the key is drawn at rest after the release ($1)"
}

read -r -a rgb <<<"$(key_rgb)"
near "${rgb[@]}" "${REST_RGB[@]}" || fail "the key's sample point shows ${rgb[*]}, not the rest skin"
press_and_release "with JACK up"
((BOXES == 0)) || fail "$BOXES error boxes with JACK up"

kill -KILL "$JACK_PID"
jack_killed
wait "$JACK_PID" 2>/dev/null
pass "jackd killed"

press_and_release "after the server died"
press_and_release "a second time"
answer_boxes
note "$BOXES error boxes answered after the server died"
kill -0 "$NOTARA_PID" 2>/dev/null || fail "Notara is gone"
find_windows "$MAIN_TITLE" "$NOTARA_PID" | grep -qx "$MAIN_WIN" || fail "the main window is gone"

close_with_sigterm "$exe"
echo "e2e_fault_jack_server_killed ($MODE): all checks passed"
