# Helpers for the tests that play Notara's keys: a MIDI keyboard stand-in,
# a monitor of every byte Notara sends, and the on-screen keys' places and
# colours. Source lib.sh first.
# shellcheck shell=bash
# shellcheck disable=SC2034 # the tests that source this read these globals

# The output Notara prefers over its own synthesizer.
GS_CLIENT='Microsoft GS Wavetable Synth'
# The client area below the menu bar is this high on a 1280×1024 screen
# while the key-name strip is hidden.
CLIENT_HEIGHT=462
KEY_TOP=330
WHITE_KEY_WIDTH=32
WHITE_KEY_HEIGHT=132
BLACK_KEY_WIDTH=26
BLACK_KEY_HEIGHT=79

need_midi_send() {
    [[ -n ${NOTARA_MIDI_SEND:-} && -x $NOTARA_MIDI_SEND ]] \
        || fail "NOTARA_MIDI_SEND is not set to the midi_send tool (${NOTARA_MIDI_SEND:-unset})"
}

# spawn_io IN LOG CMD ARGS...: like spawn, with stdin from IN (a fifo may
# block until its writer comes; the open happens in the child).
spawn_io() {
    local in=$1 log=$2
    shift 2
    "$@" >"$log" 2>&1 <"$in" &
    SPAWNED_PID=$!
    E2E_PIDS+=("$SPAWNED_PID")
}

# port_connected A B: the JACK ports A and B are connected.
port_connected() {
    jack_lsp -c "$1" 2>/dev/null | grep -qxF "   $2"
}

# wait_connected A B [TIMEOUT_S]
wait_connected() {
    local deadline=$((SECONDS + ${3:-30}))
    until port_connected "$1" "$2"; do
        ((SECONDS >= deadline)) && return 1
        sleep 0.1
    done
}

# start_dump FILE: jack_midi_dump as the "Microsoft GS" synthesizer; every
# line it prints lands in FILE prefixed by the wall-clock time it arrived
# ($EPOCHREALTIME's scale), so the shell can time Notara's answers.
start_dump() {
    need_tools jack_midi_dump stdbuf
    need_midi_send
    local file=$1 fifo
    fifo="$E2E_ROOT/dump.$RANDOM.fifo"
    mkfifo "$fifo" || fail "mkfifo $fifo"
    : >"$file"
    spawn_io "$fifo" "$file" "$NOTARA_MIDI_SEND" --stamp
    # Line-buffered: a pipe would otherwise hold the dump's lines back.
    stdbuf -oL jack_midi_dump "$GS_CLIENT" >"$fifo" 2>"$file.err" </dev/null &
    E2E_PIDS+=("$!")
    DUMP_PID=$!
    wait_port "$GS_CLIENT:input" 20 || { cat "$file.err" >&2; fail "jack_midi_dump's port did not appear"; }
    note "monitor '$GS_CLIENT:input' (pid $DUMP_PID) writes $file"
}

# dump_messages FILE [FROM_LINE]: the messages in a stamped dump, one a line:
# "STAMP HH HH HH" (upper-case hex), from line FROM_LINE (1) on.
dump_messages() {
    tail -n +"${2:-1}" "$1" | awk '{
        out = ""
        for (i = 3; i <= NF && $i ~ /^[0-9a-f][0-9a-f]$/; i++)
            out = out " " toupper($i)
        if (out != "") print $1 out
    }'
}

# dump_bytes FILE [FROM_LINE]: the messages only, without their times.
dump_bytes() { dump_messages "$@" | cut -d' ' -f2-; }

dump_lines() { wc -l <"$1"; }

# wait_dump FILE MESSAGE COUNT [TIMEOUT_S] [FROM_LINE]: until MESSAGE ("90 24 7F")
# has arrived COUNT times (from FROM_LINE on).
wait_dump() {
    local file=$1 message=$2 count=$3 timeout=${4:-20} from=${5:-1} deadline
    deadline=$((SECONDS + timeout))
    until (($(dump_bytes "$file" "$from" | grep -cxF "$message") >= count)); do
        ((SECONDS >= deadline)) && return 1
        sleep 0.05
    done
}

