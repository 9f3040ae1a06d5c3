#!/usr/bin/env bash
# Notara is killed at a random moment of its close, again and again: the
# settings file is always a whole file, the old one or one Notara wrote
# completely, never a truncated or half-written one.
#
# The old file spells its values in a way Notara rewrites (a hexadecimal speed
# with blanks, no Caption line), so every write changes the bytes; the two
# settings are written one after the other, so a kill between them leaves the
# first one's complete file.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/fault_common.sh"

ITERATIONS=${NOTARA_E2E_KILL_ITERATIONS:-20}
# SIGKILL comes this many milliseconds, at most, after SIGTERM.
MAX_DELAY_MS=40

need_tools Xvfb xdotool import compare cmp
start_display
no_jack
exe=$(notara_copy) || exit 1
dir=$(dirname "$exe")
ini="$dir/Notara.ini"
printf '; settings of an earlier session\r\n[CtrlStatus]\r\nSpeed = 0x7\r\n' >"$E2E_ROOT/old.ini"
printf '; settings of an earlier session\r\n[CtrlStatus]\r\nSpeed=7\r\n' >"$E2E_ROOT/speed.ini"
printf '; settings of an earlier session\r\n[CtrlStatus]\r\nSpeed=7\r\nCaption=0\r\n' >"$E2E_ROOT/both.ini"

declare -A seen=([old]=0 [speed]=0 [both]=0)
killed=0
ended=0
leftovers=0
for ((n = 1; n <= ITERATIONS; n++)); do
    cp "$E2E_ROOT/old.ini" "$ini" || fail "could not write $ini"
    start_notara "$E2E_ROOT/notara-$n.log" "$exe"
    wait_idle_picture
    delay=$((RANDOM % (MAX_DELAY_MS + 1)))
    kill -TERM "$NOTARA_PID"
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -KILL "$NOTARA_PID" 2>/dev/null
    wait_exit "$NOTARA_PID" 30 || fail "Notara still runs 30 s after SIGKILL"
    case $EXIT_STATUS in
        0) ended=$((ended + 1)) ;;
        137) killed=$((killed + 1)) ;;
        *)
            expect_clean_exit "$E2E_ROOT/notara-$n.log" "iteration $n: Notara"
            ended=$((ended + 1))
            ;;
    esac
    if cmp -s "$ini" "$E2E_ROOT/old.ini"; then
        state=old
    elif cmp -s "$ini" "$E2E_ROOT/speed.ini"; then
        state=speed
    elif cmp -s "$ini" "$E2E_ROOT/both.ini"; then
        state=both
    else
        od -c "$ini" >&2
        fail "iteration $n (SIGKILL ${delay} ms after SIGTERM, status $EXIT_STATUS): Notara.ini is neither the old file nor a complete new one"
    fi
    seen[$state]=$((seen[$state] + 1))
    # A temporary file of an interrupted write may stay; it must not be
    # taken for the settings.
    for extra in "$dir"/Notara.ini?*; do
        [[ -e $extra ]] || continue
        leftovers=$((leftovers + 1))
        rm -f "$extra"
    done
    note "iteration $n: SIGKILL ${delay} ms after SIGTERM, status $EXIT_STATUS, file: $state"
done
pass "$ITERATIONS kills: the file was old ${seen[old]}×, Speed only ${seen[speed]}×, complete ${seen[both]}×" \
    "($killed killed, $ended had ended already; $leftovers temporary files left behind)"
echo "e2e_fault_settings_killed_while_saving: all checks passed"
