#!/usr/bin/env bash
# Reading lines end to end: the real program on a private Xvfb and JACK
# server, played from a JACK MIDI keyboard and read the way a screen reader
# reads it, over AT-SPI on a private session bus.
#
# In G major, 8 notes, read-ahead 2, the line's names are read from the
# accessibility tree and played: the first note right, a wrong key, the
# second right, the rest right. After each key the tree must say what became
# of each note, which are hidden and where the cursor is, and the screen must
# paint each head in the colour that says (sampled inside the head's box the
# tree gives). A new line follows the last note with a result; the history
# keeps every key with its place in the line. Then a wrong key with read-ahead
# off, and, for the eye, lines in G and E♭ major at
# scale 1 and 2, each checked the same way; their screenshots are kept in
# $NOTARA_E2E_ARTIFACTS, else $NOTARA_LINES_SHOTS.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib_midi.sh"

# The system's Python, where python3-pyatspi installs; a Python of the user's
# own on PATH has no pyatspi.
ATSPI_PYTHON=/usr/bin/python3
ATSPI_LAUNCHER=/usr/libexec/at-spi-bus-launcher
READER="$(dirname "${BASH_SOURCE[0]}")/tools/read_line.py"

need_tools Xvfb xdotool import convert jackd jack_lsp sqlite3 dbus-daemon dbus-send
[[ -x $ATSPI_LAUNCHER ]] || skip "$ATSPI_LAUNCHER is missing (package at-spi2-core)"
"$ATSPI_PYTHON" -c 'import pyatspi' 2>/dev/null \
    || skip "$ATSPI_PYTHON cannot import pyatspi (packages python3-pyatspi gir1.2-atspi-2.0)"
need_midi_send

export NOTARA_MIDI_API=jack NOTARA_AUDIO_DRIVER=file
# Qt speaks AT-SPI only when asked or when a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export HOME="$E2E_ROOT/home" XDG_CONFIG_HOME="$E2E_ROOT/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

KEYS_CLIENT='USB Keys'
LENGTH=8
G_MAJOR=1
E_FLAT_MAJOR=-3
# The start button's client rectangle in logical pixels.
START_BUTTON=(601 265 100 35)
# Head colours: right the first time, a wrong key waiting, right after one.
GREEN=($((0x1b)) $((0x8f)) $((0x3f)))
RED=($((0xd0)) $((0x24)) $((0x24)))
AMBER=($((0xd9)) $((0x7a)) $((0x00)))
# A head is painted in a colour when this share of its box is that colour
# within COLOUR_SLACK per channel, and black when this share is dark; a
# hidden note's box holds at most a staff line and the cursor's band.
# Measured at scale 1 and 2: a head fills 50 to 73 % of its box; a hidden
# note's box is at most 20 % dark.
HEAD_SHARE=35
COLOUR_SLACK=40
SHOTS=${NOTARA_E2E_ARTIFACTS:-${NOTARA_LINES_SHOTS:-$E2E_ROOT/shots}}
mkdir -p "$SHOTS" || fail "cannot make $SHOTS"

### The accessibility tree.

# A session bus and an accessibility bus of the test's own: Qt finds the
# latter through the former (org.a11y.Bus).
start_accessibility_bus() {
    local deadline
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_ROOT/session-bus"
    spawn "$E2E_ROOT/dbus.log" dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS"
    deadline=$((SECONDS + 20))
    until [[ -S $E2E_ROOT/session-bus ]]; do
        ((SECONDS < deadline)) || { cat "$E2E_ROOT/dbus.log" >&2; fail "the session bus did not come up within 20 s"; }
        sleep 0.05
    done
    spawn "$E2E_ROOT/atspi.log" "$ATSPI_LAUNCHER" --launch-immediately
    deadline=$((SECONDS + 20))
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'; do
        ((SECONDS < deadline)) || { cat "$E2E_ROOT/atspi.log" >&2; fail "the accessibility bus did not come up within 20 s"; }
        sleep 0.05
    done
    note "session bus at $DBUS_SESSION_BUS_ADDRESS with its accessibility bus"
}

