# The pulse rows of bench/run_all.sh, which sources this file and lends it
# its helpers (spawn, row, cell, stats, start_notara_main...) and its JACK
# server: key to sound on a desktop sound server, and the underruns of a held
# chord. See bench/README.md.
# shellcheck shell=bash

# start_pulse: a private PulseAudio with one null sink and no hardware,
# reached through PULSE_SERVER; its log, at debug level, names each underrun.
start_pulse() {
    local dir="$E2E_ROOT/pulse" i
    mkdir -p "$dir"
    cat >"$dir/server.pa" <<EOF
load-module module-null-sink sink_name=notara_bench sink_properties=device.description=notara_bench
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
set-default-sink notara_bench
EOF
    PULSE_LOG="$E2E_ROOT/pulse.log"
    # HOME as well: the server keeps its cookie and state under it.
    spawn "$PULSE_LOG" env HOME="$dir" pulseaudio -n -F "$dir/server.pa" --daemonize=no --exit-idle-time=-1 \
        --use-pid-file=no --system=no --log-target=stderr --log-level=debug
    PULSE_PID=$SPAWNED_PID
    export PULSE_SERVER="unix:$dir/native"
    for ((i = 0; i < 100; i++)); do
        pactl info >/dev/null 2>&1 && return 0
        kill -0 "$PULSE_PID" 2>/dev/null || break
        sleep 0.1
    done
    tail -n 20 "$PULSE_LOG" >&2
    fail "the private PulseAudio did not start"
}

# Two processes that never sleep, one per core of the usual two.
busy_start() {
    BUSY_PIDS=()
    for _ in 1 2; do
        spawn /dev/null yes
        BUSY_PIDS+=("$SPAWNED_PID")
    done
}
busy_stop() {
    local pid
    for pid in "${BUSY_PIDS[@]}"; do e2e_stop_pid "$pid"; done
    BUSY_PIDS=()
}

# pulse_run KIND LOAD: one pulse_key_to_sound run of SOUND_TRIALS notes; the
# counted trials' ms in TRIAL_MS, the server's view of the stream in STREAM.
pulse_run() {
    local kind=$1 load=$2 args=() med min max ok lost status
    case $kind in
        notara) args=(--midi-to "$NOTARA_IN") ;;
        synth) args=(--synth) ;;
        default) args=(--fluidsynth "0,0") ;;
        click) args=(--click) ;;
    esac
    timeout 120 "${DESKTOP_USER[@]}" "$BENCH/pulse_key_to_sound" "${args[@]}" --font "$PULSE_FONT" \
        --trials "$SOUND_TRIALS" >"$E2E_ROOT/pulse.out" 2>"$E2E_ROOT/pulse_run.log"
    status=$?
    cat "$E2E_ROOT/pulse_run.log" >>"$LOG"
    ((status == 0)) || { cat "$E2E_ROOT/pulse_run.log" >&2; fail "pulse_key_to_sound ($kind) exited with status $status"; }
    read -r med min max ok lost <"$E2E_ROOT/pulse.out"
    mapfile -t TRIAL_MS < <(awk '$1 == "trial" && $3 ~ /^ms=/ { print substr($3, 4) }' "$E2E_ROOT/pulse_run.log")
    # What the server made of each playback stream's buffer.
    STREAM=$(awk '$1 == "stream" { $1 = ""; printf "%s", $0 }' "$E2E_ROOT/pulse_run.log")
    SOUND_LOST=$((SOUND_LOST + lost))
    echo "    $kind ($load): median $med ms, $min-$max ms, $ok heard, $lost lost;${STREAM}"
}

# pulse_hold KIND LOAD: a chord held for PULSE_HOLD seconds; "underruns gaps"
# in HELD.
pulse_hold() {
    local kind=$1 load=$2 args=() underruns gaps gap_ms peak status
    case $kind in
        synth) args=(--synth) ;;
        default) args=(--fluidsynth "0,0") ;;
    esac
    timeout $((PULSE_HOLD + 60)) "${DESKTOP_USER[@]}" "$BENCH/pulse_key_to_sound" "${args[@]}" --font "$PULSE_FONT" \
        --hold "$PULSE_HOLD" --server-log "$PULSE_LOG" >"$E2E_ROOT/pulse.out" 2>"$E2E_ROOT/pulse_run.log"
    status=$?
    cat "$E2E_ROOT/pulse_run.log" >>"$LOG"
    ((status == 0)) || { cat "$E2E_ROOT/pulse_run.log" >&2; fail "pulse_key_to_sound --hold ($kind) exited with status $status"; }
    read -r underruns gaps gap_ms peak <"$E2E_ROOT/pulse.out"
    HELD="$underruns $gaps"
    echo "    $kind held ($load): $underruns underruns in the server's log, $gaps gaps ($gap_ms ms) in the recording," \
        "peak $peak dBFS"
}

