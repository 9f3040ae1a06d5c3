#!/usr/bin/env bash
# The command line on the real program: Qt's own options, unknown words and
# file names start the window (and Qt obeys its options); only --help, -h,
# --version and -v print on the terminal and end the program with status 0,
# with no display to connect to.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The client area below the menu bar is this high on a 1280×1024 screen.
CLIENT_HEIGHT=462

need_tools Xvfb xdotool import convert
# No sound is listened to: the built-in synthesizer plays into the file
# driver, and MIDI looks for a JACK server that is never there.
export NOTARA_MIDI_API=jack
export NOTARA_AUDIO_DRIVER=file
export JACK_DEFAULT_SERVER="notara-e2e-none-$$-$RANDOM"
export JACK_NO_START_SERVER=1

start_xvfb 1280x1024
# A menu bar this red is Qt's doing only if the style sheet reached it.
STYLE_SHEET="$E2E_ROOT/red-menus.qss"
echo 'QMenuBar { background: rgb(255, 0, 0); }' >"$STYLE_SHEET"

# Each row: what the command line should do ("window" starts the main window,
# "usage" and "version" print and end), what to look at in the window to see
# that Qt obeyed ("red" for the style sheet, "mirrored" for the right-to-left
# layout, "-" nothing), then the arguments, split at spaces.
ROWS=(
    "window -"
    "window red -stylesheet $STYLE_SHEET"
    "window mirrored -reverse"
    "window - -platformtheme gtk3"
    "window - -style fusion"
    "window - --style=fusion"
    "window - -style -v"
    "window - -qwindowgeometry 640x480+10+10"
    "window - -session 1a2b3c"
    "window - -word"
    "window - --word"
    "window - notes.txt"
    "usage - --help"
    "usage - -h"
    "usage - -word -h"
    "version - --version"
    "version - -v"
    "version - -reverse -v"
)

# take_menu_bar: the main window's menu bar, once it is painted and keeps
# still, in $MENU_BAR_SHOT; its size in MENU_BAR_WIDTH and MENU_BAR_HEIGHT.
MENU_BAR_SHOT="$E2E_ROOT/menu-bar.ppm"
take_menu_bar() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$NOTARA_MAIN")" || fail "xdotool getwindowgeometry failed"
    MENU_BAR_WIDTH=$WIDTH
    MENU_BAR_HEIGHT=$((HEIGHT - CLIENT_HEIGHT))
    ((MENU_BAR_HEIGHT >= 10 && MENU_BAR_HEIGHT <= 40)) || fail "main window ${WIDTH}x${HEIGHT}: no room for a menu bar"
    still_region "$MENU_BAR_SHOT" "$X" "$Y" "$WIDTH" "$MENU_BAR_HEIGHT"
}

# look ROW LOOK: checks that Qt obeyed the row's option in the window.
look() {
    local row=$1 count left rest
    case $2 in
        -) return 0 ;;
        red)
            take_menu_bar
            read -r count rest <<<"$(ink_box "$MENU_BAR_SHOT" 0 0 "$MENU_BAR_WIDTH" "$MENU_BAR_HEIGHT" red)"
            ((count * 2 > MENU_BAR_WIDTH * MENU_BAR_HEIGHT)) \
                || fail "$row: only $count of the menu bar's $((MENU_BAR_WIDTH * MENU_BAR_HEIGHT)) pixels are red"
            pass "$row: the style sheet made the menu bar red"
            ;;
        mirrored)
            # The menu titles are the menu bar's dark ink; left to right they
            # start at the window's left edge.
            take_menu_bar
            read -r count left rest <<<"$(ink_box "$MENU_BAR_SHOT" 0 0 "$MENU_BAR_WIDTH" "$MENU_BAR_HEIGHT" dark)"
            ((count > 0 && left > MENU_BAR_WIDTH / 2)) \
                || fail "$row: the menu titles start at x $left of $MENU_BAR_WIDTH, not on the right half"
            pass "$row: the menu titles stand on the right (from x $left of $MENU_BAR_WIDTH)"
            ;;
        *) fail "unknown look '$2'" ;;
    esac
}

