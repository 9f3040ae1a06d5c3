# What the fault tests share on top of lib.sh: starting Notara and finding its
# windows, the menu and the boxes, and JACK servers that die.
# shellcheck shell=bash
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

MAIN_TITLE='Notarav1.0 Beta'
BOX_TITLE='Notara'
SOURCE_DIR=${NOTARA_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
STOP_PICTURE="$SOURCE_DIR/resources/notes/STOP.jpg"
# The client area below the menu bar on a 1280×1024 screen.
CLIENT_HEIGHT=462

# Xvfb resets when its last client leaves, and a client that connects during
# the reset fails: between two starts of Notara there may be no client at all.
start_display() { start_xvfb 1280x1024 -noreset; }

# Without a JACK server of our own no client may reach anybody else's: the
# built-in synthesizer then plays into the file driver, which writes nowhere.
no_jack() {
    export NOTARA_MIDI_API=jack
    export NOTARA_AUDIO_DRIVER=file
    export JACK_DEFAULT_SERVER="notara-e2e-none-$$-$RANDOM"
    export JACK_NO_START_SERVER=1
    NO_JACK_SERVER=$JACK_DEFAULT_SERVER
}

# start_notara LOG EXE: spawns EXE and waits for its main window; sets
# NOTARA_PID, MAIN_WIN, WIN_X, WIN_Y (the window's corner) and MENU_BAR.
# Other sessions on this machine may start a Notara between our look at the
# lock and our start: ours then shows the "still running" box, is answered
# and tried again.
start_notara() {
    local log=$1 exe=$2 attempt i box
    for ((attempt = 1; attempt <= 20; attempt++)); do
        wait_instance_lock_free 120
        spawn "$log" "$exe"
        NOTARA_PID=$SPAWNED_PID
        MAIN_WIN="" box=""
        for ((i = 0; i < 600; i++)); do
            MAIN_WIN=$(find_windows "$MAIN_TITLE" "$NOTARA_PID" | head -n1)
            [[ -n $MAIN_WIN ]] && break
            box=$(find_windows "$BOX_TITLE" "$NOTARA_PID" | head -n1)
            [[ -n $box ]] && break
            kill -0 "$NOTARA_PID" 2>/dev/null || { cat "$log" >&2; fail "Notara exited before showing its window"; }
            sleep 0.1
        done
        [[ -n $MAIN_WIN ]] && break
        [[ -n $box ]] || { cat "$log" >&2; fail "no window titled '$MAIN_TITLE' within 60 s"; }
        note "another Notara took the instance lock first; trying again"
        press_return "$box"
        wait_exit "$NOTARA_PID" 30 || fail "our Notara did not end after its 'still running' box was answered"
    done
    [[ -n $MAIN_WIN ]] || skip "other Notara sessions on this machine took the instance lock first 20 times"
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$MAIN_WIN")" || fail "xdotool getwindowgeometry failed"
    WIN_X=$X
    WIN_Y=$Y
    MENU_BAR=$((HEIGHT - CLIENT_HEIGHT))
    ((MENU_BAR >= 10 && MENU_BAR <= 40)) || fail "main window ${WIDTH}x${HEIGHT}: no room for a menu bar"
}

# Screen coordinates of a point of the client area.
client_x() { echo $((WIN_X + $1)); }
client_y() { echo $((WIN_Y + MENU_BAR + $1)); }

# Waits until the window has painted its idle staff picture: then it has
# also handled its first events, and its MIDI devices are being opened.
wait_idle_picture() {
    local shot="$E2E_ROOT/idle.png" error=1 i
    [[ -f $STOP_PICTURE ]] || fail "reference picture $STOP_PICTURE is missing"
    for ((i = 0; i < 150; i++)); do
        screenshot "$shot"
        error=$(crop_compare "$shot" "$(client_x 296)" "$(client_y 9)" 250 250 "$STOP_PICTURE") || exit 1
        less_than "$error" 0.01 && return 0
        sleep 0.2
    done
    fail "the staff slot never showed STOP.jpg (RMSE $error)"
}

# other_windows TITLE PID [EXCLUDE_ID]: visible windows of PID titled TITLE,
# but not EXCLUDE_ID.
other_windows() {
    local id
    for id in $(find_windows "$1" "$2"); do
        [[ $id == "${3:-}" ]] || echo "$id"
    done
}

# press_return WINDOW: no window manager hands out the focus, so we do.
press_return() {
    xdotool windowfocus --sync "$1" 2>/dev/null && xdotool key --clearmodifiers Return
}

# The visible windows of Notara besides its main window: open menus, boxes.
popups() {
    xdotool search --all --onlyvisible --pid "$NOTARA_PID" --name '.*' 2>/dev/null | grep -vx "$MAIN_WIN"
    return 0
}

# choose_speed_2s: 速度设置 → 2秒. A click opens the first menu, the keyboard
# walks two menus to the right, and the mouse clicks the speed menu's first
# item: nine items of one height, no separators.
choose_speed_2s() {
    # shellcheck disable=SC2034 # getwindowgeometry sets them all
    local popup="" i X Y WIDTH HEIGHT SCREEN WINDOW first_x
    xdotool mousemove "$(client_x 12)" $((WIN_Y + MENU_BAR / 2)) click 1 || fail "could not click the menu bar"
    for ((i = 0; i < 100; i++)); do
        popup=$(popups | head -n1)
        [[ -n $popup ]] && break
        sleep 0.1
    done
    [[ -n $popup ]] || fail "clicking the menu bar opened no menu"
    eval "$(xdotool getwindowgeometry --shell "$popup")" || fail "xdotool getwindowgeometry failed"
    first_x=$X
    still_region "$E2E_ROOT/popup.ppm" "$X" "$Y" "$WIDTH" "$HEIGHT"
    xdotool key --delay 200 Right Right || fail "could not type in the menu"
    for ((i = 0; i < 100; i++)); do
        popup=$(popups | head -n1)
        if [[ -n $popup ]]; then
            eval "$(xdotool getwindowgeometry --shell "$popup")" || fail "xdotool getwindowgeometry failed"
            ((X > first_x + 40)) && break
        fi
        popup=""
        sleep 0.1
    done
    [[ -n $popup ]] || fail "the speed menu did not open two menus to the right"
    xdotool mousemove $((X + 25)) $((Y + HEIGHT / 18)) click 1 || fail "could not click 2秒"
    for ((i = 0; i < 100; i++)); do
        [[ -z $(popups) ]] && { xdotool mousemove 5 5; return 0; }
        sleep 0.1
    done
    fail "a menu is still open after clicking 2秒"
}

# A JACK server that was killed keeps its slot in JACK's registry of 8 until
# a server of the same name starts again; this one is then stopped like any.
jack_killed() { JACK_KILLED=1; }
reclaim_jack_slot() {
    [[ -n ${JACK_KILLED:-} ]] || return 0
    JACK_KILLED=
    local i
    spawn_jackd "$E2E_ROOT/jackd-reclaim.log"
    JACK_PID=$SPAWNED_PID
    for ((i = 0; i < 200; i++)); do
        jack_lsp >/dev/null 2>&1 && return 0
        kill -0 "$JACK_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "WARNING: the JACK slot of '$JACK_DEFAULT_SERVER' could not be reclaimed" >&2
    cat "$E2E_ROOT/jackd-reclaim.log" >&2
}

FAULT_MOUNTS=()

# Notara and the tools go first, then the killed server's slot is reclaimed,
# then lib.sh's cleanup stops the rest.
fault_exit() {
    local status=$? i
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        [[ ${E2E_PIDS[i]} == "${XVFB_PID:-}" || ${E2E_PIDS[i]} == "${JACK_PID:-}" ]] || e2e_stop_pid "${E2E_PIDS[i]}"
    done
    # Before lib.sh removes the test's folder, which holds the mount points.
    for ((i = ${#FAULT_MOUNTS[@]} - 1; i >= 0; i--)); do
        umount "${FAULT_MOUNTS[i]}" 2>/dev/null || umount -l "${FAULT_MOUNTS[i]}" 2>/dev/null
    done
    FAULT_MOUNTS=()
    reclaim_jack_slot
    # libjack leaves a semaphore behind even when no server answered.
    [[ -n ${NO_JACK_SERVER:-} ]] && rm -f /dev/shm/jack_sem.*_"$NO_JACK_SERVER"_*
    (exit "$status")
    cleanup
}
trap fault_exit EXIT

# close_with_sigterm EXE: SIGTERM closes Notara (started from EXE, with speed
# 2 chosen) like its close box: no error box on the way, exit status 0, and
# the settings file beside EXE holds the speed.
close_with_sigterm() {
    local exe=$1 i ini
    kill -TERM "$NOTARA_PID"
    for ((i = 0; i < 300; i++)); do
        kill -0 "$NOTARA_PID" 2>/dev/null || break
        [[ -z $(other_windows "$MAIN_TITLE" "$NOTARA_PID" "$MAIN_WIN") ]] || fail "an error box came up at close"
        sleep 0.1
    done
    wait_exit "$NOTARA_PID" 10 || fail "Notara still runs 40 s after SIGTERM"
    expect_clean_exit "$E2E_ROOT/notara.log" Notara
    ini="$(dirname "$exe")/Notara.ini"
    grep -q '^Speed=2' "$ini" 2>/dev/null || fail "the settings file $ini does not hold Speed=2: $(cat "$ini" 2>&1)"
    pass "SIGTERM: exit status 0, settings written with Speed=2"
}