# read_line [WAIT_S]: the line as the tree shows it. Sets NOTE_COUNT,
# NOTE_NAME, NOTE_KEY, NOTE_BOX (device pixels: x y w h), NOTE_STATES,
# NOTE_ROLE, NOTE_DESCRIPTION, RESULT_TEXT (the label under the staff) and
# LINE_VIEW.
read_line() {
    local out kind a b c d e f g
    out=$("$ATSPI_PYTHON" "$READER" --wait "${1:-0}" 2>"$E2E_ROOT/reader.err") \
        || { LINE_VIEW="unreadable: $(cat "$E2E_ROOT/reader.err")"; return 1; }
    NOTE_COUNT=0
    NOTE_NAME=() NOTE_KEY=() NOTE_BOX=() NOTE_STATES=() NOTE_ROLE=() NOTE_DESCRIPTION=()
    RESULT_TEXT=""
    local result_top=-1
    while IFS=$'\t' read -r kind a b c d e f g; do
        case $kind in
            note)
                NOTE_KEY[a]=$b
                NOTE_BOX[a]=$(scaled_box "$c")
                NOTE_STATES[a]=$d
                NOTE_ROLE[a]=$e
                NOTE_NAME[a]=$f
                NOTE_DESCRIPTION[a]=$g
                NOTE_COUNT=$((a + 1))
                ;;
            label)
                # The result stands lowest, under the staff.
                read -r _ top _ <<<"$a"
                ((top > result_top)) && { result_top=$top; RESULT_TEXT=$b; }
                ;;
        esac
    done <<<"$out"
    LINE_VIEW=$(view_of_tree)
}

# Qt's AT-SPI bridge gives extents in logical pixels at any scale.
scaled_box() {
    local x y w h
    read -r x y w h <<<"$1"
    echo "$((x * SCALE)) $((y * SCALE)) $((w * SCALE)) $((h * SCALE))"
}

# view_of_tree: one word a note: what became of it (. not played, r right,
# w wrong, c corrected), h when hidden, * at the cursor; ? where the
# description and the focused state disagree on the cursor, ! where a shown
# note's name is not the one read when the line came, ~ where its visibility
# states disagree with its name, # where it is no image.
view_of_tree() {
    local i word description current focused showing hidden words=()
    for ((i = 0; i < NOTE_COUNT; i++)); do
        description=${NOTE_DESCRIPTION[i]}
        current=0 focused=0 showing=0 hidden=0
        [[ $description == *，当前 ]] && current=1
        description=${description%，当前}
        [[ ,${NOTE_STATES[i]}, == *,focused,* ]] && focused=1
        [[ ,${NOTE_STATES[i]}, == *,showing,* ]] && showing=1
        [[ ${NOTE_NAME[i]} == 隐藏 ]] && hidden=1
        case $description in
            未弹) word=. ;; 正确) word=r ;; 错误) word=w ;; 改正) word=c ;; *) word="($description)" ;;
        esac
        if ((hidden)); then
            word+=h
        elif [[ ${NOTE_KEY[i]} == - ]] || [[ -n ${LINE_NAMES[i]:-} && ${NOTE_NAME[i]} != "${LINE_NAMES[i]}" ]]; then
            word+="!"
        fi
        ((hidden == showing)) && word+="~"
        [[ ${NOTE_ROLE[i]} == image ]] || word+="#"
        ((current && focused)) && word+="*"
        ((current != focused)) && word+="?"
        words+=("$word")
    done
    echo "${words[*]}"
}