# expect_window ROW LOOK ARGS...: the main window appears, looks as it
# should, and closes on SIGTERM like its close box, with status 0. A run
# whose leak check crashed in the sanitizer itself is run once more.
expect_window() {
    local row=$1 look_for=$2 name=window-$3
    shift 3
    if ! window_run "$row" "$look_for" "$name" "$@"; then
        note "$row: the leak checker crashed at exit (not a finding); once more"
        window_run "$row" "$look_for" "$name-again" "$@" || fail "$row: the leak checker crashed at exit twice"
    fi
}

# window_run ROW LOOK NAME ARGS...: one run of expect_window; returns 1 only
# when the sanitizer's own leak check crashed.
window_run() {
    local row=$1 look_for=$2 name=$3
    shift 3
    notara_start_main "$name" "$@"
    pass "$row: the main window appeared (id $NOTARA_MAIN)"
    look "$row" "$look_for"
    if [[ -n ${NOTARA_E2E_ARTIFACTS:-} ]]; then
        # shellcheck disable=SC2034 # all that xdotool sets, not all used
        local X Y WIDTH HEIGHT SCREEN WINDOW
        eval "$(xdotool getwindowgeometry --shell "$NOTARA_MAIN")" || fail "xdotool getwindowgeometry failed"
        still_screenshot "$E2E_ROOT/$name.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
        keep_artifact "$E2E_ROOT/$name.png" "command_line-$name.png"
    fi
    kill -TERM "$NOTARA_PID"
    wait_exit "$NOTARA_PID" 30 || fail "$row: Notara still runs 30 s after SIGTERM"
    ((EXIT_STATUS == 0)) && return 0
    cat "$E2E_ROOT/$name.log" >&2
    sanitizer_tool_crashed "$E2E_ROOT/$name.log" && return 1
    fail "$row: Notara exited with status $EXIT_STATUS"
}

# expect_text ROW KIND ARGS...: without a display (a window could not even be
# tried), the program prints the usage or the version and ends with status 0.
expect_text() {
    local row=$1 kind=$2 out="$E2E_ROOT/text-$3.out" err="$E2E_ROOT/text-$3.err" pid
    shift 3
    env -u DISPLAY "$BIN" "$@" >"$out" 2>"$err" </dev/null &
    pid=$!
    E2E_PIDS+=("$pid")
    wait_exit "$pid" 30 || fail "$row: still runs after 30 s"
    if ((EXIT_STATUS != 0)); then
        cat "$out" "$err" >&2
        fail "$row: exit status $EXIT_STATUS, expected 0"
    fi
    case $kind in
        version)
            [[ $(<"$out") =~ ^Notara\ [0-9]+(\.[0-9]+)+$ ]] \
                || fail "$row: printed '$(<"$out")', not 'Notara' and a version alone"
            ;;
        usage)
            if ! head -n1 "$out" | grep -q '^Usage: ' || ! grep -q -- '-v, --version' "$out"; then
                fail "$row: printed no usage: '$(cat "$out")'"
            fi
            ;;
    esac
    pass "$row: printed the $kind and exited with status 0"
}

BIN=$(notara_copy) || exit 1
for ((i = 0; i < ${#ROWS[@]}; i++)); do
    read -r kind look_for arguments <<<"${ROWS[i]}"
    read -ra arguments <<<"$arguments"
    row="Notara ${arguments[*]:-(no arguments)}"
    note "$row"
    case $kind in
        window) expect_window "$row" "$look_for" "$i" "${arguments[@]}" ;;
        usage | version) expect_text "$row" "$kind" "$i" "${arguments[@]}" ;;
        *) fail "unknown expectation '$kind'" ;;
    esac
done
echo "e2e_command_line: all checks passed"