# A midi_send stand-in for a MIDI keyboard, driven through a fifo.
# start_keys CLIENT: registers CLIENT:out; commands go through keys_cmd.
start_keys() {
    need_midi_send
    local client=$1
    KEYS_IN="$E2E_ROOT/keys.$RANDOM.fifo"
    KEYS_OUT="$E2E_ROOT/keys.$RANDOM.out"
    mkfifo "$KEYS_IN" || fail "mkfifo $KEYS_IN"
    : >"$KEYS_OUT"
    spawn_io "$KEYS_IN" "$KEYS_OUT" "$NOTARA_MIDI_SEND" --client "$client" --port out
    KEYS_PID=$SPAWNED_PID
    # Held open for the test's life: the tool ends at end of input.
    exec {KEYS_FD}>"$KEYS_IN"
    KEYS_REPLIES=0
    wait_port "$client:out" 20 || { cat "$KEYS_OUT" >&2; fail "midi_send's port '$client:out' did not appear"; }
    local deadline=$((SECONDS + 20))
    until grep -q '^ready' "$KEYS_OUT"; do
        ((SECONDS < deadline)) || { cat "$KEYS_OUT" >&2; fail "midi_send did not say it was ready within 20 s"; }
        sleep 0.05
    done
    note "MIDI keyboard stand-in '$client:out' (pid $KEYS_PID)"
}

# keys_cmd COMMAND [TIMEOUT_S]: sends one command and waits for its answer,
# left in KEYS_REPLY; fails unless it starts with "ok".
keys_cmd() {
    local command=$1 timeout=${2:-30} deadline
    kill -0 "$KEYS_PID" 2>/dev/null || { cat "$KEYS_OUT" >&2; fail "midi_send is gone"; }
    printf '%s\n' "$command" >&"$KEYS_FD" || fail "could not write to midi_send"
    KEYS_REPLIES=$((KEYS_REPLIES + 1))
    deadline=$((SECONDS + timeout))
    until (($(grep -cE '^(ok|error|timeout)' "$KEYS_OUT") >= KEYS_REPLIES)); do
        ((SECONDS >= deadline)) && { cat "$KEYS_OUT" >&2; fail "midi_send did not answer '$command' within $timeout s"; }
        kill -0 "$KEYS_PID" 2>/dev/null || { cat "$KEYS_OUT" >&2; fail "midi_send died on '$command'"; }
        sleep 0.02
    done
    KEYS_REPLY=$(grep -E '^(ok|error|timeout)' "$KEYS_OUT" | sed -n "${KEYS_REPLIES}p")
    [[ $KEYS_REPLY == ok* ]] || fail "midi_send answered '$KEYS_REPLY' to '$command'"
}

# client_origin WINDOW: sets CLIENT_X and CLIENT_Y, the screen position of
# the client area's top left corner (under the menu bar).
client_origin() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")" || fail "xdotool getwindowgeometry $1 failed"
    CLIENT_X=$X
    CLIENT_Y=$((Y + HEIGHT - CLIENT_HEIGHT))
    MENU_BAR=$((HEIGHT - CLIENT_HEIGHT))
}

# key_left NOTE: the key's left edge in client coordinates: white keys side
# by side, a black key centred on the boundary after its white neighbour.
key_left() {
    local note=$1 octave pitch_class boundary
    local -a white_index=(0 1 1 2 2 3 4 4 5 5 6 6)
    octave=$(((note - 36) / 12))
    pitch_class=$((note % 12))
    boundary=$(((7 * octave + white_index[pitch_class]) * WHITE_KEY_WIDTH))
    if is_black "$note"; then
        echo $((boundary - BLACK_KEY_WIDTH / 2))
    else
        echo "$boundary"
    fi
}

is_black() {
    case $(($1 % 12)) in 1 | 3 | 6 | 8 | 10) return 0 ;; *) return 1 ;; esac
}

# key_probe NOTE: "X Y W H" on the screen, a patch of the key that no
# neighbour covers: a white key's lower part, a black key's middle.
key_probe() {
    local note=$1 left
    left=$(key_left "$note")
    if is_black "$note"; then
        echo "$((CLIENT_X + left + 6)) $((CLIENT_Y + KEY_TOP + 30)) $((BLACK_KEY_WIDTH - 12)) 30"
    else
        echo "$((CLIENT_X + left + 6)) $((CLIENT_Y + KEY_TOP + BLACK_KEY_HEIGHT + 15)) $((WHITE_KEY_WIDTH - 12)) 30"
    fi
}