# expected_view MARKS [WRONG]: the view once the line's notes MARKS (r or c
# each) are played and, with WRONG 1, a wrong key was played at the next.
expected_view() {
    local marks=$1 wrong=${2:-0} cursor=${#1} i word words=() played=0
    ((cursor > 0 || wrong)) && played=1
    for ((i = 0; i < LENGTH; i++)); do
        if ((i < cursor)); then
            word=${marks:i:1}
        elif ((i == cursor && wrong)); then
            word=w
        else
            word=.
        fi
        # A wrong key shows the note it missed, marked.
        ((played && i >= cursor && i < cursor + READ_AHEAD && !(i == cursor && wrong))) && word+=h
        ((i == cursor)) && word+="*"
        words+=("$word")
    done
    echo "${words[*]}"
}

# wait_view VIEW [NEW_LINE] [TIMEOUT_S]: until the tree shows VIEW; with
# NEW_LINE 1 also a result under the staff (a line was finished).
wait_view() {
    local want=$1 new_line=${2:-0} deadline=$((SECONDS + ${3:-10}))
    while :; do
        if read_line; then
            [[ $LINE_VIEW == "$want" ]] && { ((!new_line)) || [[ -n $RESULT_TEXT ]]; } && return 0
        fi
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

### The screen.

# head_looks SHOT: one word a note for how its head is painted in SHOT:
# green, red, amber, black or none (not drawn).
head_looks() {
    local shot=$1 i boxes="" x y w h left=1000000 top=1000000 right=0 bottom=0
    for ((i = 0; i < NOTE_COUNT; i++)); do
        boxes+="${NOTE_BOX[i]};"
        read -r x y w h <<<"${NOTE_BOX[i]}"
        ((x < left)) && left=$x
        ((y < top)) && top=$y
        ((x + w > right)) && right=$((x + w))
        ((y + h > bottom)) && bottom=$((y + h))
    done
    # Only the heads' part of the screen: a whole screen is millions of pixels.
    convert "$shot" -crop "$((right - left))x$((bottom - top))+$left+$top" +repage -depth 8 txt:- 2>/dev/null \
        | awk -v boxes="$boxes" -v left="$left" -v top="$top" -v share="$HEAD_SHARE" -v slack="$COLOUR_SLACK" \
            -v colours="green ${GREEN[*]} red ${RED[*]} amber ${AMBER[*]}" '
        function abs(v) { return v < 0 ? -v : v }
        BEGIN {
            n = split(boxes, box, ";") - 1
            for (i = 1; i <= n; i++) {
                split(box[i], b, " ")
                x0[i] = b[1]; y0[i] = b[2]; x1[i] = b[1] + b[3]; y1[i] = b[2] + b[4]
            }
            k = split(colours, c, " ") / 4
            for (j = 1; j <= k; j++) {
                name[j] = c[4 * j - 3]; cr[j] = c[4 * j - 2]; cg[j] = c[4 * j - 1]; cb[j] = c[4 * j]
            }
        }
        /^#/ { next }
        {
            split($0, f, /[,:() ]+/)
            px = f[1] + left; py = f[2] + top; R = f[3]; G = f[4]; B = f[5]
            for (i = 1; i <= n; i++) {
                if (px < x0[i] || px >= x1[i] || py < y0[i] || py >= y1[i]) continue
                area[i]++
                if (R < 90 && G < 90 && B < 90) dark[i]++
                for (j = 1; j <= k; j++)
                    if (abs(R - cr[j]) <= slack && abs(G - cg[j]) <= slack && abs(B - cb[j]) <= slack) hit[i, j]++
            }
        }
        END {
            for (i = 1; i <= n; i++) {
                look = "none"
                if (100 * dark[i] >= share * area[i]) look = "black"
                for (j = 1; j <= k; j++) if (100 * hit[i, j] >= share * area[i]) look = name[j]
                printf "%s%s", (i > 1 ? " " : ""), look
            }
            print ""
        }'
}

# looks_of_view VIEW: how the heads must be painted for the tree's VIEW.
looks_of_view() {
    local word looks=()
    for word in $1; do
        case $word in
            *h*) looks+=(none) ;;
            r*) looks+=(green) ;;
            w*) looks+=(red) ;;
            c*) looks+=(amber) ;;
            *) looks+=(black) ;;
        esac
    done
    echo "${looks[*]}"
}

