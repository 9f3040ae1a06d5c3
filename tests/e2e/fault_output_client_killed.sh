#!/usr/bin/env bash
# The JACK client Notara plays into is killed in the middle of a practice run
# at 2 s a note: the run goes on turn after turn, any error box it shows is
# answered, and the window still obeys and closes cleanly.
#
# A whole run of notes that all time out takes 100 × 2.2 s and more; by
# default the test watches five turns after the kill and then stops the run
# with the start button. NOTARA_E2E_FULL_RUN=1 waits for the run to end by
# itself after its 100th note instead.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/fault_common.sh"

GS_CLIENT='Microsoft GS Wavetable Synth'
TURNS_AFTER_KILL=5
# A new note picture against the last one; JPEG noise between two captures of
# one picture is 0.
PICTURE_CHANGE=0.01

need_tools Xvfb xdotool import compare jackd jack_lsp jack_midi_dump stdbuf
start_display
start_jack
export NOTARA_MIDI_API=jack
export NOTARA_AUDIO_DRIVER=jack

spawn "$E2E_ROOT/dump.log" stdbuf -oL jack_midi_dump "$GS_CLIENT"
DUMP_PID=$SPAWNED_PID
for ((i = 0; i < 200; i++)); do
    jack_lsp 2>/dev/null | grep -qx "$GS_CLIENT:input" && break
    sleep 0.1
done
jack_lsp 2>/dev/null | grep -qx "$GS_CLIENT:input" || fail "jack_midi_dump's port '$GS_CLIENT:input' never appeared"

exe=$(notara_copy) || exit 1
start_notara "$E2E_ROOT/notara.log" "$exe"
wait_idle_picture

