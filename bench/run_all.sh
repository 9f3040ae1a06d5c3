#!/usr/bin/env bash
# Every benchmark of Notara in one run, each against a baseline measured in
# the same run on the same private Xvfb and JACK server, printed as one table.
# Figures are reported, never judged: the exit status is non-zero only when
# something could not be measured. See bench/README.md.
#
#   bench/run_all.sh [--no-build] [--only SECTIONS] [--scale N] [--hold S] [RUNS]
#
#   RUNS         launches per program for the start-up row, at least 10 (default 10)
#   --no-build   take the binaries already in build-bench
#   --only       a comma-separated subset of startup,slides,latency,sound,pulse,turn,lines,sizes
#   --scale      run Notara and the bare window with QT_SCALE_FACTOR=N (a whole
#                number) on a screen N times as large, so the layout is the same
#   --hold       seconds of each held chord of the pulse rows (default 60)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Every Notara on the machine shares one instance lock, and other test runs
# start copies all the time: one taking the lock between our look and our
# start turns our launch into a "still running" box. The lock is a socket in
# the abstract namespace, which each network namespace has of its own: where
# those are allowed (root), the run and its children get one.
if [[ -z ${NOTARA_BENCH_PRIVATE:-} ]] && unshare -n true 2>/dev/null; then
    export NOTARA_BENCH_PRIVATE=1
    exec unshare -n bash "$0" "$@"
fi
LOCK_NOTE=${NOTARA_BENCH_PRIVATE:+"private instance lock"}

# shellcheck source-path=SCRIPTDIR/.. source=tests/e2e/lib.sh
source "$ROOT/tests/e2e/lib.sh"

BUILD_FIRST=1
RUNS=10
ONLY=startup,slides,latency,sound,pulse,turn,lines,sizes
SCALE=1
PULSE_HOLD=60
while (($#)); do
    case $1 in
        --no-build) BUILD_FIRST=0 ;;
        --only) ONLY=${2:-}; shift ;;
        --scale) SCALE=${2:-}; shift ;;
        --hold) PULSE_HOLD=${2:-}; shift ;;
        *) RUNS=$1 ;;
    esac
    shift
done
wanted() { [[ ,$ONLY, == *,$1,* ]]; }
[[ $RUNS =~ ^[0-9]+$ ]] || fail "RUNS must be a number, not '$RUNS'"
[[ $SCALE =~ ^[1-8]$ ]] || fail "--scale takes a whole number from 1 to 8, not '$SCALE'"
if ! [[ $PULSE_HOLD =~ ^[0-9]+$ ]] || ((PULSE_HOLD < 5)); then
    fail "--hold takes a number of seconds, at least 5, not '$PULSE_HOLD'"
fi
# Notara and the bare window read the factor; the watchers and xdotool work
# in screen pixels and are told the scale where they need it. A screen SCALE
# times as large keeps Notara's size class and layout, only drawn larger.
if ((SCALE > 1)); then export QT_SCALE_FACTOR=$SCALE; else unset QT_SCALE_FACTOR; fi
SCREEN="$((1280 * SCALE))x$((1024 * SCALE))"
((RUNS >= 10)) || { note "raising RUNS from $RUNS to 10"; RUNS=10; }
SLIDE_ROUNDS=3   # Notara launches for the slide and memory rows
LATENCY_RUNS=3   # latency tests per program, interleaved
LATENCY_SAMPLES=1024
SOUND_RUNS=3       # key_to_sound runs per synthesizer, interleaved
SOUND_TRIALS=20    # notes per run, after one warm-up note
PULSE_RUNS=3       # pulse_key_to_sound runs per sender and load, interleaved

# NOTARA_BENCH_BUILD names another Release tree, for a second copy of the bench.
BUILD=${NOTARA_BENCH_BUILD:-$ROOT/build-bench}
BENCH="$BUILD/bench"
LOG="$E2E_ROOT/runs.log"
STARTED=$SECONDS
# Whatever a tool leaves in its working folder goes with the run.
cd "$E2E_ROOT" || exit 1
LOST=0 XRUNS=0 SOUND_LOST=0

need_tools cmake ninja Xvfb xdotool jackd jack_lsp jack_connect jack_midi_latency_test strip awk
wanted pulse && need_tools pulseaudio pactl
load() { awk '{ print $1, $2, $3 }' /proc/loadavg; }
LOAD_BEFORE=$(load)