# check_heads SHOT [STILL]: screenshots into SHOT until every head is
# painted as the tree's last view says (the paint may follow the tree by a
# frame); with STILL 1 only a screen that kept still, for people to look at.
check_heads() {
    local shot=$1 still=${2:-0} want got deadline=$((SECONDS + 10))
    want=$(looks_of_view "$LINE_VIEW")
    while :; do
        if ((still)); then
            still_screenshot "$shot" "$CLIENT_X" "$CLIENT_Y" "$CLIENT_W" $((CLIENT_HEIGHT * SCALE))
        else
            screenshot "$shot"
        fi
        got=$(head_looks "$shot") || fail "could not read the heads in $shot"
        [[ $got == "$want" ]] && return 0
        ((SECONDS < deadline)) || fail "the heads look '$got' in $shot, the tree says '$want' ($LINE_VIEW)"
        sleep 0.2
    done
}

### The program and its keyboard.

# start_lines SCALE KEY READ_AHEAD: a fresh copy of Notara with those
# choices, on its own X server at that scale, its input connected to the
# keyboard; the start button pressed and the line read into LINE_NAMES and
# LINE_KEYS.
start_lines() {
    SCALE=$1 READ_AHEAD=$3
    # shellcheck disable=SC2034 # SCREEN and WINDOW: set by xdotool, unused
    local key=$2 bin X Y WIDTH HEIGHT SCREEN WINDOW deadline i
    start_xvfb "$((1280 * SCALE))x$((1024 * SCALE))"
    export QT_SCALE_FACTOR=$SCALE
    bin=$(notara_copy) || exit 1
    printf '[CtrlStatus]\r\nSpeed=4\r\nCaption=0\r\n[ReadingLines]\r\nPractice=1\r\nLength=%d\r\nKey=%d\r\nReadAhead=%d\r\n' \
        "$LENGTH" "$key" "$READ_AHEAD" >"$(dirname "$bin")/Notara.ini" || fail "could not write Notara.ini"
    NOTARA_LOG="$E2E_ROOT/notara-$SCALE-$key-$READ_AHEAD.log"
    # A keyboard of its own for each copy, plugged in before it starts: a
    # JACK client that outlives the copy it fed may go on waking that copy's
    # old process thread rather than the next copy's (jackd 1.9.21: the next
    # copy heard nothing in 3 of 25 runs, every cycle "not finished").
    start_keys "$KEYS_CLIENT"
    start_notara "$bin" "$NOTARA_LOG"
    eval "$(xdotool getwindowgeometry --shell "$NOTARA_WINDOW")" || fail "xdotool getwindowgeometry failed"
    CLIENT_X=$X
    CLIENT_Y=$((Y + HEIGHT - CLIENT_HEIGHT * SCALE))
    CLIENT_W=$WIDTH
    deadline=$((SECONDS + 30))
    until jack_lsp -c "$KEYS_CLIENT:out" 2>/dev/null | grep -qE '^   Notara[^:]*:MIDI in$'; do
        ((SECONDS < deadline)) || { jack_lsp -c >&2; fail "Notara's input was not connected to '$KEYS_CLIENT:out' within 30 s"; }
        sleep 0.1
    done
    read_line 20 || fail "the accessibility tree shows no reading line: $LINE_VIEW"
    ((NOTE_COUNT == 0)) || fail "the staff has $NOTE_COUNT notes before the start"
    LINE_NAMES=()
    press_start_button
    wait_view "$(expected_view "")" || fail "no line of $LENGTH notes came after the start: '$LINE_VIEW'"
    LINE_NAMES=("${NOTE_NAME[@]}")
    LINE_KEYS=("${NOTE_KEY[@]}")
    for ((i = 0; i < LENGTH; i++)); do
        if ! [[ ${LINE_KEYS[i]} =~ ^[0-9]+$ ]] || ((LINE_KEYS[i] < 36 || LINE_KEYS[i] > 96)); then
            fail "note $i is named '${LINE_NAMES[i]}', not a written note on the keyboard's 36..96"
        fi
    done
    note "scale $SCALE, key $key, read-ahead $READ_AHEAD: the line reads ${LINE_NAMES[*]} (keys ${LINE_KEYS[*]})"
}

