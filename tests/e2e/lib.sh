# Helpers the end-to-end tests source: a private X server (and JACK server),
# throw-away copies of the binary, window look-ups and screenshots. Everything
# started here is stopped again by the EXIT trap, however the test ends.
# shellcheck shell=bash

set -u -o pipefail

# A network namespace of the test's own where one may be made (root): the
# instance lock is a socket in the abstract namespace, which each network
# namespace has apart, so tests run side by side without meeting each other's
# copies. The X and JACK servers are reached through the file system, which
# stays shared.
if [[ -z ${NOTARA_E2E_NETNS:-} ]]; then
    if unshare -n true 2>/dev/null; then
        export NOTARA_E2E_NETNS=private
        exec unshare -n bash "$0" "$@"
    fi
    export NOTARA_E2E_NETNS=shared
fi

E2E_PIDS=()
E2E_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/notara-e2e.XXXXXX") || { echo "FAIL: mktemp" >&2; exit 1; }

# Qt warns about a missing or shared runtime folder; mktemp's folder is 0700.
mkdir -m 0700 "$E2E_ROOT/runtime"
export XDG_RUNTIME_DIR="$E2E_ROOT/runtime"
# Each test's copy keeps its learner's history in a folder of its own.
export XDG_DATA_HOME="$E2E_ROOT/data"
# The real X server only: an inherited offscreen or Wayland platform would
# show nothing on our display.
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# The pictures and menus the checks compare are the Chinese ones, whatever
# the machine's locale; a test of another language sets LANGUAGE itself.
# LANGUAGE names the interface language only, so the C library needs no
# generated locale for it.
export LANGUAGE=zh_CN

# The instance lock: a Unix socket in the abstract namespace, held by the
# running copy (listed with a leading @ in /proc/net/unix).
NOTARA_LOCK_NAME='@Notara-{85FB1A76-1B49-42A3-BB20-F9858EF67C53}'

fail() {
    echo "FAIL: $*" >&2
    e2e_evidence
    exit 1
}
skip() { echo "SKIP: $*" >&2; exit 77; }
pass() { echo "PASS: $*"; }
note() { echo "  .. $*"; }

need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || skip "required tool '$tool' is not installed"
    done
}

