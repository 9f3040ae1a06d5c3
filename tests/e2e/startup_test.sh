#!/usr/bin/env bash
# Start-up end to end: the main window's title, place and idle picture, and a
# second copy that only shows its "still running" box and leaves the first alone.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

MAIN_TITLE='Notarav1.0 Beta'
BOX_TITLE='Notara'
# The client area below the menu bar is this high on a 1280×1024 screen.
CLIENT_HEIGHT=462
# Qt and ImageMagick decode the JPEG identically here (error 0); an outdated
# embedded picture with a few small glyphs missing already scores 0.013.
MAX_PICTURE_ERROR=0.01

need_tools Xvfb xdotool import compare jackd jack_lsp
SOURCE_DIR=${NOTARA_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
STOP_PICTURE="$SOURCE_DIR/resources/notes/STOP.jpg"
[[ -f $STOP_PICTURE ]] || fail "reference picture $STOP_PICTURE is missing"

start_xvfb 1280x1024
# The built-in synthesizer wants an audio output; without one Notara reports
# a MIDI failure before it shows its window.
start_jack
wait_instance_lock_free 60

first=$(notara_copy) || exit 1
spawn "$E2E_ROOT/first.log" "$first"
FIRST_PID=$SPAWNED_PID

if ! main=$(wait_window "$MAIN_TITLE" 30 "$FIRST_PID"); then
    cat "$E2E_ROOT/first.log" >&2
    [[ -n $(find_windows "$BOX_TITLE" "$FIRST_PID") ]] \
        && fail "the first copy showed the '$BOX_TITLE' box: something else took the instance lock"
    kill -0 "$FIRST_PID" 2>/dev/null || fail "the first copy exited before showing a window"
    fail "no window titled '$MAIN_TITLE' within 30 s"
fi
pass "window '$MAIN_TITLE' appeared (id $main)"

eval "$(xdotool getwindowgeometry --shell "$main")" || fail "xdotool getwindowgeometry failed"
[[ $WIDTH == 1152 && $X == 64 && $Y == 235 ]] \
    || fail "main window is ${WIDTH}x${HEIGHT}+${X}+${Y}, expected 1152 wide at 64,235"
pass "main window geometry ${WIDTH}x${HEIGHT}+${X}+${Y}"
MENU_BAR=$((HEIGHT - CLIENT_HEIGHT))
((MENU_BAR >= 10 && MENU_BAR <= 40)) \
    || fail "window height $HEIGHT leaves a ${MENU_BAR}-pixel menu bar over a ${CLIENT_HEIGHT}-pixel client area"
note "menu bar ${MENU_BAR} px"

# The window may be mapped before its first paint arrives: look until it
# matches, and report the last difference if it never does.
SHOT="$E2E_ROOT/startup.png"
SLOT_X=$((X + 296))
SLOT_Y=$((Y + MENU_BAR + 9))
for ((i = 0; i < 50; i++)); do
    screenshot "$SHOT"
    error=$(crop_compare "$SHOT" "$SLOT_X" "$SLOT_Y" 250 250 "$STOP_PICTURE") || exit 1
    less_than "$error" "$MAX_PICTURE_ERROR" && break
    sleep 0.2
done
if [[ -n ${NOTARA_E2E_ARTIFACTS:-} ]]; then
    mkdir -p "$NOTARA_E2E_ARTIFACTS" && cp "$SHOT" "$NOTARA_E2E_ARTIFACTS/startup.png" \
        && note "screenshot saved to $NOTARA_E2E_ARTIFACTS/startup.png"
fi
less_than "$error" "$MAX_PICTURE_ERROR" \
    || fail "picture slot at $SLOT_X,$SLOT_Y differs from STOP.jpg: RMSE $error (limit $MAX_PICTURE_ERROR)"
pass "picture slot shows STOP.jpg (RMSE $error)"

second=$(notara_copy) || exit 1
spawn "$E2E_ROOT/second.log" "$second"
SECOND_PID=$SPAWNED_PID
if ! box=$(wait_window "$BOX_TITLE" 30 "$SECOND_PID"); then
    cat "$E2E_ROOT/second.log" >&2
    kill -0 "$SECOND_PID" 2>/dev/null || fail "the second copy exited without showing the '$BOX_TITLE' box"
    fail "the second copy showed no window titled '$BOX_TITLE' within 30 s"
fi
pass "second copy shows the '$BOX_TITLE' box (id $box)"

mains=$(find_windows "$MAIN_TITLE" | wc -l)
((mains == 1)) || fail "$mains windows titled '$MAIN_TITLE' while the box is shown, expected 1"
[[ -z $(find_windows "$MAIN_TITLE" "$SECOND_PID") ]] || fail "the second copy opened a main window"
pass "no second '$MAIN_TITLE' window"

# No window manager gives the box the focus, so hand it over before typing.
if ! xdotool windowfocus --sync "$box" || ! xdotool key --clearmodifiers Return; then
    fail "could not press Return in the box"
fi
wait_exit "$SECOND_PID" 10 || fail "the second copy still runs 10 s after Return was pressed in its box"
expect_clean_exit "$E2E_ROOT/second.log" "the second copy"
pass "Return closed the box and the second copy exited with status 0"

kill -0 "$FIRST_PID" 2>/dev/null || fail "the first copy is gone after the second one exited"
[[ -n $(find_windows "$MAIN_TITLE" "$FIRST_PID") ]] || fail "the first copy's window is gone"
pass "the first copy still runs with its window"
echo "e2e_startup: all checks passed"