# key_click_point NOTE: "X Y" on the screen, inside the key's probe patch.
key_click_point() {
    local x y w h
    read -r x y w h <<<"$(key_probe "$1")"
    echo "$((x + w / 2)) $((y + h / 2))"
}

# region_colour SHOT X Y W H: the region's mean colour "R G B", 0..255.
region_colour() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -resize '1x1!' \
        -format '%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]' info: \
        || fail "could not read the colour of ${4}x${5}+${2}+${3} in $1"
}

# colour_class R G B: pressed (the blue key skin), white, black or other.
colour_class() {
    local r=$1 g=$2 b=$3
    if ((b - r >= 60 && b >= 100)); then
        echo pressed
    elif ((r >= 220 && g >= 220 && b >= 220)); then
        echo white
    elif ((r <= 40 && g <= 40 && b <= 40)); then
        echo black
    else
        echo other
    fi
}

# key_state SHOT NOTE: sets KEY_STATE to how the key looks in SHOT
# (colour_class) and KEY_COLOUR to its colour.
key_state() {
    local x y w h
    read -r x y w h <<<"$(key_probe "$2")"
    KEY_COLOUR=$(region_colour "$1" "$x" "$y" "$w" "$h") || exit 1
    # shellcheck disable=SC2086 # three numbers
    KEY_STATE=$(colour_class $KEY_COLOUR)
}

# wait_key_state NOTE STATE SHOT [TIMEOUT_S]: screenshots into SHOT until the
# key looks as STATE says; the last look is in KEY_STATE and KEY_COLOUR.
wait_key_state() {
    local note=$1 want=$2 shot=$3 timeout=${4:-20} deadline
    deadline=$((SECONDS + timeout))
    while :; do
        screenshot "$shot"
        key_state "$shot" "$note"
        [[ $KEY_STATE == "$want" ]] && return 0
        ((SECONDS >= deadline)) && return 1
        sleep 0.2
    done
}

# start_notara BIN LOG [TITLE]: starts BIN and waits for its main window, left
# in NOTARA_WINDOW, the pid in NOTARA_PID. Another Notara on the machine
# (another developer's test) may take the instance lock between our look and
# our start: our copy then only shows its "still running" box; close it and
# try again once the lock is free.
start_notara() {
    local bin=$1 log=$2 title=${3:-Notarav1.0 Beta} attempt box deadline
    for ((attempt = 1; attempt <= 5; attempt++)); do
        wait_instance_lock_free 90
        spawn "$log" "$bin"
        NOTARA_PID=$SPAWNED_PID
        deadline=$((SECONDS + 40))
        while ((SECONDS < deadline)); do
            NOTARA_WINDOW=$(find_windows "$title" "$NOTARA_PID" | head -n1)
            [[ -n $NOTARA_WINDOW ]] && return 0
            box=$(find_windows Notara "$NOTARA_PID" | head -n1)
            [[ -n $box ]] && break
            kill -0 "$NOTARA_PID" 2>/dev/null || { cat "$log" >&2; fail "Notara exited before showing a window"; }
            sleep 0.1
        done
        [[ -n $box ]] || { cat "$log" >&2; fail "no window titled '$title' within 40 s"; }
        note "another Notara took the instance lock first (attempt $attempt); closing our box"
        xdotool windowfocus --sync "$box" 2>/dev/null && xdotool key --clearmodifiers Return
        wait_exit "$NOTARA_PID" 10 || e2e_stop_pid "$NOTARA_PID"
        box=""
    done
    fail "another Notara kept taking the instance lock"
}

# The menu bar's titles, by their centre's distance from the window's left
# edge (measured on screenshots: the fonts are fixed on the test machines).
MENU_FILE_X=21
MENU_CHAPTER_X=67
MENU_SPEED_X=126
# Every menu item is this high; a separator this high.
MENU_ITEM_HEIGHT=25
MENU_SEPARATOR_HEIGHT=2