# Stops the process, giving it GRACE seconds (default 2) before it is killed.
e2e_stop_pid() {
    local pid=$1 grace=${2:-2} i
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < grace * 10; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

cleanup() {
    local status=$? i
    trap - EXIT
    # Newest first, so the X server outlives its clients.
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        if [[ ${E2E_PIDS[i]} == "${JACK_PID:-}" ]]; then
            # A jackd stopped while it still holds a killed client dies of
            # SIGPIPE and keeps one of JACK's 8 server slots for good. Its
            # answer to a request comes once it has dropped such clients.
            timeout 10 jack_lsp >/dev/null 2>&1
            e2e_stop_pid "$JACK_PID" 5
            kill -0 "$JACK_PID" 2>/dev/null \
                || rm -f /dev/shm/jack_sem.*_"$JACK_DEFAULT_SERVER"_* /dev/shm/jack_"$JACK_DEFAULT_SERVER"_*
        else
            e2e_stop_pid "${E2E_PIDS[i]}"
        fi
    done
    E2E_PIDS=()
    rm -rf "$E2E_ROOT"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# What was on our screen when a check failed: the visible windows, and a
# screenshot if the caller keeps artifacts.
e2e_evidence() {
    [[ -n ${XVFB_PID:-} ]] && kill -0 "$XVFB_PID" 2>/dev/null || return 0
    local id
    echo "visible windows:" >&2
    for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
        echo "  $id '$(xdotool getwindowname "$id" 2>/dev/null)'" \
            "$(xdotool getwindowgeometry "$id" 2>/dev/null | tr -s '\n ' ' ')" >&2
    done
    if [[ -n ${NOTARA_E2E_ARTIFACTS:-} ]] && mkdir -p "$NOTARA_E2E_ARTIFACTS"; then
        local shot
        shot="$NOTARA_E2E_ARTIFACTS/$(basename "$0" .sh)-failure.png"
        import -window root "$shot" 2>/dev/null && echo "screenshot at failure: $shot" >&2
    fi
    return 0
}

# spawn LOG CMD ARGS...: runs CMD in the background, output to LOG; the pid is
# left in SPAWNED_PID (not printed: a command substitution would lose the
# registration).
spawn() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 </dev/null &
    SPAWNED_PID=$!
    E2E_PIDS+=("$SPAWNED_PID")
}

# Every JACK query of the tests: one that hangs, as while the server drops a
# client that was killed, fails after 10 s for its loop to ask again, instead
# of holding the test until its time limit.
# shellcheck disable=SC2120 # the tests pass it arguments
jack_lsp() { timeout 10 jack_lsp "$@"; }

# A fresh folder under the test's temporary root.
e2e_tmpdir() { mktemp -d "$E2E_ROOT/${1:-tmp}.XXXXXX"; }

# start_xvfb [WxH] [extra Xvfb args...]: a private server on a display Xvfb
# picks itself; exports DISPLAY.
start_xvfb() {
    need_tools Xvfb
    local size=${1:-1280x1024} i display=""
    shift || true
    local out="$E2E_ROOT/xvfb.display"
    : >"$out"
    # -noreset: Xvfb would otherwise restart when its last client leaves, and
    # a program connecting at that moment fails.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" 3>"$out" >"$E2E_ROOT/xvfb.log" 2>&1 </dev/null &
    XVFB_PID=$!
    E2E_PIDS+=("$XVFB_PID")
    # Xvfb writes the number only once it accepts connections.
    for ((i = 0; i < 200; i++)); do
        display=$(head -n1 "$out" 2>/dev/null)
        [[ -n $display && $(wc -l <"$out") -ge 1 ]] && break
        kill -0 "$XVFB_PID" 2>/dev/null || { cat "$E2E_ROOT/xvfb.log" >&2; fail "Xvfb exited at start"; }
        sleep 0.05
    done
    [[ -n $display ]] || fail "Xvfb did not report a display within 10 s"
    export DISPLAY=":$display"
    note "Xvfb $size on $DISPLAY (pid $XVFB_PID)"
}

# notara_copy: copies $NOTARA_BIN into a fresh folder and prints the copy's
# path; the settings file the copy writes stays in that folder.
notara_copy() {
    [[ -n ${NOTARA_BIN:-} && -x $NOTARA_BIN ]] || fail "NOTARA_BIN is not set to an executable (${NOTARA_BIN:-unset})"
    local dir
    dir=$(e2e_tmpdir notara) || fail "mktemp"
    cp "$NOTARA_BIN" "$dir/Notara" || fail "could not copy $NOTARA_BIN"
    echo "$dir/Notara"
}

# Waits until no other Notara on the machine holds the instance lock; a copy
# of another developer's session would otherwise answer our start.
wait_instance_lock_free() {
    local timeout=${1:-60} deadline
    [[ -r /proc/net/unix ]] || fail "cannot read /proc/net/unix to look for the instance lock"
    deadline=$((SECONDS + timeout))
    while awk -v name="$NOTARA_LOCK_NAME" '$NF == name { held = 1 } END { exit !held }' /proc/net/unix; do
        ((SECONDS < deadline)) || skip "another Notara kept the instance lock for ${timeout} s"
        sleep 0.2
    done
}

# Escapes a literal for xdotool's extended regular expressions.
e2e_regex() { printf '%s' "$1" | sed 's/[][\.*^$?+(){}|/]/\\&/g'; }

# find_windows NAME [PID]: the visible windows titled exactly NAME, one id a line.
find_windows() {
    local name=$1 pid=${2:-}
    local args=(search --onlyvisible --name "^$(e2e_regex "$name")\$")
    [[ -n $pid ]] && args=(search --all --onlyvisible --pid "$pid" --name "^$(e2e_regex "$name")\$")
    xdotool "${args[@]}" 2>/dev/null
    return 0
}

# wait_window NAME [TIMEOUT_S] [PID]: prints the first visible window titled
# exactly NAME (of process PID if given); returns 1 on timeout.
wait_window() {
    local name=$1 timeout=${2:-20} pid=${3:-} ids deadline
    deadline=$((SECONDS + timeout))
    while :; do
        ids=$(find_windows "$name" "$pid")
        if [[ -n $ids ]]; then
            head -n1 <<<"$ids"
            return 0
        fi
        ((SECONDS >= deadline)) && return 1
        sleep 0.1
    done
}

# sanitizer_tool_crashed LOG: the program ended because a sanitizer's own
# machinery failed, not because it found anything: LeakSanitizer's tracer,
# which stops every thread to look for leaks at exit, now and then dies of a
# segmentation fault in this toolchain ("Tracer caught signal 11").
sanitizer_tool_crashed() {
    grep -q 'LeakSanitizer has encountered a fatal error' "$1" \
        && ! grep -q -e 'ERROR: LeakSanitizer: detected memory leaks' -e 'ERROR: AddressSanitizer' \
            -e 'runtime error:' "$1"
}

# history_sql QUERY: the rows of QUERY on the history file $HISTORY, fields
# separated by a blank; the file is opened read-only.
history_sql() {
    sqlite3 -readonly -batch -noheader -separator ' ' "$HISTORY" "$1" || fail "sqlite3 could not read $HISTORY: $1"
}

# expect_clean_exit LOG WHAT: WHAT (the program that wrote LOG) ended with
# status 0, or its only fault was the sanitizer's own crash at exit.
expect_clean_exit() {
    ((EXIT_STATUS == 0)) && return 0
    if sanitizer_tool_crashed "$1"; then
        note "$2: LeakSanitizer's own tracer crashed at exit (status $EXIT_STATUS): no finding"
        return 0
    fi
    tail -n 40 "$1" >&2
    fail "$2 exited with status $EXIT_STATUS"
}

# wait_exit PID TIMEOUT_S: returns 0 once the child PID has ended, its status in
# EXIT_STATUS; 1 if it still runs at the timeout.
wait_exit() {
    local pid=$1 timeout=$2 i
    for ((i = 0; i < timeout * 10; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            # shellcheck disable=SC2034 # read by the caller
            EXIT_STATUS=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}

screenshot() {
    need_tools import
    import -window root "$1" || fail "screenshot to $1 failed"
}

# crop_compare SHOT X Y W H REFERENCE: prints the normalised RMSE (0 = equal,
# 1 = opposite) between the W×H region of SHOT at X,Y and REFERENCE.
crop_compare() {
    need_tools compare
    local shot=$1 x=$2 y=$3 w=$4 h=$5 ref=$6 out
    # compare exits 1 when the pictures differ at all: only 2 is an error.
    out=$(compare -metric RMSE "${shot}[${w}x${h}+${x}+${y}]" "$ref" null: 2>&1)
    [[ $? -le 1 ]] || fail "compare failed: $out"
    out=${out##*(}
    out=${out%%)*}
    [[ $out =~ ^[0-9.e+-]+$ ]] || fail "unexpected compare output: $out"
    echo "$out"
}

# less_than A B: floating-point A < B.
less_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# Client-area rectangles of the main window: x y width height, read through
# region's reference. The counts beside the staff, and the staff slot.
# shellcheck disable=SC2034
SCORE=(972 12 113 65)
# shellcheck disable=SC2034
WRONG=(972 84 113 65)
# shellcheck disable=SC2034
STAFF=(296 9 250 250)
# Equal looks of a label score 0 here; a changed digit far more.
SAME_LOOK=0.02

# region NAME: "X Y W H" of the client rectangle NAME on the screen (CLIENT_X
# and CLIENT_Y are the client area's top left).
region() {
    local -n r=$1
    echo "$((CLIENT_X + r[0])) $((CLIENT_Y + r[1])) ${r[2]} ${r[3]}"
}

# crop SHOT NAME OUT: the client rectangle NAME of SHOT as its own picture.
crop() {
    local x y w h
    read -r x y w h <<<"$(region "$2")"
    convert "$1" -crop "${w}x${h}+${x}+${y}" +repage "$3" || fail "convert could not crop $1"
}

# look_differs SHOT NAME REFERENCE: the rectangle NAME of SHOT looks unlike REFERENCE.
look_differs() {
    local error x y w h
    read -r x y w h <<<"$(region "$2")"
    error=$(crop_compare "$1" "$x" "$y" "$w" "$h" "$3") || exit 1
    ! less_than "$error" "$SAME_LOOK"
}

# still_screenshot OUT X Y W H: screenshots until two in a row are the same
# and the W×H region at X,Y (the client area) is painted, not one colour; the
# last one in OUT.
still_screenshot() {
    local out=$1 x=$2 y=$3 w=$4 h=$5 previous="$E2E_ROOT/previous.ppm" current="$E2E_ROOT/current.ppm" i spread
    screenshot "$previous"
    for ((i = 0; i < 100; i++)); do
        sleep 0.3
        screenshot "$current"
        if cmp -s "$previous" "$current"; then
            spread=$(convert "$current" -crop "${w}x${h}+${x}+${y}" +repage \
                -format '%[fx:standard_deviation]' info:) || fail "convert could not read $current"
            less_than 0.01 "$spread" && { convert "$current" "$out" || fail "convert $current"; return 0; }
        fi
        mv "$current" "$previous"
    done
    fail "the screen did not keep still for two screenshots in 30 s"
}

# still_region OUT X Y W H: takes the W×H region of the screen at X,Y until
# two takes in a row are the same and it is painted, not one colour (a window
# just mapped, before and while it paints); the last take in OUT.
still_region() {
    local out=$1 geometry="${4}x${5}+${2}+${3}" previous="$E2E_ROOT/region-previous.ppm"
    local current="$E2E_ROOT/region-current.ppm" i spread
    import -window root -crop "$geometry" +repage "$previous" || fail "screenshot of $geometry failed"
    for ((i = 0; i < 400; i++)); do
        sleep 0.05
        import -window root -crop "$geometry" +repage "$current" || fail "screenshot of $geometry failed"
        if cmp -s "$previous" "$current"; then
            spread=$(convert "$current" -format '%[fx:standard_deviation]' info:) \
                || fail "convert could not read $current"
            less_than 0.01 "$spread" && { mv "$current" "$out"; return 0; }
        fi
        mv "$current" "$previous"
    done
    fail "the screen's $geometry did not keep still and painted for two takes in 20 s"
}

# wait_region_changed OUT BEFORE X Y W H: still_region takes of the region
# until one differs from the take BEFORE (a new picture, painted), within 20 s.
wait_region_changed() {
    local out=$1 before=$2 deadline=$((SECONDS + 20))
    shift 2
    while :; do
        still_region "$out" "$@"
        cmp -s "$out" "$before" || return 0
        ((SECONDS < deadline)) || fail "the screen's ${3}x${4}+${1}+${2} still showed its old picture after 20 s"
    done
}

# wait_port NAME [TIMEOUT_S]: until the JACK port NAME exists.
wait_port() {
    local name=$1 timeout=${2:-20} deadline
    deadline=$((SECONDS + timeout))
    until jack_lsp 2>/dev/null | grep -qxF "$name"; do
        ((SECONDS >= deadline)) && return 1
        sleep 0.1
    done
}

# spawn_jackd LOG: the server named $JACK_DEFAULT_SERVER, on the dummy driver
# at 48 kHz. Its periods are 1024 frames (21 ms): at 256 a two-core machine
# busy with a build made the clients miss a cycle every few seconds, and more
# than once a second in a flood, and a late client's MIDI is dropped by the
# server; at 1024 none did in the same runs. NOTARA_E2E_JACK_PERIOD sets
# another for a try. Where the user may schedule in real time (root, or a
# member of the audio group with its limits), the server runs in real time as
# it does on a learner's machine, and so do its clients' process threads: a
# build at normal priority can then no longer make a cycle late.
JACK_PERIOD_FRAMES=${NOTARA_E2E_JACK_PERIOD:-1024}
spawn_jackd() {
    local realtime=--no-realtime
    chrt --fifo 10 true 2>/dev/null && realtime=--realtime
    spawn "$1" jackd "$realtime" -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$JACK_PERIOD_FRAMES"
}

# start_jack: a private JACK server with the dummy driver; exports
# JACK_DEFAULT_SERVER so every client of this test uses it.
start_jack() {
    need_tools jackd jack_lsp
    local i
    export JACK_DEFAULT_SERVER="notara-e2e-$$-$RANDOM"
    # A client must never start a server of its own behind our back.
    export JACK_NO_START_SERVER=1
    spawn_jackd "$E2E_ROOT/jackd.log"
    JACK_PID=$SPAWNED_PID
    for ((i = 0; i < 100; i++)); do
        jack_lsp >/dev/null 2>&1 && { note "jackd '$JACK_DEFAULT_SERVER' (pid $JACK_PID)"; return 0; }
        if ! kill -0 "$JACK_PID" 2>/dev/null; then
            cat "$E2E_ROOT/jackd.log" >&2
            grep -q "Too many servers" "$E2E_ROOT/jackd.log" \
                && fail "JACK's 8 server slots are taken, by servers that may have died unstopped (see /dev/shm/jack-shm-registry)"
            fail "jackd exited at start"
        fi
        sleep 0.1
    done
    cat "$E2E_ROOT/jackd.log" >&2
    fail "jackd '$JACK_DEFAULT_SERVER' did not answer within 10 s"
}

# ink_box SHOT X Y W H KIND: how many pixels of one ink the W×H region at X,Y
# of SHOT holds, and where: "COUNT LEFT TOP WIDTH HEIGHT", the box in region
# coordinates ("0 -1 -1 0 0" for none). KIND: red (R>200, G<80, B<80, the
# labels' text), green / reddish (that channel 60 above both others), or
# dark (every channel below 100).
ink_box() {
    need_tools convert
    local shot=$1 x=$2 y=$3 w=$4 h=$5 kind=$6 pixels
    pixels=$(convert "$shot" +repage -crop "${w}x${h}+${x}+${y}" +repage -depth 8 txt:- 2>&1) \
        || fail "convert could not read $shot: $pixels"
    awk -v kind="$kind" '
        BEGIN { n = 0; l = t = 1e9; r = b = -1 }
        /^#/ { next }
        {
            split($0, f, /[,:() ]+/)
            px = f[1]; py = f[2]; R = f[3]; G = f[4]; B = f[5]
            if (kind == "red") hit = R > 200 && G < 80 && B < 80
            else if (kind == "green") hit = G > R + 60 && G > B + 60
            else if (kind == "reddish") hit = R > G + 60 && R > B + 60
            else if (kind == "dark") hit = R < 100 && G < 100 && B < 100
            else { print "ink_box: unknown ink " kind > "/dev/stderr"; exit 2 }
            if (!hit) next
            n++
            if (px < l) l = px; if (px > r) r = px
            if (py < t) t = py; if (py > b) b = py
        }
        END { if (n) print n, l, t, r - l + 1, b - t + 1; else print 0, -1, -1, 0, 0 }' <<<"$pixels"
}

# status_ink NAME: waits until the status line's red text (the STATUS client
# rectangle, from CLIENT_X/CLIENT_Y) keeps one size over two looks, then
# prints "COUNT LEFT TOP WIDTH HEIGHT"; the screenshot stays in
# $E2E_ROOT/NAME.png and is kept as an artifact named after the test.
status_ink() {
    local name=$1 shot="$E2E_ROOT/$1.png" box="" previous="none" i test
    test=$(basename "$0" .sh)
    for ((i = 0; i < 100; i++)); do
        screenshot "$shot"
        box=$(ink_box "$shot" $((CLIENT_X + STATUS[0])) $((CLIENT_Y + STATUS[1])) "${STATUS[2]}" "${STATUS[3]}" red) \
            || exit 1
        [[ ${box%% *} != 0 && $box == "$previous" ]] && break
        previous=$box
        sleep 0.3
    done
    keep_artifact "$shot" "${test%_test}-$name.png" >&2
    echo "$box"
}

# notara_key_point NOTE: client coordinates "X Y" well inside the on-screen
# key of NOTE (36..96): white keys 32×132 side by side from x 0 at y 330,
# black keys 26×79 centred on the boundary between two white keys.
notara_key_point() {
    local note=$1 white_index=(0 1 1 2 2 3 4 4 5 5 6 6)
    local pc=$((note % 12)) boundary
    boundary=$(((7 * ((note - 36) / 12) + white_index[pc]) * 32))
    case $pc in
        1 | 3 | 6 | 8 | 10) echo "$boundary $((330 + 40))" ;;
        *) echo "$((boundary + 16)) $((330 + 110))" ;;
    esac
}

# midi_dump_messages FILE [FROM_LINE]: what jack_midi_dump wrote to FILE, one
# message a line as "TIME hh hh ..." (its time stamp, lower-case hex bytes),
# from line FROM_LINE (default 1) on.
midi_dump_messages() {
    tail -n +"${2:-1}" "$1" 2>/dev/null | awk '{
        sub(/^ */, ""); time = $1; sub(/:$/, "", time)
        out = time
        for (i = 2; i <= NF && $i ~ /^[0-9a-f][0-9a-f]$/; i++) out = out " " $i
        if (i > 2) print out
    }'
}