# Notara's output is wired to the dump once its devices are open.
connected=""
for ((i = 0; i < 300; i++)); do
    connected=$(jack_lsp -c 2>/dev/null | awk -v gs="   $GS_CLIENT:input" '
        /^[^ ]/ { port = $0 } $0 == gs && port ~ /^Notara/ { print port }')
    [[ -n $connected ]] && break
    sleep 0.1
done
[[ -n $connected ]] || { jack_lsp -c >&2; fail "Notara's output was never connected to '$GS_CLIENT:input'"; }
pass "Notara plays into '$GS_CLIENT' through '$connected'"

choose_speed_2s

# The start button and the wrong count at rest, the mouse out of the way.
xdotool mousemove 5 5
still_screenshot "$E2E_ROOT/rest.png" "$(client_x 601)" "$(client_y 265)" 100 35
convert "$E2E_ROOT/rest.png" -crop "100x35+$(client_x 601)+$(client_y 265)" +repage "$E2E_ROOT/start-skin.png" \
    || fail "convert failed"
convert "$E2E_ROOT/rest.png" -crop "113x65+$(client_x 972)+$(client_y 84)" +repage "$E2E_ROOT/wrong-zero.png" \
    || fail "convert failed"

xdotool mousemove "$(client_x 651)" "$(client_y 282)" click 1 mousemove 5 5 || fail "could not click the start button"
pass "start button clicked"

# Each note that times out presses its key: a note-on reaches the dump.
note_ons() { grep -c ' 90 [0-9a-f][0-9a-f] 7f' "$E2E_ROOT/dump.log"; }
for ((i = 0; i < 1200; i++)); do
    (($(note_ons) >= 3)) && break
    kill -0 "$NOTARA_PID" 2>/dev/null || fail "Notara died during the first notes"
    sleep 0.1
done
(($(note_ons) >= 3)) || { cat "$E2E_ROOT/dump.log" >&2; fail "fewer than 3 note-ons reached the dump in 120 s"; }
pass "$(note_ons) notes timed out and sounded on the dump"

kill -KILL "$DUMP_PID"
wait "$DUMP_PID" 2>/dev/null
pass "jack_midi_dump killed"

# From here on: count the staff picture's changes, answer the error boxes
# that come and check that the window never goes away.
shot="$E2E_ROOT/turn.png"
previous="$E2E_ROOT/staff-previous.png"
screenshot "$shot"
convert "$shot" -crop "250x250+$(client_x 296)+$(client_y 9)" +repage "$previous" || fail "convert failed"
changes=0
boxes=0
ended=""
deadline=$((SECONDS + 150))
[[ -n ${NOTARA_E2E_FULL_RUN:-} ]] && deadline=$((SECONDS + 600))
while ((SECONDS < deadline)); do
    kill -0 "$NOTARA_PID" 2>/dev/null || { cat "$E2E_ROOT/notara.log" >&2; fail "Notara died after the client was killed"; }
    for box in $(other_windows "$MAIN_TITLE" "$NOTARA_PID" "$MAIN_WIN"); do
        press_return "$box" || fail "could not press Return in error box $box"
        boxes=$((boxes + 1))
    done
    screenshot "$shot"
    error=$(crop_compare "$shot" "$(client_x 296)" "$(client_y 9)" 250 250 "$previous") || exit 1
    if ! less_than "$error" "$PICTURE_CHANGE"; then
        changes=$((changes + 1))
        convert "$shot" -crop "250x250+$(client_x 296)+$(client_y 9)" +repage "$previous" || fail "convert failed"
    fi
    if [[ -n ${NOTARA_E2E_FULL_RUN:-} ]]; then
        skin=$(crop_compare "$shot" "$(client_x 601)" "$(client_y 265)" 100 35 "$E2E_ROOT/start-skin.png") || exit 1
        # The stop skin shows for the whole run; the start skin is back at its end.
        if ((changes > TURNS_AFTER_KILL)) && less_than "$skin" 0.01; then
            ended=1
            break
        fi
    elif ((changes >= TURNS_AFTER_KILL)); then
        break
    fi
    sleep 0.3
done
note "$boxes error boxes answered after the kill"
if [[ -n ${NOTARA_E2E_FULL_RUN:-} ]]; then
    [[ -n $ended ]] || fail "the run did not end by itself within 600 s of the kill ($changes staff changes seen)"
    pass "the run reached its end: the start skin is back after $changes staff changes"
else
    ((changes >= TURNS_AFTER_KILL)) \
        || fail "only $changes staff picture changes in 150 s after the client was killed"
    pass "$changes further turns after the client was killed"
fi

screenshot "$shot"
error=$(crop_compare "$shot" "$(client_x 972)" "$(client_y 84)" 113 65 "$E2E_ROOT/wrong-zero.png") || exit 1
less_than "$error" 0.01 && fail "wrongCount still shows 0 after the time-outs"
pass "wrongCount shows a count (RMSE $error against 0)"

if [[ -z ${NOTARA_E2E_FULL_RUN:-} ]]; then
    # The window still obeys: the start button stops the run.
    xdotool mousemove "$(client_x 651)" "$(client_y 282)" click 1 mousemove 5 5 || fail "could not click the start button"
    for ((i = 0; i < 150; i++)); do
        for box in $(other_windows "$MAIN_TITLE" "$NOTARA_PID" "$MAIN_WIN"); do
            press_return "$box"
            boxes=$((boxes + 1))
        done
        screenshot "$shot"
        skin=$(crop_compare "$shot" "$(client_x 601)" "$(client_y 265)" 100 35 "$E2E_ROOT/start-skin.png") || exit 1
        staff=$(crop_compare "$shot" "$(client_x 296)" "$(client_y 9)" 250 250 "$STOP_PICTURE") || exit 1
        less_than "$skin" 0.01 && less_than "$staff" 0.01 && break
        sleep 0.2
    done
    less_than "$skin" 0.01 || fail "the start button never showed its start skin again (RMSE $skin)"
    less_than "$staff" 0.01 || fail "the staff slot never showed STOP.jpg again (RMSE $staff)"
    pass "the start button stopped the run: start skin and STOP.jpg are back"
fi

close_with_sigterm "$exe"
echo "e2e_fault_output_client_killed: all checks passed"