# open_menu TITLE_X ITEMS SEPARATORS: clicks the menu title and waits for its
# popup, left in POPUP_ID, POPUP_X, POPUP_Y, POPUP_W, POPUP_H. The popup's
# height must match ITEMS items and SEPARATORS separators, or the measured
# rows would be clicked blindly.
open_menu() {
    local title_x=$1 items=$2 separators=$3 X Y WIDTH HEIGHT SCREEN WINDOW deadline id
    eval "$(xdotool getwindowgeometry --shell "$NOTARA_WINDOW")" || fail "no geometry for the main window"
    xdotool mousemove --sync $((X + title_x)) $((Y + MENU_BAR / 2)) click 1 || fail "xdotool click failed"
    deadline=$((SECONDS + 20))
    POPUP_ID=""
    while [[ -z $POPUP_ID ]]; do
        for id in $(xdotool search --all --onlyvisible --pid "$NOTARA_PID" --name '.*' 2>/dev/null); do
            [[ $id != "$NOTARA_WINDOW" ]] && POPUP_ID=$id
        done
        [[ -n $POPUP_ID ]] && break
        ((SECONDS >= deadline)) && fail "no menu popped up after a click on the menu bar at x $((X + title_x))"
        sleep 0.1
    done
    eval "$(xdotool getwindowgeometry --shell "$POPUP_ID")" || fail "no geometry for the popup"
    POPUP_X=$X POPUP_Y=$Y POPUP_W=$WIDTH POPUP_H=$HEIGHT
    ((POPUP_H == items * MENU_ITEM_HEIGHT + separators * MENU_SEPARATOR_HEIGHT)) \
        || fail "the popup is ${POPUP_W}x${POPUP_H}+${POPUP_X}+${POPUP_Y}; $items items and $separators separators should make it $((items * MENU_ITEM_HEIGHT + separators * MENU_SEPARATOR_HEIGHT)) high"
    still_region "$E2E_ROOT/popup.ppm" "$POPUP_X" "$POPUP_Y" "$POPUP_W" "$POPUP_H"
}

# menu_row_y ROW SEPARATORS_ABOVE: the screen y of item ROW's centre (0 first).
menu_row_y() {
    echo $((POPUP_Y + MENU_ITEM_HEIGHT / 2 + $1 * MENU_ITEM_HEIGHT + $2 * MENU_SEPARATOR_HEIGHT))
}

# wait_popup_closed WHAT: until the popup is gone.
wait_popup_closed() {
    local deadline=$((SECONDS + 20))
    while xdotool search --all --onlyvisible --pid "$NOTARA_PID" --name '.*' 2>/dev/null | grep -qxF "$POPUP_ID"; do
        ((SECONDS >= deadline)) && fail "the menu stayed open after $1"
        sleep 0.05
    done
}

# click_menu_row ROW SEPARATORS_ABOVE: clicks the item and waits for the popup
# to close.
click_menu_row() {
    local y
    y=$(menu_row_y "$1" "$2")
    xdotool mousemove --sync $((POPUP_X + POPUP_W / 2)) "$y" click 1 || fail "xdotool click failed"
    wait_popup_closed "a click on its row $1"
}

close_menu() {
    xdotool key Escape
    wait_popup_closed Escape
}

# The column left of the captions where a checked item's mark stands.
MARK_LEFT=3
MARK_WIDTH=22
MARK_HEIGHT=14

# mark_crop ROW SEPARATORS_ABOVE: "X Y W H" of the row's mark column.
mark_crop() {
    local y
    y=$(menu_row_y "$1" "$2")
    echo "$((POPUP_X + MARK_LEFT)) $((y - MARK_HEIGHT / 2)) $MARK_WIDTH $MARK_HEIGHT"
}

# grey_level SHOT X Y W H: the region's mean brightness, 0..255.
grey_level() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -colorspace gray -resize '1x1!' \
        -format '%[fx:int(255*r+0.5)]' info: || fail "could not read ${4}x${5}+${2}+${3} in $1"
}

# checked_row SHOT SEPS...: sets CHECKED_ROW to the row whose mark column
# stands out as darker than all others (by 10 grey levels at least), given
# each row's separators above it; -1 when none or more than one does. Every
# row's level is in ROW_LEVELS.
checked_row() {
    local shot=$1 row=0 seps level darkest=-1 darkest_level=999 second_level=999
    shift
    ROW_LEVELS=""
    for seps in "$@"; do
        # shellcheck disable=SC2046 # four numbers
        level=$(grey_level "$shot" $(mark_crop "$row" "$seps")) || exit 1
        ROW_LEVELS+="$level "
        if ((level < darkest_level)); then
            second_level=$darkest_level
            darkest_level=$level
            darkest=$row
        elif ((level < second_level)); then
            second_level=$level
        fi
        row=$((row + 1))
    done
    CHECKED_ROW=-1
    ((second_level - darkest_level >= 10)) && CHECKED_ROW=$darkest
    return 0
}