# keep_artifact FILE [NAME]: a copy in $NOTARA_E2E_ARTIFACTS, if that is set.
keep_artifact() {
    [[ -n ${NOTARA_E2E_ARTIFACTS:-} ]] || return 0
    local name=${2:-$(basename "$1")}
    mkdir -p "$NOTARA_E2E_ARTIFACTS" && cp "$1" "$NOTARA_E2E_ARTIFACTS/$name" \
        && note "saved $NOTARA_E2E_ARTIFACTS/$name"
}

# notara_start_main NAME [ARGS...]: starts a copy of Notara (output in
# $E2E_ROOT/NAME.log) and waits for its main window; sets NOTARA_PID and
# NOTARA_MAIN. Another Notara on the machine may take the instance lock
# between our look and our start: such a copy only shows its "still running"
# box and is stopped, and the start tried again, up to 5 times.
notara_start_main() {
    local name=$1 bin try deadline
    shift
    bin=$(notara_copy) || return 1
    for ((try = 1; try <= 5; try++)); do
        wait_instance_lock_free 60
        spawn "$E2E_ROOT/$name.log" "$bin" "$@"
        NOTARA_PID=$SPAWNED_PID
        deadline=$((SECONDS + 30))
        while ((SECONDS < deadline)); do
            NOTARA_MAIN=$(find_windows 'Notarav1.0 Beta' "$NOTARA_PID" | head -n1)
            [[ -n $NOTARA_MAIN ]] && return 0
            [[ -n $(find_windows 'Notara' "$NOTARA_PID") ]] && break
            kill -0 "$NOTARA_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$NOTARA_PID" 2>/dev/null && [[ -z $(find_windows 'Notara' "$NOTARA_PID") ]] \
            && { cat "$E2E_ROOT/$name.log" >&2; fail "$name: no main window within 30 s"; }
        kill -0 "$NOTARA_PID" 2>/dev/null \
            || { cat "$E2E_ROOT/$name.log" >&2; fail "$name: Notara exited before it showed a window"; }
        note "$name: another Notara held the instance lock; trying again"
        e2e_stop_pid "$NOTARA_PID"
    done
    fail "$name: another Notara kept taking the instance lock"
}