if ((BUILD_FIRST)); then
    echo "building Release in $BUILD ..."
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNOTARA_BUILD_TESTS=OFF \
        >"$E2E_ROOT/configure.log" 2>&1 || { tail -n 30 "$E2E_ROOT/configure.log" >&2; fail "configure failed"; }
    targets=(Notara notara_sound_module bare_window first_paint turn_benchmark rtmidi_passthrough slide_watch
        key_to_sound synth_floor pulse_key_to_sound line_benchmark)
    if ! cmake --build "$BUILD" --target "${targets[@]}" >"$E2E_ROOT/build.log" 2>&1; then
        # AUTOMOC may keep a stale list of moc files after a header joins a
        # target (an undefined vtable at link time); rescanning mends it.
        if ! grep -q "undefined reference to .vtable" "$E2E_ROOT/build.log" || ! rm -f "$BUILD"/*_autogen/timestamp \
            || ! cmake --build "$BUILD" --target "${targets[@]}" >"$E2E_ROOT/build.log" 2>&1; then
            tail -n 30 "$E2E_ROOT/build.log" >&2
            fail "build failed"
        fi
    fi
fi
for f in "$BUILD/Notara" "$BENCH/bare_window" "$BENCH/first_paint" "$BENCH/turn_benchmark" \
    "$BENCH/rtmidi_passthrough" "$BENCH/slide_watch" "$BENCH/key_to_sound" "$BENCH/synth_floor" \
    "$BENCH/pulse_key_to_sound" "$BENCH/line_benchmark"; do
    [[ -x $f ]] || fail "$f is missing; run without --no-build"
done
export NOTARA_BIN="$BUILD/Notara"
BARE="$BENCH/bare_window"
WATCH="$BENCH/slide_watch"
PASSTHROUGH="$BENCH/rtmidi_passthrough"

# ---------------------------------------------------------------- helpers --

# stats V...: median min max.
stats() {
    printf '%s\n' "$@" | sort -g | awk '
        { v[NR] = $1 }
        END {
            h = (NR - 1) * 0.5 + 1; l = int(h)
            printf "%.2f %.2f %.2f\n", v[l] + (h - l) * (v[l + 1 < NR ? l + 1 : NR] - v[l]), v[1], v[NR]
        }'
}
div() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "n/a"; else printf "%.2f", a / b }'; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
# field KEY LINE: the value of KEY=value in LINE.
field() { grep -o "\\b$1=[^ ]*" <<<"$2" | head -n1 | cut -d= -f2; }

ROWS=()
# row FIGURE NOTARA BASELINE RATIO TARGET
row() { ROWS+=("$(printf '%-33s | %-28s | %-34s | %-6s | %s' "$@")"); }
# cell MEDIAN MIN MAX UNIT
cell() { printf '%s %s (%s-%s)' "$1" "$4" "$2" "$3"; }

# A private JACK server like lib.sh's, but realtime where the system allows
# it: a non-realtime server on a loaded machine runs late (xruns) and drops
# MIDI, which would be measured instead of the programs. Port buffers,
# period and driver are lib.sh's.
start_jack_realtime() {
    local i
    export JACK_DEFAULT_SERVER="notara-bench-$$-$RANDOM"
    export JACK_NO_START_SERVER=1
    spawn "$E2E_ROOT/jackd.log" jackd -R -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256
    JACK_PID=$SPAWNED_PID
    for ((i = 0; i < 100; i++)); do
        if jack_lsp >/dev/null 2>&1; then
            JACK_MODE="not realtime"
            grep -q "realtime mode" "$E2E_ROOT/jackd.log" && ! grep -qi "cannot use real-time" "$E2E_ROOT/jackd.log" \
                && JACK_MODE=realtime
            note "jackd '$JACK_DEFAULT_SERVER' (pid $JACK_PID, $JACK_MODE)"
            return 0
        fi
        kill -0 "$JACK_PID" 2>/dev/null || break
        sleep 0.1
    done
    note "realtime jackd did not start; taking lib.sh's non-realtime one"
    e2e_stop_pid "$JACK_PID"
    start_jack
    JACK_MODE="not realtime"
}
PERIOD_FRAMES=256
RATE=48000
PERIOD_MS=$(calc "$PERIOD_FRAMES * 1000 / $RATE")

# launch_notara: a fresh copy (fresh settings file) in NOTARA_PID/NOTARA_DIR,
# started through the command in LAUNCHER if any.
LAUNCHER=()
launch_notara() {
    local copy
    # Another Notara would answer with its "still running" box instead.
    wait_instance_lock_free 120
    copy=$(notara_copy) || exit 1
    NOTARA_DIR=$(dirname "$copy")
    spawn "$E2E_ROOT/notara.log" "${LAUNCHER[@]}" "$copy"
    NOTARA_PID=$SPAWNED_PID
}
# start_notara_main: launches Notara until its main window shows, in WINDOW.
# Another developer's Notara may take the instance lock between our look and
# our start; such a copy only shows its "still running" box.
start_notara_main() {
    local deadline
    for _ in 1 2 3 4 5; do
        launch_notara
        deadline=$((SECONDS + 20))
        while ((SECONDS < deadline)) && kill -0 "$NOTARA_PID" 2>/dev/null; do
            WINDOW=$(find_windows 'Notarav1.0 Beta' "$NOTARA_PID" | head -n1)
            [[ -n $WINDOW ]] && return 0
            [[ -n $(find_windows 'Notara' "$NOTARA_PID") ]] && break
            sleep 0.1
        done
        note "Notara showed no main window (another one's lock?), retrying"
        stop_notara
    done
    fail "Notara did not show its main window in 5 tries"
}
stop_notara() {
    e2e_stop_pid "$NOTARA_PID" 5
    [[ $NOTARA_DIR == "$E2E_ROOT"/* ]] && rm -rf "$NOTARA_DIR"
    # JACK answers nobody for about 2 s after a client went; wait it out here.
    jack_lsp >/dev/null 2>&1
}

# start_watch OUT ARGS...: slide_watch in the background, its pid in WATCH_PID,
# returning once it watches.
start_watch() {
    local out=$1 i
    shift
    "$WATCH" "$@" --scale "$SCALE" >"$out" 2>>"$LOG" </dev/null &
    WATCH_PID=$!
    E2E_PIDS+=("$WATCH_PID")
    for ((i = 0; i < 500; i++)); do
        grep -q '^ready' "$out" 2>/dev/null && return 0
        kill -0 "$WATCH_PID" 2>/dev/null || return 1
        sleep 0.01
    done
    return 1
}
# watched OUT: waits for the watcher (so never in a subshell) and leaves its
# figures line in LINE.
watched() {
    LINE=
    wait "$WATCH_PID" || return 1
    LINE=$(grep -v '^ready' "$1" | tr '\n' ' ')
}

# menu ITEM: picks an item of the View menu (视图, the fourth title): 1 is
# 显示键盘唱名, 2 is 显示唱名窗口. A click opens the menu, keys inside it pick the
# item. Not keys on the menu bar: Notara's key filter keeps a key whose
# release went to the menu's popup as held, and drops its next press as an
# auto-repeat, so every second Alt, Right.., Down would leave the menu shut.
menu() {
    local downs=(Down) at
    (($1 == 2)) && downs+=(Down)
    at=$("$WATCH" menubar --window "$WINDOW" --index 4 --scale "$SCALE" 2>>"$LOG") || return 1
    xdotool mousemove --window "$WINDOW" "$(field x "$at")" "$(field y "$at")" click 1 || return 1
    sleep 0.15
    xdotool key --delay 80 "${downs[@]}" Return
}

# menu_slide ITEM WATCH_ARGS...: picks the View menu's ITEM while slide_watch
# watches with WATCH_ARGS; the figures in LINE. A key press that comes before
# the window is ready for it leaves the menu shut: such a try is done again.
menu_slide() {
    local item=$1
    shift
    for _ in 1 2 3; do
        start_watch "$E2E_ROOT/slide.out" "$@" --timeout 4 --quiet 400 || fail "slide_watch did not start"
        menu "$item"
        watched "$E2E_ROOT/slide.out" && [[ -n $(field span_ms "$LINE") ]] && return 0
        note "no slide seen ($(tail -n 1 "$LOG")), trying again"
        xdotool key Escape Escape 2>/dev/null
        sleep 0.3
    done
    return 1
}

# memory PID: "rss hwm anon file shmem" in MiB.
memory() {
    awk '/^(VmRSS|VmHWM|RssAnon|RssFile|RssShmem):/ { v[$1] = $2 / 1024 }
         END { printf "%.1f %.1f %.1f %.1f %.1f\n", v["VmRSS:"], v["VmHWM:"], v["RssAnon:"], v["RssFile:"], v["RssShmem:"] }' \
        "/proc/$1/status"
}
# sleep_until EPOCH: sleeps until the wall-clock second EPOCH.
sleep_until() {
    local left
    left=$(awk -v t="$1" -v n="$EPOCHREALTIME" 'BEGIN { d = t - n; printf "%.3f", (d > 0 ? d : 0) }')
    sleep "$left"
}

# ------------------------------------------------------------ environment --

start_xvfb "$SCREEN" -br
start_jack_realtime
# The JACK MIDI ports and the synthesizer on JACK, so every row uses the
# same server.
export NOTARA_MIDI_API=jack NOTARA_AUDIO_DRIVER=jack
echo "load average before: $LOAD_BEFORE ($(nproc) cores); jackd $JACK_MODE, period $PERIOD_FRAMES frames at $RATE Hz = $PERIOD_MS ms"

# --------------------------------------------------------------- start-up --
# As bench/startup.sh measures it: launch to first painted window, with the
# same probes, fresh settings each launch, one warm-up each, interleaved.
bench_startup() {
    PROBES=(--probe "$((152 * SCALE)),$((653 * SCALE))" --probe "$((200 * SCALE)),$((300 * SCALE))")
    first_paint_ms() {
        local name=$1 rc copy
        for _ in 1 2 3; do
            if [[ $name == notara ]]; then
                wait_instance_lock_free 120
                copy=$(notara_copy) || exit 1
                # Its "still running" box, if another Notara took the lock,
                # leaves the probes black: give up on such a launch early.
                MS=$("$BENCH/first_paint" "${PROBES[@]}" --timeout 8 -- "$copy" 2>>"$LOG")
                rc=$?
                [[ $copy == "$E2E_ROOT"/* ]] && rm -rf "$(dirname "$copy")"
                jack_lsp >/dev/null 2>&1
            else
                MS=$("$BENCH/first_paint" "${PROBES[@]}" --timeout 20 -- "$BARE" 2>>"$LOG")
                rc=$?
            fi
            ((rc == 0)) && [[ $MS =~ ^[0-9]+(\.[0-9]+)?$ ]] && return 0
            # Another developer's Notara may have taken the lock in between.
            note "start-up run of $name failed (status $rc), retrying"
        done
        tail -n 20 "$LOG" >&2
        fail "could not measure the start-up of $name"
    }
    echo "start-up: $RUNS launches each ..."
    NOTARA_START=()
    BARE_START=()
    for ((run = 0; run <= RUNS; run++)); do
        if ((run % 2 == 0)); then order=(notara bare); else order=(bare notara); fi
        for name in "${order[@]}"; do
            first_paint_ms "$name"
            ((run == 0)) && continue
            if [[ $name == notara ]]; then NOTARA_START+=("$MS"); else BARE_START+=("$MS"); fi
        done
    done
    read -r n_med n_min n_max < <(stats "${NOTARA_START[@]}")
    read -r b_med b_min b_max < <(stats "${BARE_START[@]}")
    row "start-up, launch to first paint" "$(cell "$n_med" "$n_min" "$n_max" ms)" "$(cell "$b_med" "$b_min" "$b_max" ms)" \
        "$(div "$n_med" "$b_med")" "ratio <= 1.3"
    echo "  Notara (ms): ${NOTARA_START[*]}"
    echo "  bare   (ms): ${BARE_START[*]}"
}
wanted startup && bench_startup

# ------------------------------------------------------ memory and slides --
# Each round launches Notara as a user would (built-in synthesizer on JACK),
# times the panel's slide at start-up, reads the memory 3 s after the map,
# then slides the key-name strip down and up and the panel shut and open from
# the View menu. A bare window launch follows for its memory.
bench_slides() {
    echo "memory and slides: $SLIDE_ROUNDS rounds ..."
    # shellcheck disable=SC2034 # filled and read through namerefs
    PANEL_START=() PANEL_START_NOMINAL=() PAINT_END=() PAINT_END_NOMINAL=()
    # shellcheck disable=SC2034 # filled and read through namerefs
    PANEL_MENU=() PANEL_MENU_NOMINAL=() STRIP=() STRIP_NOMINAL=()
    N_RSS=() N_HWM=() N_PRIVATE=() N_SHMEM=() N_ALONE=() B_RSS=() B_HWM=()
    # panel_figures LINE SPANS NOMINALS: appends the span and the nominal span
    # (5 ms a tick) of the slide in slide_watch's LINE to the arrays so named.
    panel_figures() {
        local -n spans=$2 nominals=$3
        local span intervals
        span=$(field span_ms "$1")
        intervals=$(field intervals "$1")
        [[ -n $span && -n $intervals ]] || return 1
        spans+=("$span")
        nominals+=("$(calc "$intervals * 5")")
        echo "    panel: $1"
    }
    for ((round = 1; round <= SLIDE_ROUNDS; round++)); do
        ok=0
        for _ in 1 2 3; do
            # The lock first: the watcher must not time out while we wait for it.
            wait_instance_lock_free 120
            start_watch "$E2E_ROOT/panel.out" panel --timeout 10 --quiet 1000 || fail "slide_watch did not start"
            launch_notara
            if watched "$E2E_ROOT/panel.out" && [[ -n $(field span_ms "$LINE") ]]; then
                line=$LINE
                ok=1
                break
            fi
            note "no start-up slide seen, retrying: $(tail -n 2 "$LOG" | tr '\n' ' ')"
            stop_notara
        done
        ((ok)) || fail "could not see the panel's start-up slide"
        panel_figures "$line" PANEL_START PANEL_START_NOMINAL || fail "unreadable slide figures: $line"
        PAINT_END+=("$(field paint_to_end_ms "$line")")
        PAINT_END_NOMINAL+=("$(calc "$(field paint_ticks "$line") * 5")")
        WINDOW=$(field window "$line")

        sleep_until "$(awk -v t="$(field mapped_epoch "$line")" 'BEGIN { printf "%.6f", t + 3 }')"
        read -r rss hwm anon file shmem < <(memory "$NOTARA_PID")
        N_RSS+=("$rss") N_HWM+=("$hwm") N_PRIVATE+=("$(calc "$anon + $file")") N_SHMEM+=("$shmem")
        echo "    memory: VmRSS $rss MiB, VmHWM $hwm MiB (RssAnon $anon, RssFile $file, RssShmem $shmem)"

        # The strip down, then up again.
        for direction in down up; do
            menu_slide 1 height --window "$WINDOW" || fail "the key-name strip did not slide ($direction)"
            line=$LINE
            STRIP+=("$(field span_ms "$line")")
            STRIP_NOMINAL+=("$(calc "$(field intervals "$line") * 8")")
            echo "    strip $direction: $line"
        done
        # The panel shut, then open again.
        for reference in first last; do
            menu_slide 2 panel --window "$WINDOW" --reference "$reference" || fail "the panel did not slide from the menu"
            line=$LINE
            panel_figures "$line" PANEL_MENU PANEL_MENU_NOMINAL || fail "unreadable slide figures: $line"
        done
        stop_notara

        start_watch "$E2E_ROOT/map.out" map --timeout 20 || fail "slide_watch did not start"
        spawn "$E2E_ROOT/bare.log" "$BARE"
        bare_pid=$SPAWNED_PID
        watched "$E2E_ROOT/map.out" || fail "the bare window did not appear"
        line=$LINE
        sleep_until "$(awk -v t="$(field mapped_epoch "$line")" 'BEGIN { printf "%.6f", t + 3 }')"
        read -r rss hwm _ < <(memory "$bare_pid")
        B_RSS+=("$rss") B_HWM+=("$hwm")
        e2e_stop_pid "$bare_pid"

        # Notara once more with no JACK client at all, as on a desktop whose
        # sound server is not JACK: the synthesizer renders through
        # FluidSynth's file driver, MIDI asks the ALSA sequencer. Its resident
        # set is then Notara's own, with no share of JACK's segment.
        start_watch "$E2E_ROOT/map.out" map --timeout 20 || fail "slide_watch did not start"
        NOTARA_MIDI_API=alsa NOTARA_AUDIO_DRIVER=file launch_notara
        watched "$E2E_ROOT/map.out" || fail "Notara without JACK did not appear"
        line=$LINE
        sleep_until "$(awk -v t="$(field mapped_epoch "$line")" 'BEGIN { printf "%.6f", t + 3 }')"
        read -r rss _ anon file shmem < <(memory "$NOTARA_PID")
        N_ALONE+=("$rss")
        echo "    memory without JACK: VmRSS $rss MiB (RssAnon $anon, RssFile $file, RssShmem $shmem)"
        stop_notara
    done
    read -r n_med n_min n_max < <(stats "${N_RSS[@]}")
    read -r b_med b_min b_max < <(stats "${B_RSS[@]}")
    row "memory VmRSS 3 s after map" "$(cell "$n_med" "$n_min" "$n_max" MiB)" "$(cell "$b_med" "$b_min" "$b_max" MiB)" \
        "$(div "$n_med" "$b_med")" "Notara <= 60 MiB"
    read -r n_med n_min n_max < <(stats "${N_HWM[@]}")
    read -r b_med b_min b_max < <(stats "${B_HWM[@]}")
    row "memory VmHWM (peak)" "$(cell "$n_med" "$n_min" "$n_max" MiB)" "$(cell "$b_med" "$b_min" "$b_max" MiB)" \
        "$(div "$n_med" "$b_med")" "-"
    read -r p_med p_min p_max < <(stats "${N_PRIVATE[@]}")
    read -r s_med _ _ < <(stats "${N_SHMEM[@]}")
    row "  of it RssAnon+RssFile" "$(cell "$p_med" "$p_min" "$p_max" MiB)" "-" "-" "(RssShmem $s_med MiB: JACK's segment)"
    read -r n_med n_min n_max < <(stats "${N_ALONE[@]}")
    read -r b_med b_min b_max < <(stats "${B_RSS[@]}")
    row "memory VmRSS, no JACK client" "$(cell "$n_med" "$n_min" "$n_max" MiB)" "$(cell "$b_med" "$b_min" "$b_max" MiB)" \
        "$(div "$n_med" "$b_med")" "Notara <= 60 MiB"

    # slide_row FIGURE SPANS NOMINALS: the ratio of the median span to the
    # nominal span (each slide's nominal follows the ticks it was seen for).
    slide_row() {
        local name=$1 med min max nom
        local -n seen=$2 expected=$3
        read -r med min max < <(stats "${seen[@]}")
        read -r nom _ _ < <(stats "${expected[@]}")
        row "$name" "$(cell "$med" "$min" "$max" ms)" "$nom ms nominal" "$(div "$med" "$nom")" "ratio 0.90-1.10"
    }
    slide_row "panel slide at start-up" PANEL_START PANEL_START_NOMINAL
    slide_row "  start-up, first paint to end" PAINT_END PAINT_END_NOMINAL
    slide_row "panel slide from the menu" PANEL_MENU PANEL_MENU_NOMINAL
    slide_row "key-name strip slide" STRIP STRIP_NOMINAL
}
wanted slides && bench_slides

# ----------------------------------------------------------------- latency --
# jack_midi_latency_test's messages go round through Notara's pass-through
# (its input is the first JACK MIDI output present at start-up, its output a
# port named like the GS synthesizer) and through the RtMidi baseline.
bench_latency() {
    echo "MIDI pass-through latency: $LATENCY_RUNS runs each of $LATENCY_SAMPLES messages ..."
    # latency_ports: the latency test's ports in LAT_OUT and LAT_IN, once there.
    latency_ports() {
        local i ports
        for ((i = 0; i < 100; i++)); do
            ports=$(jack_lsp 2>/dev/null | grep '^jack_midi_latency_test')
            LAT_OUT=$(grep ':out$' <<<"$ports" | head -n1)
            LAT_IN=$(grep ':in$' <<<"$ports" | head -n1)
            [[ -n $LAT_OUT && -n $LAT_IN ]] && return 0
            sleep 0.05
        done
        return 1
    }
    # ports_gone: waits until no latency test client is left.
    ports_gone() {
        local i
        for ((i = 0; i < 100; i++)); do
            jack_lsp 2>/dev/null | grep -q '^jack_midi_latency_test' || return 0
            sleep 0.05
        done
        return 1
    }
    start_latency_test() {
        ports_gone || fail "an earlier latency test is still on the JACK server"
        # A lost message ends the test without figures after the timeout (s).
        spawn "$E2E_ROOT/latency.log" jack_midi_latency_test -s "$LATENCY_SAMPLES" -t 2
        LAT_PID=$SPAWNED_PID
        latency_ports || fail "jack_midi_latency_test did not register its ports"
    }
    # latency_run IN OUT [slides]: one test through the pass-through with input
    # port IN and output port OUT; "avg worst sent received xruns" in LATENCY.
    latency_run() {
        local in=$1 out=$2 slides=${3:-} toggles=0
        [[ -n ${LAT_PID:-} ]] || start_latency_test
        jack_connect "$LAT_OUT" "$in" 2>/dev/null
        jack_connect "$out" "$LAT_IN" 2>/dev/null
        if [[ -n $slides ]]; then
            while kill -0 "$LAT_PID" 2>/dev/null; do
                menu 2 >/dev/null 2>&1 && ((toggles++))
                sleep 0.15
            done
        fi
        wait_exit "$LAT_PID" 60 || fail "jack_midi_latency_test did not end within 60 s"
        LAT_PID=
        cat "$E2E_ROOT/latency.log" >>"$LOG"
        LATENCY=$(awk -v toggles="$toggles" '
            /^Average latency:/ { avg = $3 }
            /^Highest latency:/ { high = $3 }
            /^Messages sent:/ { sent = $3 }
            /^Messages received:/ { got = $3 }
            /^Xruns:/ { xruns = $2 }
            END { printf "%s %s %s %s %s %s\n", avg == "" ? "n/a" : avg, high == "" ? "n/a" : high, sent + 0, got + 0, xruns + 0, toggles }' \
            "$E2E_ROOT/latency.log")
    }

    spawn "$E2E_ROOT/sink.log" "$PASSTHROUGH" --sink --name "Microsoft GS Wavetable Synth"
    SINK_PID=$SPAWNED_PID
    start_latency_test # the first MIDI output Notara sees, so it opens its input
    start_notara_main
    for ((i = 0; i < 100; i++)); do
        NOTARA_IN=$(jack_lsp 2>/dev/null | grep -m1 '^Notara[^:]*:MIDI in$')
        NOTARA_OUT=$(jack_lsp 2>/dev/null | grep -m1 '^Notara[^:]*:MIDI out$')
        [[ -n $NOTARA_IN && -n $NOTARA_OUT ]] && break
        sleep 0.1
    done
    [[ -n $NOTARA_IN && -n $NOTARA_OUT ]] || { jack_lsp -c >&2; fail "Notara did not open its JACK MIDI ports"; }
    spawn "$E2E_ROOT/baseline.log" "$PASSTHROUGH" --name rtmidi_passthrough
    BASE_PID=$SPAWNED_PID
    # JACK may still be dropping a client that went (for about 2 s).
    for ((i = 0; i < 150; i++)); do
        BASE_IN=$(jack_lsp 2>/dev/null | grep -m1 '^rtmidi_passthrough[^:]*:MIDI in$')
        BASE_OUT=$(jack_lsp 2>/dev/null | grep -m1 '^rtmidi_passthrough[^:]*:MIDI out$')
        [[ -n $BASE_IN && -n $BASE_OUT ]] && break
        sleep 0.1
    done
    [[ -n $BASE_IN && -n $BASE_OUT ]] || { cat "$E2E_ROOT/baseline.log" >&2; fail "the RtMidi baseline did not open its ports"; }

    # measure_latency NAME [slides]: one test that came to its end; a test
    # that lost a message has no figures and is done again, twice at most.
    measure_latency() {
        local name=$1 slides=${2:-} sent got xruns toggles
        for _ in 1 2 3; do
            if [[ $name == notara ]]; then
                latency_run "$NOTARA_IN" "$NOTARA_OUT" "$slides"
            else
                latency_run "$BASE_IN" "$BASE_OUT"
            fi
            read -r AVG HIGH sent got xruns toggles <<<"$LATENCY"
            LOST=$((LOST + sent - got)) XRUNS=$((XRUNS + xruns))
            echo "    $name${slides:+ while sliding ($toggles menu toggles)}: average $AVG ms, highest $HIGH ms," \
                "$got of $sent back, $xruns xruns"
            TOGGLES=$toggles
            [[ $AVG != n/a ]] && return 0
        done
        return 1
    }
    N_AVG=() N_HIGH=() B_AVG=() B_HIGH=()
    for ((run = 0; run < LATENCY_RUNS; run++)); do
        if ((run % 2 == 0)); then order=(notara base); else order=(base notara); fi
        for name in "${order[@]}"; do
            measure_latency "$name" || continue
            if [[ $name == notara ]]; then N_AVG+=("$AVG") N_HIGH+=("$HIGH"); else B_AVG+=("$AVG") B_HIGH+=("$HIGH"); fi
        done
    done
    ((${#N_AVG[@]} && ${#B_AVG[@]})) || fail "no latency test came to an end with figures"
    read -r n_med n_min n_max < <(stats "${N_AVG[@]}")
    read -r b_med b_min b_max < <(stats "${B_AVG[@]}")
    row "MIDI latency, average" "$(cell "$n_med" "$n_min" "$n_max" ms)" "$(cell "$b_med" "$b_min" "$b_max" ms)" \
        "$(div "$n_med" "$b_med")" "ratio <= 1.05"
    read -r n_med n_min n_max < <(stats "${N_HIGH[@]}")
    read -r b_med b_min b_max < <(stats "${B_HIGH[@]}")
    row "MIDI latency, worst" "$(cell "$n_med" "$n_min" "$n_max" ms)" "$(cell "$b_med" "$b_min" "$b_max" ms)" \
        "$(div "$n_med" "$b_med")" "Notara - base <= $PERIOD_MS ms (period): $(calc "$n_med - $b_med")"
    # And once more while the panel slides shut and open from the menu.
    measure_latency notara slides
    s_avg=$AVG s_high=$HIGH toggles=$TOGGLES
    # ratio_of A B: A / B, or n/a when the test gave no figure.
    ratio_of() { if [[ $1 == n/a ]]; then echo n/a; else div "$1" "$2"; fi; }
    read -r ba_med _ _ < <(stats "${B_AVG[@]}")
    row "MIDI latency while sliding, avg" "$s_avg ms ($toggles menu toggles)" "$ba_med ms (median above)" \
        "$(ratio_of "$s_avg" "$ba_med")" "ratio <= 1.05"
    row "MIDI latency while sliding, worst" "$s_high ms" "$b_med ms (median above)" \
        "$(ratio_of "$s_high" "$b_med")" "Notara - base <= $PERIOD_MS ms (period)$([[ $s_high == n/a ]] || echo ": $(calc "$s_high - $b_med")")"
    stop_notara
    # The stand-in GS synthesizer would take the place of Notara's own in the
    # sound rows.
    e2e_stop_pid "$BASE_PID"
    e2e_stop_pid "$SINK_PID"
    jack_lsp >/dev/null 2>&1
}
wanted latency && bench_latency

# ------------------------------------------------------------------- sound --
# A MIDI keyboard's Note On to the first sample above -40 dBFS of Notara's
# built-in synthesizer, against FluidSynth driven directly (synth_floor) with
# the same sound font and synthesis settings. key_to_sound writes the note at
# the start of a JACK cycle and counts frames to the sound, so both sides are
# timed by the same clock of the same server. The click runs press key 60 on
# Notara's window through XTest instead, against the same floor.
bench_sound() {
    local font=${NOTARA_SOUNDFONT:-/usr/share/sounds/sf2/TimGM6mb.sf2} i geometry kx ky
    echo "key to sound: $SOUND_RUNS runs each of $SOUND_TRIALS notes (MIDI to Notara, floor, click on Notara) ..."
    [[ -r $font ]] || fail "no sound font at $font"
    # Notara opens its input on the first JACK MIDI output present at
    # start-up: a silent stand-in keyboard with that port alone. With no port
    # named like the GS synthesizer the output is the built-in synthesizer
    # (device 0). key_to_sound then plays into Notara's input port directly.
    # (Not rtmidi_passthrough: now and then its input client ran late every
    # other cycle, an xrun each time, for as long as it ran.)
    spawn "$E2E_ROOT/keyboard.log" "$BENCH/key_to_sound" --stand-in keyboard
    KEYBOARD_PID=$SPAWNED_PID
    wait_port "keyboard:out" 20 || { cat "$E2E_ROOT/keyboard.log" >&2; fail "the stand-in keyboard did not open its port"; }
    start_notara_main
    NOTARA_IN='' NOTARA_AUDIO=''
    for ((i = 0; i < 150; i++)); do
        NOTARA_IN=$(jack_lsp 2>/dev/null | grep -m1 '^Notara[^:]*:MIDI in$')
        NOTARA_AUDIO=$(jack_lsp -t 2>/dev/null | paste - - | awk -F'\t' '$1 ~ /^Notara[^:]*:/ && /audio/ { print $1 }')
        [[ -n $NOTARA_IN && -n $NOTARA_AUDIO ]] && break
        sleep 0.1
    done
    [[ -n $NOTARA_IN && -n $NOTARA_AUDIO ]] \
        || { jack_lsp -t >&2; cat "$E2E_ROOT/notara.log" >&2; fail "Notara has no MIDI input or no synthesizer on JACK"; }
    mapfile -t NOTARA_AUDIO <<<"$NOTARA_AUDIO"
    spawn "$E2E_ROOT/floor.log" "$BENCH/synth_floor" "$font"
    FLOOR_PID=$SPAWNED_PID
    for ((i = 0; i < 200; i++)); do
        grep -q '^ready' "$E2E_ROOT/floor.log" && break
        kill -0 "$FLOOR_PID" 2>/dev/null || break
        sleep 0.05
    done
    grep -q '^ready' "$E2E_ROOT/floor.log" || { cat "$E2E_ROOT/floor.log" >&2; fail "synth_floor did not start"; }
    FLOOR_IN=$(awk '$1 == "port" && / midi / && $NF == "input" { print $2; exit }' "$E2E_ROOT/floor.log")
    mapfile -t FLOOR_AUDIO < <(awk '$1 == "port" && / audio / && $NF == "output" { print $2 }' "$E2E_ROOT/floor.log")
    [[ -n $FLOOR_IN && ${#FLOOR_AUDIO[@]} -gt 0 ]] || { cat "$E2E_ROOT/floor.log" >&2; fail "synth_floor registered no ports"; }
    note "Notara: ${NOTARA_IN} -> ${NOTARA_AUDIO[*]}; floor: $FLOOR_IN -> ${FLOOR_AUDIO[*]}"
    # Key 60 where the end-to-end tests click it: the client area is the
    # window's bottom 462 rows (times the scale).
    geometry=$(xdotool getwindowgeometry --shell "$WINDOW") || fail "xdotool getwindowgeometry failed"
    read -r kx ky <<<"$(notara_key_point 60)"
    CLICK_AT="$(($(sed -n 's/^X=//p' <<<"$geometry") + kx * SCALE)),$(($(sed -n 's/^Y=//p' <<<"$geometry") \
        + $(sed -n 's/^HEIGHT=//p' <<<"$geometry") - (462 - ky) * SCALE))"
    note "key 60 at $CLICK_AT on the screen"

    # click_target_clear: Notara shows its main window alone (no box such as
    # "could not open the MIDI device" over it), and that window is the one
    # under the click point.
    click_target_clear() {
        local shown under
        shown=$(xdotool search --all --onlyvisible --pid "$NOTARA_PID" --name '.*' 2>/dev/null)
        [[ $shown == "$WINDOW" ]] || { e2e_evidence; fail "Notara shows more than its main window; no click"; }
        under=$(xdotool mousemove "${CLICK_AT%,*}" "${CLICK_AT#*,}" getmouselocation --shell | sed -n 's/^WINDOW=//p')
        [[ $under == "$WINDOW" ]] || { e2e_evidence; fail "window $under, not Notara's $WINDOW, is under $CLICK_AT"; }
    }

    # sound_run NAME: one key_to_sound run; the counted trials' ms in TRIAL_MS.
    sound_run() {
        local name=$1 args=() port med min max frames ok lost warm xruns
        if [[ $name == notara ]]; then
            args=(--midi-to "$NOTARA_IN")
            for port in "${NOTARA_AUDIO[@]}"; do args+=(--audio-from "$port"); done
        elif [[ $name == click ]]; then
            click_target_clear
            args=(--click "$CLICK_AT")
            for port in "${NOTARA_AUDIO[@]}"; do args+=(--audio-from "$port"); done
        else
            args=(--midi-to "$FLOOR_IN")
            for port in "${FLOOR_AUDIO[@]}"; do args+=(--audio-from "$port"); done
        fi
        timeout 120 "$BENCH/key_to_sound" "${args[@]}" --trials "$SOUND_TRIALS" \
            >"$E2E_ROOT/sound.out" 2>"$E2E_ROOT/sound.log"
        local status=$?
        cat "$E2E_ROOT/sound.log" >>"$LOG"
        ((status == 0)) || { cat "$E2E_ROOT/sound.log" >&2; fail "key_to_sound ($name) exited with status $status"; }
        read -r med min max frames ok lost <"$E2E_ROOT/sound.out"
        mapfile -t TRIAL_MS < <(awk '$1 == "trial" && $4 ~ /^ms=/ { print substr($4, 4) }' "$E2E_ROOT/sound.log")
        warm=$(awk '$1 == "warm-up" { print ($3 == "lost" ? "lost" : substr($4, 4) " ms"); exit }' "$E2E_ROOT/sound.log")
        xruns=$(awk '/xruns$/ { print $2 }' "$E2E_ROOT/sound.log")
        SOUND_LOST=$((SOUND_LOST + lost))
        RUN_MAX=$max
        echo "    $name: median $med ms ($frames frames), $min-$max ms, $ok heard, $lost lost; warm-up $warm; ${xruns:-?} xruns"
    }
    N_SOUND=() F_SOUND=() N_WORST=() F_WORST=() C_SOUND=()
    for ((run = 0; run < SOUND_RUNS; run++)); do
        if ((run % 2 == 0)); then order=(notara floor); else order=(floor notara); fi
        # The click last: the MIDI runs have shown Notara up and connected.
        for name in "${order[@]}" click; do
            sound_run "$name"
            case $name in
                notara) N_SOUND+=("${TRIAL_MS[@]}") N_WORST+=("$RUN_MAX") ;;
                floor) F_SOUND+=("${TRIAL_MS[@]}") F_WORST+=("$RUN_MAX") ;;
                click) C_SOUND+=("${TRIAL_MS[@]}"); xdotool mousemove 0 0 ;;
            esac
        done
    done
    read -r n_med n_min n_max < <(stats "${N_SOUND[@]}")
    read -r f_med f_min f_max < <(stats "${F_SOUND[@]}")
    read -r c_med c_min c_max < <(stats "${C_SOUND[@]}")
    echo "  Notara (ms): median $n_med, $n_min-$n_max over ${#N_SOUND[@]} notes"
    echo "  floor  (ms): median $f_med, $f_min-$f_max over ${#F_SOUND[@]} notes"
    echo "  click  (ms): median $c_med, $c_min-$c_max over ${#C_SOUND[@]} notes;" \
        "window share (click - MIDI medians): $(calc "$c_med - $n_med") ms;" \
        "over the floor plus half a period, where a free click would fall: $(calc "$c_med - $f_med - $PERIOD_MS / 2") ms"
    row "key to sound (MIDI), Notara" "$(cell "$n_med" "$n_min" "$n_max" ms)" "$(cell "$f_med" "$f_min" "$f_max" ms) floor" \
        "$(div "$n_med" "$f_med")" "Notara - floor <= 10 ms: $(calc "$n_med - $f_med")"
    local click_row=("key to sound (click), Notara" "$(cell "$c_med" "$c_min" "$c_max" ms)" \
        "$(cell "$f_med" "$f_min" "$f_max" ms) floor" "$(div "$c_med" "$f_med")" "Notara - floor <= 10 ms: $(calc "$c_med - $f_med")")
    read -r n_med n_min n_max < <(stats "${N_WORST[@]}")
    read -r f_med f_min f_max < <(stats "${F_WORST[@]}")
    row "key to sound (MIDI), worst" "$(cell "$n_med" "$n_min" "$n_max" ms)" "$(cell "$f_med" "$f_min" "$f_max" ms) floor" \
        "$(div "$n_med" "$f_med")" "- (Notara - floor: $(calc "$n_med - $f_med"))"
    row "${click_row[@]}"
    e2e_stop_pid "$FLOOR_PID"
    stop_notara
    e2e_stop_pid "$KEYBOARD_PID"
}
wanted sound && bench_sound
# shellcheck source-path=SCRIPTDIR source=bench/pulse_rows.sh
wanted pulse && source "$ROOT/bench/pulse_rows.sh" && bench_pulse

# -------------------------------------------------------- one turn (CPU) --
bench_turn() {
    echo "one turn of the drill: Google Benchmark, 10 repetitions ..."
    QT_QPA_PLATFORM=offscreen "$BENCH/turn_benchmark" --benchmark_repetitions=10 --benchmark_format=csv \
        >"$E2E_ROOT/turn.csv" 2>>"$LOG" || { tail -n 20 "$LOG" >&2; fail "turn_benchmark failed"; }
    # Repetition lines carry the bare name, aggregates a suffix. CPU time is the
    # program's own cost; wall time adds what the machine's load takes from it.
    reps() { awk -F, -v n="\"$1\"" -v c="$2" '$1 == n { print $c }' "$E2E_ROOT/turn.csv"; }
    for clock in cpu:4 wall:3; do
        mapfile -t TURN < <(reps BM_OneTurn "${clock#*:}")
        mapfile -t DECODE < <(reps BM_DecodeOneNotePicture "${clock#*:}")
        ((${#TURN[@]} && ${#DECODE[@]})) || { cat "$E2E_ROOT/turn.csv" >&2; fail "no repetitions in turn_benchmark's output"; }
        read -r n_med n_min n_max < <(stats "${TURN[@]}")
        read -r b_med b_min b_max < <(stats "${DECODE[@]}")
        row "one turn of the drill, ${clock%:*} time" "$(cell "$n_med" "$n_min" "$n_max" us)" \
            "$(cell "$b_med" "$b_min" "$b_max" us) decode" "$(div "$n_med" "$b_med")" "Notara < 1000 us"
    done
}
wanted turn && bench_turn

# ---------------------------------------------------- reading lines (CPU) --
bench_lines() {
    echo "a reading line: Google Benchmark, 10 repetitions ..."
    QT_QPA_PLATFORM=offscreen "$BENCH/line_benchmark" --benchmark_repetitions=10 --benchmark_format=csv \
        >"$E2E_ROOT/lines.csv" 2>>"$LOG" || { tail -n 20 "$LOG" >&2; fail "line_benchmark failed"; }
    reps() { awk -F, -v n="\"$1\"" '$1 == n { print $4 }' "$E2E_ROOT/lines.csv"; }
    mapfile -t PICTURE < <(reps BM_DrawStaffPicture)
    mapfile -t LINE < <(reps BM_GenerateAndDrawLineOf12)
    mapfile -t REDRAW < <(reps BM_RedrawAfterANote)
    ((${#PICTURE[@]} && ${#LINE[@]} && ${#REDRAW[@]})) || { cat "$E2E_ROOT/lines.csv" >&2; fail "no repetitions in line_benchmark's output"; }
    read -r b_med b_min b_max < <(stats "${PICTURE[@]}")
    read -r n_med n_min n_max < <(stats "${LINE[@]}")
    row "line of 12 made and drawn, 2x" "$(cell "$n_med" "$n_min" "$n_max" us)" \
        "$(cell "$b_med" "$b_min" "$b_max" us) staff picture" "$(div "$n_med" "$b_med")" "Notara < 8000 us"
    read -r n_med n_min n_max < <(stats "${REDRAW[@]}")
    row "line redrawn after a note, 2x" "$(cell "$n_med" "$n_min" "$n_max" us)" \
        "$(cell "$b_med" "$b_min" "$b_max" us) staff picture" "$(div "$n_med" "$b_med")" "Notara < 8000 us"
}
wanted lines && bench_lines

# ------------------------------------------------------------------ sizes --
bench_sizes() {
    size() { stat -c %s "$1"; }
    stripped() { strip -o "$E2E_ROOT/stripped" "$1" && size "$E2E_ROOT/stripped"; }
    folder() { find "$ROOT/resources/$1" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }
    kib() { awk -v b="$1" 'BEGIN { printf "%.0f KiB", b / 1024 }'; }
    n_full=$(size "$NOTARA_BIN") n_strip=$(stripped "$NOTARA_BIN")
    b_full=$(size "$BARE") b_strip=$(stripped "$BARE")
    row "executable, unstripped" "$(kib "$n_full")" "$(kib "$b_full")" "$(div "$n_full" "$b_full")" "-"
    row "executable, stripped" "$(kib "$n_strip")" "$(kib "$b_strip")" "$(div "$n_strip" "$b_strip")" "-"
    # The sound and MIDI module, loaded after the first paint.
    module="$(dirname "$NOTARA_BIN")/libnotara-sound.so"
    row "sound module, stripped" "$(kib "$(stripped "$module")")" "-" "-" "loaded after the first paint"
    notes=$(folder notes) keys=$(folder keys) ui=$(folder ui)
    row "pictures notes+keys+ui" "$(kib $((notes + keys + ui)))" "-" "-" "$(kib "$notes") + $(kib "$keys") + $(kib "$ui")"
}
wanted sizes && bench_sizes

# ------------------------------------------------------------------ table --
echo
echo "Notara benchmarks, $(date '+%Y-%m-%d %H:%M'), $(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null)$(git -C "$ROOT" diff --quiet 2>/dev/null || echo '+changes'), Release"
echo "Xvfb $SCREEN${QT_SCALE_FACTOR:+, QT_SCALE_FACTOR=$QT_SCALE_FACTOR}, jackd dummy $JACK_MODE, period $PERIOD_FRAMES/$RATE Hz = $PERIOD_MS ms; $(nproc) cores; ${LOCK_NOTE:-shared instance lock}"
echo "load average before $LOAD_BEFORE, after $(load); $((SECONDS - STARTED)) s"
echo "median (min-max); start-up $RUNS launches each, slides/memory $SLIDE_ROUNDS launches, latency $LATENCY_RUNS x $LATENCY_SAMPLES messages each, sound $SOUND_RUNS x $SOUND_TRIALS notes each"
printf '%-33s | %-28s | %-34s | %-6s | %s\n' figure Notara baseline ratio target
printf '%s\n' "----------------------------------+------------------------------+------------------------------------+--------+-----------------"
printf '%s\n' "${ROWS[@]}"
((LOST > 0)) && echo "note: $LOST MIDI messages did not come back"
((XRUNS > 0)) && echo "note: JACK reported $XRUNS xruns during the latency tests"
((SOUND_LOST > 0)) && echo "note: $SOUND_LOST key-to-sound notes gave no sound within 2 s"
[[ -n ${PULSE_NOTE:-} ]] && echo "note: $PULSE_NOTE"
exit 0