press_start_button() {
    xdotool mousemove $((CLIENT_X + (START_BUTTON[0] + START_BUTTON[2] / 2) * SCALE)) \
        $((CLIENT_Y + (START_BUTTON[1] + START_BUTTON[3] / 2) * SCALE)) click 1 mousemove 2 2 \
        || fail "xdotool could not click the start button"
}

# play KEY VIEW [NEW_LINE]: the keyboard plays KEY until the tree shows
# VIEW; a Note On lost in a cycle the JACK server overran is sent again.
play() {
    local key=$1 view=$2 new_line=${3:-0} xruns hex
    hex=$(printf '%02X' "$key")
    # A new line's names are its own.
    ((new_line)) && LINE_NAMES=()
    xruns=$(xrun_count)
    keys_cmd "90 $hex 50"
    if ! wait_view "$view" "$new_line"; then
        (($(xrun_count) > xruns)) || { tail -n 20 "$NOTARA_LOG" >&2; fail "after key $key the tree shows '$LINE_VIEW', not '$view'"; }
        note "JACK overran while key $key was played: again"
        keys_cmd "90 $hex 50"
        wait_view "$view" "$new_line" || {
            echo "'$KEYS_CLIENT:out' feeds: $(jack_lsp -c "$KEYS_CLIENT:out" | tail -n +2 | paste -sd' ')" >&2
            tail -n 20 "$NOTARA_LOG" "$E2E_ROOT/jackd.log" >&2
            fail "after key $key, sent twice, the tree shows '$LINE_VIEW', not '$view'"
        }
    fi
    keys_cmd "80 $hex 40"
}

# wrong_key_for KEY: a key beside KEY on the keyboard.
wrong_key_for() { (($1 < 96)) && echo $(($1 + 1)) || echo $(($1 - 1)); }

# quit_notara: stops the run with the start button, closes Notara and
# unplugs its keyboard.
quit_notara() {
    press_start_button
    local deadline=$((SECONDS + 10))
    until read_line && ((NOTE_COUNT == 0)); do
        ((SECONDS < deadline)) || fail "the line still shows 10 s after the stop"
        sleep 0.1
    done
    kill -TERM "$NOTARA_PID"
    wait_exit "$NOTARA_PID" 30 || fail "Notara still runs 30 s after SIGTERM"
    expect_clean_exit "$NOTARA_LOG" Notara
    # The keyboard ends at the end of its input.
    exec {KEYS_FD}>&-
    wait_exit "$KEYS_PID" 10 || fail "midi_send still runs 10 s after its input ended"
    e2e_stop_pid "$XVFB_PID"
}

# keep_shot SHOT NAME: the screenshot for people to look at.
keep_shot() {
    cp "$1" "$SHOTS/reading_lines-$2.png" || fail "could not keep $1 in $SHOTS"
    note "kept $SHOTS/reading_lines-$2.png"
}

start_jack
start_accessibility_bus

### G major, 8 notes, read-ahead 2: the line played with one wrong key.
start_lines 1 "$G_MAJOR" 2
pass "the line of $LENGTH notes is on the accessibility tree, named ${LINE_NAMES[*]}"
check_heads "$E2E_ROOT/start.png"

play "${LINE_KEYS[0]}" "$(expected_view r)"
[[ ${NOTE_NAME[3]} == "${LINE_NAMES[3]}" ]] || fail "the fourth note is named '${NOTE_NAME[3]}' after the first"
check_heads "$E2E_ROOT/first.png"
pass "the first note right: green, the next two hidden, the fourth still ${LINE_NAMES[3]}; cursor on the second"

wrong=$(wrong_key_for "${LINE_KEYS[1]}")
play "$wrong" "$(expected_view r 1)"
check_heads "$E2E_ROOT/wrong.png"
pass "a wrong key ($wrong): the second note is wrong and waits, shown red though read-ahead hides the next"

play "${LINE_KEYS[1]}" "$(expected_view rc)"
check_heads "$E2E_ROOT/corrected.png"
pass "the second note right after the wrong key: amber, the cursor on the third"

