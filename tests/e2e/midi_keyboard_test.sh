#!/usr/bin/env bash
# A MIDI keyboard end to end: a JACK client present at start-up is connected
# to Notara's input; its presses draw the keys, pass through to the output
# unchanged and are judged during a practice run, by either contract (velocity
# 127 with All Notes Off, or any velocity with Note Off); a flood of 20000 messages in
# a second neither stops nor freezes the window.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib_midi.sh"

need_tools Xvfb xdotool import compare convert jackd jack_lsp jack_midi_dump stdbuf
need_midi_send
export NOTARA_MIDI_API=jack
export NOTARA_AUDIO_DRIVER=file

KEYS_CLIENT='USB Keys'
FLOOD_COUNT=20000
FLOOD_MS=1000
# The timed checks: no key press may take this much longer to come out while
# the flood runs than the slowest of the presses just before it (the slowest,
# not the median: a loaded machine stalls a quiet press now and then), and the
# flood's own messages may not pause at the output for longer than that. A
# window thread that worked through the flood in one go would hold the presses
# for most of its second; 250 ms leaves a loaded machine's scheduling room.
MAX_EXTRA_MS=250
BASELINE_TURNS=20
START_BUTTON=(601 265 100 35)
MARK=(441 263 35 35)
# The status line under the picture slots.
STATUS=(320 304 545 17)

SHOTS="$E2E_ROOT/shots"
mkdir -p "$SHOTS"

start_xvfb 1280x1024
start_jack
# The keyboard is there before Notara starts, as a plugged-in one would be.
start_keys "$KEYS_CLIENT"
DUMP="$E2E_ROOT/dump.txt"
start_dump "$DUMP"

bin=$(notara_copy) || exit 1
start_notara "$bin" "$E2E_ROOT/notara.log"
client_origin "$NOTARA_WINDOW"
pass "main window $NOTARA_WINDOW, client area at $CLIENT_X,$CLIENT_Y"

input_connected() {
    jack_lsp -c "$KEYS_CLIENT:out" 2>/dev/null | grep -qE '^   Notara[^:]*:MIDI in$'
}
deadline=$((SECONDS + 60))
until input_connected; do
    ((SECONDS >= deadline)) && { jack_lsp -c >&2; fail "Notara's input was not connected to '$KEYS_CLIENT:out' within 60 s"; }
    sleep 0.1
done
keys_cmd "connections"
pass "Notara's input is connected to '$KEYS_CLIENT:out' ($(jack_lsp -c "$KEYS_CLIENT:out" | sed -n 2p | tr -s ' '); midi_send counts ${KEYS_REPLY#ok })"
wait_output_connected 30 || fail "Notara's MIDI output was not connected to '$GS_CLIENT:input' within 30 s"
pass "Notara's output feeds '$GS_CLIENT:input'"

# red_width SHOT X Y W H: how wide the red text in the client region is.
red_width() {
    local box
    box=$(convert "$1" -crop "${4}x${5}+$((CLIENT_X + $2))+$((CLIENT_Y + $3))" +repage \
        -fx '(r > 0.7 && g < 0.35 && b < 0.35) ? 1 : 0' -format '%@' info:) \
        || fail "could not read the status line in $1"
    echo "${box%%x*}"
}
# The connected notice is 351 pixels wide here, the notice that no
# keyboard was found 466.
screenshot "$SHOTS/connected.png"
status_width=$(red_width "$SHOTS/connected.png" "${STATUS[@]}")
((status_width >= 320 && status_width <= 400)) \
    || fail "the status line's text is $status_width pixels wide, not the connected notice's 351"
pass "the status line shows the connected notice ($status_width pixels wide)"