# save_mark_crop SHOT ROW SEPARATORS_ABOVE FILE: keeps the row's mark column.
save_mark_crop() {
    local x y w h
    read -r x y w h <<<"$(mark_crop "$2" "$3")"
    convert "$1" -crop "${w}x${h}+${x}+${y}" +repage "$4" || fail "could not crop $1"
}

# mark_differs SHOT ROW SEPARATORS_ABOVE REFERENCE: the RMSE between the row's
# mark column and REFERENCE.
mark_differs() {
    local x y w h
    read -r x y w h <<<"$(mark_crop "$2" "$3")"
    crop_compare "$1" "$x" "$y" "$w" "$h" "$4"
}

# focus_notara: gives the main window the keyboard, as a click on its
# background would; there is no window manager to do it.
focus_notara() {
    xdotool mousemove --sync $((CLIENT_X + 120)) $((CLIENT_Y + 200)) click 1 || fail "xdotool click failed"
    xdotool windowfocus --sync "$NOTARA_WINDOW" || fail "could not focus the main window"
}

# wait_output_connected [TIMEOUT_S]: until Notara's MIDI output feeds the monitor.
wait_output_connected() {
    local deadline=$((SECONDS + ${1:-30}))
    until jack_lsp -c "$GS_CLIENT:input" 2>/dev/null | grep -qE '^   Notara[^:]*:MIDI out$'; do
        ((SECONDS >= deadline)) && { jack_lsp -c >&2; return 1; }
        sleep 0.1
    done
}

# xrun_count: the xruns our JACK server has logged so far. A cycle that
# overruns may lose the MIDI events in it: a message missing after an xrun is
# the loaded machine's loss, not Notara's.
xrun_count() { grep -c 'XRun' "$E2E_ROOT/jackd.log"; }

# is_subsequence GOT WANT: the lines of GOT stand in WANT in the same order
# (some of WANT's may be missing).
is_subsequence() {
    [[ -z $1 ]] && return 0
    awk 'NR == FNR { g[++n] = $0; next } i < n && $0 == g[i + 1] { i++ } END { exit !(i == n) }' \
        <(printf '%s\n' "$1") <(printf '%s\n' "$2")
}

# settle_output FROM_LINE COUNT: waits until COUNT messages have come from
# FROM_LINE on (at most 20 s), then until the output has been quiet for a
# second.
settle_output() {
    local from=$1 count=$2 lines=-1 deadline=$((SECONDS + 20))
    while (($(dump_bytes "$DUMP" "$from" | wc -l) < count && SECONDS < deadline)); do
        sleep 0.05
    done
    while ((lines != $(dump_lines "$DUMP"))); do
        lines=$(dump_lines "$DUMP")
        sleep 1
    done
}

# play_expect WHAT CMD ARGS...: runs the command and compares what the
# output ($DUMP) receives with the messages in EXPECT, one a word; the
# messages in PLAY_GOT. Returns 1 on a difference. A shortfall in a cycle the
# server reports as overrun is tried again, twice at most.
play_expect() {
    local what=$1 attempt from xruns want
    shift
    want=$(printf '%s\n' "${EXPECT[@]}")
    for attempt in 1 2 3; do
        from=$(($(dump_lines "$DUMP") + 1))
        xruns=$(xrun_count)
        "$@" || fail "$what: '$*' failed"
        settle_output "$from" "${#EXPECT[@]}"
        PLAY_GOT=$(dump_bytes "$DUMP" "$from")
        [[ $PLAY_GOT == "$want" ]] && return 0
        if ((attempt < 3 && $(xrun_count) > xruns)) && is_subsequence "$PLAY_GOT" "$want"; then
            note "$what: the output got only '$(paste -sd'|' <<<"$PLAY_GOT")' while JACK overran; again"
            continue
        fi
        return 1
    done
}