marks=rc
for ((i = 2; i < LENGTH - 1; i++)); do
    marks+=r
    play "${LINE_KEYS[i]}" "$(expected_view "$marks")"
    if ((i == 2)); then
        check_heads "$E2E_ROOT/g-major-1.png" 1
        keep_shot "$E2E_ROOT/g-major-1.png" g-major-scale1
    fi
done
play "${LINE_KEYS[LENGTH - 1]}" "$(expected_view "")" 1
check_heads "$E2E_ROOT/next-line.png"
[[ $RESULT_TEXT =~ ^上一行：每分钟\ [1-9][0-9]*\ 个音符，正确率\ 88%$ ]] \
    || fail "under the new line: '$RESULT_TEXT', not the notes a minute and 88 % (7 of 8 right at once)"
pass "after the last note a new line shows (${NOTE_NAME[*]}) under '$RESULT_TEXT'"

quit_notara
pass "the run stopped with the start button and Notara closed on SIGTERM"

HISTORY="$XDG_DATA_HOME/Notara/history.sqlite"
[[ -f $HISTORY ]] || fail "no history file at $HISTORY"
answers=$(history_sql "SELECT line_position, note, answered_note, outcome, input, key_fifths,
                      ms_from_previous >= 0 FROM answers ORDER BY id") || exit 1
expected=""
row() { expected+="$1 ${LINE_KEYS[$1]} $2 $3 midi $G_MAJOR 1"$'\n'; }
row 0 "${LINE_KEYS[0]}" right
row 1 "$wrong" wrong
for ((i = 1; i < LENGTH; i++)); do
    row "$i" "${LINE_KEYS[i]}" right
done
[[ $answers == "${expected%$'\n'}" ]] \
    || fail "the stored keys (position, target, played, outcome, input, key, timed) are
$answers
expected
${expected%$'\n'}"
pass "9 keys stored: 8 right and 1 wrong at positions 0..7, from MIDI, in G major, timed"
runs=$(history_sql "SELECT mode, key_fifths, completed, right_count, wrong_count, input FROM runs") || exit 1
[[ $runs == "lines $G_MAJOR 1 8 1 midi" ]] \
    || fail "the stored run (mode, key, completed, right, wrong, input) is '$runs', not 'lines $G_MAJOR 1 8 1 midi'"
pass "one run stored: lines in G major, completed, 8 right and 1 wrong, from MIDI"

### A wrong key where read-ahead hides nothing shows red.
start_lines 1 "$G_MAJOR" 0
wrong=$(wrong_key_for "${LINE_KEYS[0]}")
play "$wrong" "$(expected_view "" 1)"
check_heads "$E2E_ROOT/red.png" 1
keep_shot "$E2E_ROOT/red.png" wrong-key-no-read-ahead
play "${LINE_KEYS[0]}" "$(expected_view c)"
check_heads "$E2E_ROOT/red-corrected.png"
pass "without read-ahead a wrong key turns the note red until it is played right, then amber"
quit_notara

### Lines for the eye: G and E♭ major at scale 1 and 2, one wrong key each.
for shot in "1 $E_FLAT_MAJOR e-flat-major" "2 $G_MAJOR g-major" "2 $E_FLAT_MAJOR e-flat-major"; do
    read -r scale key name <<<"$shot"
    start_lines "$scale" "$key" 2
    play "${LINE_KEYS[0]}" "$(expected_view r)"
    play "$(wrong_key_for "${LINE_KEYS[1]}")" "$(expected_view r 1)"
    play "${LINE_KEYS[1]}" "$(expected_view rc)"
    play "${LINE_KEYS[2]}" "$(expected_view rcr)"
    check_heads "$E2E_ROOT/$name-$scale.png" 1
    keep_shot "$E2E_ROOT/$name-$scale.png" "$name-scale$scale"
    pass "scale $scale, key $key: ${LINE_NAMES[*]} played with one wrong key, painted as the tree says"
    quit_notara
done
echo "e2e_reading_lines: all checks passed"