# --- a MIDI press draws the key and passes through unchanged ------------------
wait_key_state 60 white "$SHOTS/key60-before.png" 20 || fail "key 60 looks '$KEY_STATE' (RGB $KEY_COLOUR) before any press"
# send_for_key NOTE STATE MESSAGE SHOT: the keyboard sends MESSAGE and the
# key comes to look as STATE says. A message lost in a cycle the JACK server
# overran is sent once more.
send_for_key() {
    local xruns
    xruns=$(xrun_count)
    keys_cmd "$3"
    wait_key_state "$1" "$2" "$4" 10 && return 0
    if (($(xrun_count) > xruns)); then
        note "key $1 still looks '$KEY_STATE' 10 s after $3 and JACK overran meanwhile: sending it again"
        keys_cmd "$3"
        wait_key_state "$1" "$2" "$4" 20 && return 0
    fi
    fail "key $1 still looks '$KEY_STATE' (RGB $KEY_COLOUR) after $3; the output got '$(dump_bytes "$DUMP" "$DUMP_FROM" | paste -sd'|')'"
}
# press_release_60 SUFFIX: the keyboard presses and releases key 60, which is
# drawn pressed and at rest again.
press_release_60() {
    DUMP_FROM=$(($(dump_lines "$DUMP") + 1))
    send_for_key 60 pressed "90 3C 7F" "$SHOTS/key60-pressed$1.png"
    pressed_colour=$KEY_COLOUR
    send_for_key 60 white "B0 7B 00" "$SHOTS/key60-released$1.png"
    released_colour=$KEY_COLOUR
}
EXPECT=("90 3C 7F" "B0 7B 00")
play_expect "MIDI press and release" press_release_60 "" \
    || fail "the output received '$(paste -sd'|' <<<"$PLAY_GOT")' for 90 3C 7F and B0 7B 00, expected them unchanged and nothing else"
pass "90 3C 7F drew key 60 pressed (RGB $pressed_colour), B0 7B 00 at rest again (RGB $released_colour)"
pass "the output received exactly 90 3C 7F and B0 7B 00, unchanged"

# --- an ordinary velocity-sensitive keyboard: each key of a chord its own -----
ordinary_chord() {
    DUMP_FROM=$(($(dump_lines "$DUMP") + 1))
    send_for_key 60 pressed "90 3C 40" "$SHOTS/chord-60-on.png"
    send_for_key 64 pressed "90 40 64" "$SHOTS/chord-64-on.png"
    send_for_key 60 white "80 3C 40" "$SHOTS/chord-60-off.png"
    key_state "$SHOTS/chord-60-off.png" 64
    [[ $KEY_STATE == pressed ]] || fail "key 64 looks '$KEY_STATE' (RGB $KEY_COLOUR) after only key 60's Note Off"
    send_for_key 64 white "90 40 00" "$SHOTS/chord-64-off.png"
}
EXPECT=("90 3C 40" "90 40 64" "80 3C 40" "90 40 00")
play_expect "ordinary keyboard chord" ordinary_chord \
    || fail "the output received '$(paste -sd'|' <<<"$PLAY_GOT")' for the chord, expected its four messages unchanged"
pass "a chord at velocities 64 and 100 drew keys 60 and 64; 80 3C 40 lifted 60 alone, 90 40 00 lifted 64; all passed on unchanged"

