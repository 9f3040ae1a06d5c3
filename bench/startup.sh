#!/usr/bin/env bash
# Start-up time, launch to first painted window, of Notara against a bare Qt
# window of the same size, on one private Xvfb. Reports figures only; it exits
# non-zero only when it could not measure.
#
#   bench/startup.sh [RUNS]      RUNS per program, at least 10 (default 15)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source-path=SCRIPTDIR/.. source=tests/e2e/lib.sh
source "$ROOT/tests/e2e/lib.sh"

RUNS=${1:-15}
[[ $RUNS =~ ^[0-9]+$ ]] || fail "RUNS must be a number, not '$RUNS'"
((RUNS >= 10)) || { note "raising RUNS from $RUNS to 10"; RUNS=10; }
BUILD="$ROOT/build-bench"
# Both programs paint these non-black: a white key below the black keys' ends
# and the background above the staff (Notara's window has a menu bar, the bare
# one has none; both points stay inside the same kind of area either way).
PROBES=(--probe "152,653" --probe "200,300")

need_tools cmake ninja Xvfb flock jackd jack_lsp
echo "building Release in $BUILD ..."
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNOTARA_BUILD_TESTS=OFF \
    >"$E2E_ROOT/configure.log" 2>&1 || { tail -n 30 "$E2E_ROOT/configure.log" >&2; fail "configure failed"; }
cmake --build "$BUILD" --target Notara bare_window first_paint >"$E2E_ROOT/build.log" 2>&1 \
    || { tail -n 30 "$E2E_ROOT/build.log" >&2; fail "build failed"; }
FIRST_PAINT="$BUILD/bench/first_paint"
BARE="$BUILD/bench/bare_window"
export NOTARA_BIN="$BUILD/Notara"

# A black root, so the first pixel either program paints is a change.
start_xvfb 1280x1024 -br
# Notara's synthesizer needs an audio output, or a MIDI error box comes first.
start_jack

LOG="$E2E_ROOT/runs.log"
# measure NAME: one launch; the milliseconds go to MS.
measure() {
    local name=$1 copy rc
    if [[ $name == notara ]]; then
        # Another Notara would answer with its "still running" box instead.
        wait_instance_lock_free 60
        copy=$(notara_copy) || exit 1
        MS=$("$FIRST_PAINT" "${PROBES[@]}" --timeout 30 -- "$copy" 2>>"$LOG")
        rc=$?
        rm -rf "$(dirname "$copy")"
        # JACK answers nobody for about 2 s after a client was killed; wait
        # that out here, or the next Notara's start would pay for it.
        jack_lsp >/dev/null 2>&1
    else
        MS=$("$FIRST_PAINT" "${PROBES[@]}" --timeout 30 -- "$BARE" 2>>"$LOG")
        rc=$?
    fi
    if ((rc != 0)) || ! [[ $MS =~ ^[0-9]+(\.[0-9]+)?$ ]]; then
        tail -n 20 "$LOG" >&2
        fail "could not measure $name (first_paint status $rc)"
    fi
}

NOTARA_MS=()
BARE_MS=()
# Run 0 warms the caches and is not counted; the order alternates so that any
# drift and any after-effect of the previous launch fall on both alike.
for ((run = 0; run <= RUNS; run++)); do
    if ((run % 2 == 0)); then order=(notara bare); else order=(bare notara); fi
    for name in "${order[@]}"; do
        measure "$name"
        ((run == 0)) && continue
        if [[ $name == notara ]]; then NOTARA_MS+=("$MS"); else BARE_MS+=("$MS"); fi
    done
    printf '\r  run %d/%d' "$run" "$RUNS" >&2
done
echo >&2

# stats V...: median min max q1 q3 (quartiles interpolated linearly).
stats() {
    printf '%s\n' "$@" | sort -g | awk '
        { v[NR] = $1 }
        function q(p,   h, l) { h = (NR - 1) * p + 1; l = int(h); return v[l] + (h - l) * (v[l + 1 < NR ? l + 1 : NR] - v[l]) }
        END { printf "%.1f %.1f %.1f %.1f %.1f\n", q(0.5), v[1], v[NR], q(0.25), q(0.75) }'
}
read -r n_med n_min n_max n_q1 n_q3 < <(stats "${NOTARA_MS[@]}")
read -r b_med b_min b_max b_q1 b_q3 < <(stats "${BARE_MS[@]}")
ratio=$(awk -v a="$n_med" -v b="$b_med" 'BEGIN { printf "%.2f", a / b }')

echo
echo "Start-up, launch to first painted window: Xvfb 1280x1024, $RUNS runs each, interleaved, 1 warm-up each"
printf '%-12s %10s %17s %17s\n' program "median ms" "min-max ms" "IQR (q1-q3) ms"
printf '%-12s %10s %17s %17s\n' Notara "$n_med" "$n_min-$n_max" "$n_q1-$n_q3"
printf '%-12s %10s %17s %17s\n' "bare window" "$b_med" "$b_min-$b_max" "$b_q1-$b_q3"
printf 'ratio of medians Notara / bare: %s   (target ≤ 1.3)\n' "$ratio"
echo "Notara runs (ms): ${NOTARA_MS[*]}"
echo "bare runs (ms):   ${BARE_MS[*]}"