bench_pulse() {
    local i run kind load order rise floor floor_cell tag c_med n_med n_min n_max s_med s_min s_max
    local d_med d_min d_max s_under s_gaps d_under d_gaps
    echo "pulse: key to sound on a private PulseAudio, $PULSE_RUNS runs each of $SOUND_TRIALS notes idle, one busy;" \
        "a chord held ${PULSE_HOLD} s idle and busy ..."
    # Notara's synthesizer takes NOTARA_SOUNDFONT too.
    PULSE_FONT=${NOTARA_SOUNDFONT:-/usr/share/sounds/sf2/TimGM6mb.sf2}
    [[ -r $PULSE_FONT ]] || fail "no sound font at $PULSE_FONT"
    start_pulse
    # A desktop user's programs have no realtime rights, so FluidSynth's render
    # thread runs at normal priority; the server keeps the realtime threads
    # rtkit would give it on a desktop.
    DESKTOP_USER=(prlimit --rtprio=0)
    setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice true 2>/dev/null \
        && DESKTOP_USER+=(setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice)
    read -r rise _ < <("${DESKTOP_USER[@]}" "$BENCH/pulse_key_to_sound" --rise --font "$PULSE_FONT" 2>>"$LOG") \
        || fail "pulse_key_to_sound --rise failed"

    # Notara as on a desktop: its own choice of driver (the first that starts
    # of its list, pulseaudio first), its MIDI input on the stand-in keyboard.
    spawn "$E2E_ROOT/keyboard.log" "$BENCH/key_to_sound" --stand-in keyboard
    KEYBOARD_PID=$SPAWNED_PID
    wait_port "keyboard:out" 20 || { cat "$E2E_ROOT/keyboard.log" >&2; fail "the stand-in keyboard did not open its port"; }
    # shellcheck disable=SC2034 # read by launch_notara in run_all.sh
    LAUNCHER=("${DESKTOP_USER[@]}")
    NOTARA_AUDIO_DRIVER='' start_notara_main
    # shellcheck disable=SC2034 # read by launch_notara in run_all.sh
    LAUNCHER=()
    NOTARA_IN=''
    for ((i = 0; i < 150; i++)); do
        NOTARA_IN=$(jack_lsp 2>/dev/null | grep -m1 '^Notara[^:]*:MIDI in$')
        # shellcheck disable=SC2153 # set by start_notara_main
        [[ -n $NOTARA_IN ]] && pactl list sink-inputs 2>/dev/null | grep -q "application.process.id = \"$NOTARA_PID\"" \
            && break
        NOTARA_IN=''
        sleep 0.1
    done
    [[ -n $NOTARA_IN ]] || { pactl list sink-inputs >&2; cat "$E2E_ROOT/notara.log" >&2; fail "Notara has no MIDI input or no stream on the PulseAudio server"; }

    declare -A MS=()
    for ((run = 0; run <= PULSE_RUNS; run++)); do
        load=idle
        ((run == PULSE_RUNS)) && { load=busy; busy_start; }
        order=(notara synth default click)
        # Each run starts with the next sender, so none always comes first.
        order=("${order[@]:run % 4}" "${order[@]:0:run % 4}")
        for kind in "${order[@]}"; do
            pulse_run "$kind" "$load"
            MS[$kind.$load]+=" ${TRIAL_MS[*]}"
        done
        [[ $load == busy ]] && busy_stop
    done
    stop_notara
    e2e_stop_pid "$KEYBOARD_PID"

    declare -A HOLDS=()
    for load in idle busy; do
        [[ $load == busy ]] && busy_start
        for kind in synth default; do
            pulse_hold "$kind" "$load"
            HOLDS[$kind.$load]=$HELD
        done
        [[ $load == busy ]] && busy_stop
    done

    # figures KIND LOAD: "median min max" of that sender's notes.
    figures() {
        local all
        read -ra all <<<"${MS[$1.$2]}"
        stats "${all[@]}"
    }
    for load in idle busy; do
        read -r c_med _ _ < <(figures click "$load")
        floor=$(calc "$c_med + $rise")
        floor_cell="$floor ms (click $c_med + rise $rise)"
        read -r n_med n_min n_max < <(figures notara "$load")
        read -r s_med s_min s_max < <(figures synth "$load")
        read -r d_med d_min d_max < <(figures default "$load")
        echo "  $load: Notara $n_med, SynthOutput $s_med, FluidSynth's default $d_med, click $c_med ms (medians);" \
            "window share (Notara - SynthOutput): $(calc "$n_med - $s_med") ms"
        tag=pulse
        [[ $load == busy ]] && tag="pulse, busy"
        row "$tag: Notara" "$(cell "$n_med" "$n_min" "$n_max" ms)" "$floor_cell" \
            "$(div "$n_med" "$floor")" "Notara - floor <= 10 ms: $(calc "$n_med - $floor")"
        row "$tag: Synth" "$(cell "$s_med" "$s_min" "$s_max" ms)" "$floor_cell" \
            "$(div "$s_med" "$floor")" "window share (Notara - Synth): $(calc "$n_med - $s_med") ms"
        row "$tag: FluidSynth default" "$(cell "$d_med" "$d_min" "$d_max" ms)" "$floor_cell" \
            "$(div "$d_med" "$floor")" "before: default - floor = $(calc "$d_med - $floor") ms"
    done
    for load in idle busy; do
        read -r s_under s_gaps <<<"${HOLDS[synth.$load]}"
        read -r d_under d_gaps <<<"${HOLDS[default.$load]}"
        row "pulse chord ${PULSE_HOLD} s, $load: Synth" "$s_under underruns, $s_gaps gaps" \
            "default: $d_under underruns, $d_gaps gaps" "-" "Synth: 0 underruns"
    done
    # pactl speaks the language LANGUAGE names.
    PULSE_NOTE="pulse rows on $(LANGUAGE=C pactl info 2>/dev/null | sed -n 's/^Server Name: //p') $(LANGUAGE=C \
        pactl info 2>/dev/null | sed -n 's/^Server Version: //p'), null sink $(pactl list short sinks 2>/dev/null \
        | awk '{ print $4, $5, $6 }');"
    PULSE_NOTE+=" clients without realtime rights; busy: two yes processes besides whatever else runs"
    e2e_stop_pid "$PULSE_PID"
    unset PULSE_SERVER
}