# --- responsiveness under a flood ---------------------------------------------
# A computer key press is read by Notara's window thread, which alone sends
# its bytes: the time from xdotool's call to the key's Note On at the monitor
# is a round trip through that thread's event loop. The presses take turns
# over seven keys so a late Note On is never taken for a later press's; the
# flood uses channel 2 so its messages are told from the keys' (channel 1).
PROBE_KEYS=(z x c v b n m)
PROBE_NOTES=(24 26 28 29 2b 2d 2f)
PROBE_TURN=0
PROBE_OFFSET=$(stat -c %s "$DUMP")
PROBES_LOST=0
PROBES_DROPPED=0
FLOOD_RUNNING=""
# key_turn: presses the next key and sets TURN_MS to the time its Note On
# took; TURN_MS stays empty when the Note On never came while the JACK server
# overran (its cycle lost it), or while the flood ran: the flood fills
# Notara's output port beyond what a JACK cycle's MIDI buffer holds, and what
# does not fit is dropped, a key's Note On as well as the flood's. The flood's
# own messages at the output then show whether the window thread stalled.
key_turn() {
    local k=$((PROBE_TURN % ${#PROBE_KEYS[@]})) t0 hit rest xruns deadline=$((SECONDS + 10)) flood=$FLOOD_RUNNING
    PROBE_TURN=$((PROBE_TURN + 1))
    TURN_MS=""
    xruns=$(xrun_count)
    t0=$EPOCHREALTIME
    [[ -n $flood ]] && deadline=$((SECONDS + 2))
    xdotool key "${PROBE_KEYS[k]}" || fail "xdotool key ${PROBE_KEYS[k]} failed"
    while :; do
        hit=$(tail -c +$((PROBE_OFFSET + 1)) "$DUMP" | grep -m1 -b -F ": 90 ${PROBE_NOTES[k]} 7f ")
        [[ -n $hit ]] && break
        kill -0 "$NOTARA_PID" 2>/dev/null || fail "Notara died (see $E2E_ROOT/notara.log)"
        if ((SECONDS >= deadline)); then
            if ((PROBES_LOST < 10 && $(xrun_count) > xruns)); then
                PROBES_LOST=$((PROBES_LOST + 1))
                note "the Note On of ${PROBE_KEYS[k]} never came; the JACK server overran meanwhile"
                return 0
            fi
            if [[ -n $flood ]] && ((PROBES_DROPPED < 10)); then
                PROBES_DROPPED=$((PROBES_DROPPED + 1))
                note "the Note On of ${PROBE_KEYS[k]} never came: the flood filled the output port"
                return 0
            fi
            fail "a press of ${PROBE_KEYS[k]} brought no 90 ${PROBE_NOTES[k]^^} 7F within 10 s ($PROBES_LOST lost before): the window thread is stuck"
        fi
        sleep 0.005
    done
    rest=${hit#*:}
    PROBE_OFFSET=$((PROBE_OFFSET + ${hit%%:*} + ${#rest} + 1))
    TURN_MS=$(awk -v a="$t0" -v b="${rest%% *}" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
}
# stats VALUES...: "median worst" of the numbers.
stats() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f %.1f", v[int((NR + 1) / 2)], v[NR] }'
}

# flood_round: a baseline of quiet presses right before the flood, then
# presses while the flood runs. Sets the medians and worsts, the flood
# messages that came through (PASSED), and ROUND_LOST, the presses whose Note
# On a JACK overrun swallowed: such a round proves nothing, as the lost one may
# be the press that waited.
flood_round() {
    local baseline=() during=() lost_before after_end deadline flood_from flood_xruns lines counts on off
    while ((${#baseline[@]} < BASELINE_TURNS)); do
        key_turn
        [[ -n $TURN_MS ]] && baseline+=("$TURN_MS")
        sleep 0.02
    done
    read -r base_median base_worst <<<"$(stats "${baseline[@]}")"
    note "quiet key round trips (ms): ${baseline[*]}"

    flood_from=$(($(dump_lines "$DUMP") + 1))
    flood_xruns=$(xrun_count)
    lost_before=$PROBES_LOST
    FLOOD_RUNNING=1
    printf 'flood %d %d 3C 1\n' "$FLOOD_COUNT" "$FLOOD_MS" >&"$KEYS_FD" || fail "could not start the flood"
    KEYS_REPLIES=$((KEYS_REPLIES + 1))
    after_end=""
    deadline=$((SECONDS + 120))
    # Turns go on while the flood lasts and a second more, while Notara may
    # still be working through what it queued.
    while :; do
        key_turn
        [[ -n $TURN_MS ]] && during+=("$TURN_MS")
        if [[ -z $after_end ]] && (($(grep -cE '^(ok|error|timeout)' "$KEYS_OUT") >= KEYS_REPLIES)); then
            after_end=$(awk -v t="$EPOCHREALTIME" 'BEGIN { printf "%.6f", t + 1 }')
        fi
        [[ -n $after_end ]] && less_than "$after_end" "$EPOCHREALTIME" && break
        ((SECONDS >= deadline)) && fail "the flood did not end within 120 s"
        sleep 0.02
    done
    FLOOD_RUNNING=""
    # Every press during the flood may have been dropped at the output: the
    # window thread must still answer the next one.
    if ((${#during[@]} == 0)); then
        key_turn
        [[ -n $TURN_MS ]] && during+=("$TURN_MS")
    fi
    flood_reply=$(grep -E '^(ok|error|timeout)' "$KEYS_OUT" | sed -n "${KEYS_REPLIES}p")
    [[ $flood_reply == ok* ]] || fail "midi_send answered '$flood_reply' to the flood"
    ((${#during[@]} > 0)) || fail "no key press came out during the flood"
    read -r flood_median flood_worst <<<"$(stats "${during[@]}")"
    flood_turns=${#during[@]}
    ROUND_LOST=$((PROBES_LOST - lost_before))
    note "key round trips during the flood (ms): ${during[*]}"
    note "midi_send: $flood_reply; JACK overran $(($(xrun_count) - flood_xruns)) times; $ROUND_LOST Note Ons lost"
    kill -0 "$NOTARA_PID" 2>/dev/null || fail "Notara died during the flood"

    # What the output received from the flood once it has gone quiet.
    lines=-1
    while ((lines != $(dump_lines "$DUMP"))); do
        lines=$(dump_lines "$DUMP")
        sleep 1
    done
    counts=$(dump_bytes "$DUMP" "$flood_from" | sort | uniq -c)
    on=$(awk '$2 " " $3 " " $4 == "91 3C 7F" { print $1 }' <<<"$counts")
    off=$(awk '$2 " " $3 " " $4 == "B1 7B 00" { print $1 }' <<<"$counts")
    PASSED=$((${on:-0} + ${off:-0}))
    note "output after the flood: $(tr -s ' \n' ' ' <<<"$counts")"
    ((PASSED <= FLOOD_COUNT)) || fail "$PASSED flood messages at the output, more than the $FLOOD_COUNT sent"
    ((PASSED > 0)) || fail "none of the flood's messages reached the output"
    pass "the output received $PASSED of the $FLOOD_COUNT flood messages (${on:-0} × 91 3C 7F, ${off:-0} × B1 7B 00); $((FLOOD_COUNT - PASSED)) were dropped"
    # Every flood message reaches the output through the window thread: the
    # longest pause between two of them is the longest the thread was away.
    FLOOD_GAP=$(dump_messages "$DUMP" "$flood_from" | awk '($2 == "91" && $3 == "3C") || ($2 == "B1" && $3 == "7B") {
        if (n++) { d = ($1 - last) * 1000; if (d > worst) worst = d }
        last = $1
    } END { printf "%.1f", worst }')
    note "longest pause between two flood messages at the output: $FLOOD_GAP ms"
}

focus_notara
key_turn # the first press may wait for lazy set-up
for ((round = 1; round <= 3; round++)); do
    note "flood round $round"
    flood_round
    ((ROUND_LOST == 0)) && break
    note "round $round does not count: $ROUND_LOST key Note Ons were lost to JACK overruns"
done
((ROUND_LOST == 0)) || skip "all three flood rounds lost key Note Ons to JACK overruns: the machine is too loaded to measure"
limit=$(awk -v b="$base_worst" -v m="$MAX_EXTRA_MS" 'BEGIN { printf "%.1f", b + m }')
if [[ -n ${NOTARA_SANITIZED:-} ]]; then
    # Sanitizers slow the window thread several times over and unevenly: the
    # figure is reported, the timing is judged only in the plain build.
    note "during the flood $flood_turns key presses took median $flood_median ms, worst $flood_worst ms (quiet: median $base_median ms, worst $base_worst ms); not judged in a sanitized build"
elif less_than "$limit" "$flood_worst"; then
    # Reported at the end, after the checks that do not depend on it.
    FLOOD_FAILURE="a key press took $flood_worst ms during the flood (median $flood_median ms over $flood_turns presses), more than $MAX_EXTRA_MS ms beyond the quiet worst of $base_worst ms (median $base_median ms): the window thread stalled"
    echo "FAIL (deferred): $FLOOD_FAILURE" >&2
else
    pass "during the flood $flood_turns key presses took median $flood_median ms, worst $flood_worst ms (quiet: median $base_median ms, worst $base_worst ms; limit $limit ms)"
fi
if [[ -n ${NOTARA_SANITIZED:-} ]]; then
    note "the output's longest pause during the flood, $FLOOD_GAP ms, is not judged in a sanitized build"
elif less_than "$limit" "$FLOOD_GAP"; then
    FLOOD_FAILURE="${FLOOD_FAILURE:+$FLOOD_FAILURE; }the output went $FLOOD_GAP ms without a flood message while the flood ran, more than $MAX_EXTRA_MS ms beyond the quiet worst key press of $base_worst ms: the window thread stalled"
    echo "FAIL (deferred): $FLOOD_FAILURE" >&2
else
    pass "the flood's messages came out with no pause longer than $FLOOD_GAP ms (limit $limit ms)"
fi

# --- after the flood the window still answers ---------------------------------
key_turn
[[ -n $TURN_MS ]] || key_turn
[[ -n $TURN_MS ]] || fail "no key press came out after the flood"
pass "a key press after the flood came out in $TURN_MS ms"
# A computer key's release goes out a moment after the key is let go (Notara
# waits to tell a release from an auto-repeat): let it land first.
settle_output "$(($(dump_lines "$DUMP") + 1))" 0
EXPECT=("90 3C 7F" "B0 7B 00")
play_expect "MIDI press and release after the flood" press_release_60 "-after-flood" \
    || fail "after the flood the output received '$(paste -sd'|' <<<"$PLAY_GOT")' for 90 3C 7F and B0 7B 00"
pass "after the flood a MIDI press and release still draw key 60 and pass through unchanged"

# --- a MIDI press is judged during a practice run -----------------------------
# mark_colours SHOT: "GREEN RED", the check mark's and the cross's pixels in
# the mark's place.
mark_colours() {
    local region="${MARK[2]}x${MARK[3]}+$((CLIENT_X + MARK[0]))+$((CLIENT_Y + MARK[1]))"
    local green red
    green=$(convert "$1" -crop "$region" +repage -fx '(g > r + 0.2 && g > b + 0.15) ? 1 : 0' \
        -format '%[fx:int(mean*w*h+0.5)]' info:) || fail "could not read $1"
    red=$(convert "$1" -crop "$region" +repage -fx '(r > g + 0.3 && r > b + 0.3) ? 1 : 0' \
        -format '%[fx:int(mean*w*h+0.5)]' info:) || fail "could not read $1"
    echo "$green $red"
}
screenshot "$SHOTS/before-run.png"
read -r green red <<<"$(mark_colours "$SHOTS/before-run.png")"
((green < 20 && red < 20)) || fail "the mark's place already shows $green green and $red red pixels before the run"
crop "$SHOTS/before-run.png" SCORE "$SHOTS/score-0.png"
crop "$SHOTS/before-run.png" WRONG "$SHOTS/wrong-0.png"
read -r sx sy sw sh <<<"$(region STAFF)"
still_region "$SHOTS/staff-idle.ppm" "$sx" "$sy" "$sw" "$sh"
xdotool mousemove --sync $((CLIENT_X + START_BUTTON[0] + START_BUTTON[2] / 2)) \
    $((CLIENT_Y + START_BUTTON[1] + START_BUTTON[3] / 2)) click 1 || fail "xdotool click failed"
# The first note comes 200 ms after the start; it stays up for 4 s, the start
# value, which is the time the press below has to be judged in.
wait_region_changed "$SHOTS/staff.ppm" "$SHOTS/staff-idle.ppm" "$sx" "$sy" "$sw" "$sh"
screenshot "$SHOTS/run-started.png"
# An ordinary keyboard's press, at a velocity other than 127: judged right or
# wrong, one of the counts turns. The mark shows for 200 ms only: a few quick
# looks at its place, for the record.
keys_cmd "90 3C 50"
seen=""
for ((i = 0; i < 6; i++)); do
    import -window root "$SHOTS/mark-$i.png" 2>/dev/null || continue
    read -r green red <<<"$(mark_colours "$SHOTS/mark-$i.png")"
    if ((green >= 40)); then seen+=g; elif ((red >= 40)); then seen+=r; else seen+=n; fi
done
keys_cmd "80 3C 40"
judged="$SHOTS/judged.png"
deadline=$((SECONDS + 10))
while screenshot "$judged"; do
    look_differs "$judged" SCORE "$SHOTS/score-0.png" && { what="right: rightCount turned"; break; }
    look_differs "$judged" WRONG "$SHOTS/wrong-0.png" && { what="wrong: wrongCount turned"; break; }
    ((SECONDS < deadline)) || fail "neither count turned within 10 s of a MIDI press during the run"
    sleep 0.1
done
pass "the MIDI press was judged $what (the mark's place in six looks: '$seen', g green, r red, n none)"
kill -0 "$NOTARA_PID" 2>/dev/null || fail "Notara died during the run"

if [[ -n ${NOTARA_E2E_ARTIFACTS:-} ]]; then
    for shot in connected key60-pressed key60-released key60-pressed-after-flood run-started judged; do
        keep_artifact "$SHOTS/$shot.png" "midi_keyboard-$shot.png"
    done
fi
kill -TERM "$NOTARA_PID"
wait_exit "$NOTARA_PID" 30 || fail "Notara still runs 30 s after SIGTERM"
expect_clean_exit "$E2E_ROOT/notara.log" Notara
pass "Notara closed on SIGTERM (status 0)"
[[ -z ${FLOOD_FAILURE:-} ]] || fail "$FLOOD_FAILURE"
echo "e2e_midi_keyboard: all checks passed"
