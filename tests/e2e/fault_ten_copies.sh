#!/usr/bin/env bash
# Ten starts of one copy at the same moment: exactly one main window, nine
# "still running" boxes whose processes end with status 0 once answered, the
# first copy untouched; after the first one closes, the next start gets its
# main window: no lock is left behind.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/fault_common.sh"

COPIES=10

need_tools Xvfb xdotool import compare
start_display
no_jack
exe=$(notara_copy) || exit 1

# Other sessions on this machine start Notara too; when one of theirs holds
# the lock through our start, all ten of ours refuse and we try again.
declare -A logs
for ((attempt = 1; attempt <= 20; attempt++)); do
    wait_instance_lock_free 120
    pids=()
    for ((n = 0; n < COPIES; n++)); do
        spawn "$E2E_ROOT/copy-$attempt-$n.log" "$exe"
        pids+=("$SPAWNED_PID")
        logs[$SPAWNED_PID]="$E2E_ROOT/copy-$attempt-$n.log"
    done
    # Every copy shows one window or the other; none may show a second
    # main window at any point.
    for ((i = 0; i < 1200; i++)); do
        mains=$(find_windows "$MAIN_TITLE")
        boxes=$(find_windows "$BOX_TITLE")
        (($(grep -c . <<<"$mains") <= 1)) || fail "two main windows at once: $(tr '\n' ' ' <<<"$mains")"
        (($(grep -c . <<<"$mains") + $(grep -c . <<<"$boxes") == COPIES)) && break
        for pid in "${pids[@]}"; do
            kill -0 "$pid" 2>/dev/null || fail "copy $pid ended before showing a window"
        done
        sleep 0.1
    done
    (($(grep -c . <<<"$mains") + $(grep -c . <<<"$boxes") == COPIES)) \
        || fail "after 120 s: $(grep -c . <<<"$mains") main windows and $(grep -c . <<<"$boxes") boxes for $COPIES copies"
    [[ -n $mains ]] && break
    note "another Notara held the instance lock: all $COPIES copies refused; trying again"
    for box in $boxes; do
        press_return "$box"
    done
    for pid in "${pids[@]}"; do
        wait_exit "$pid" 30 || fail "a refusing copy did not end after Return"
    done
done
[[ -n $mains ]] || skip "other Notara sessions on this machine held the instance lock through 20 attempts"

MAIN_WIN=$mains
first=$(xdotool getwindowpid "$MAIN_WIN") || fail "the main window names no process"
printf '%s\n' "${pids[@]}" | grep -qx "$first" || fail "the main window belongs to $first, not to one of our copies"
pass "one main window (copy $first) and $(grep -c . <<<"$boxes") boxes"

# One box for each of the other nine, none for the first.
refusers=()
for pid in "${pids[@]}"; do
    [[ $pid == "$first" ]] && continue
    refusers+=("$pid")
    (($(find_windows "$BOX_TITLE" "$pid" | grep -c .) == 1)) || fail "copy $pid does not show exactly one box"
done
[[ -z $(find_windows "$BOX_TITLE" "$first") ]] || fail "the first copy shows a box too"

for pid in "${refusers[@]}"; do
    box=$(find_windows "$BOX_TITLE" "$pid" | head -n1)
    press_return "$box" || fail "could not press Return in the box of copy $pid"
    wait_exit "$pid" 30 || fail "copy $pid still runs 30 s after Return in its box"
    expect_clean_exit "${logs[$pid]}" "copy $pid"
done
pass "${#refusers[@]} copies ended with status 0 once their boxes were answered"

kill -0 "$first" 2>/dev/null || fail "the first copy is gone"
[[ $(find_windows "$MAIN_TITLE" "$first") == "$MAIN_WIN" ]] || fail "the first copy's main window is gone"
[[ -z $(find_windows "$BOX_TITLE") ]] || fail "a box is still shown"
pass "the first copy still runs with its window"

kill -TERM "$first"
wait_exit "$first" 60 || fail "the first copy still runs 60 s after SIGTERM"
expect_clean_exit "${logs[$first]}" "the first copy"
pass "the first copy closed on SIGTERM with status 0"

# start_notara retries only when a Notara of another session got in between.
start_notara "$E2E_ROOT/again.log" "$exe"
pass "the next start shows its main window (copy $NOTARA_PID)"
kill -TERM "$NOTARA_PID"
wait_exit "$NOTARA_PID" 60 || fail "the last copy still runs 60 s after SIGTERM"
expect_clean_exit "$E2E_ROOT/again.log" "the last copy"
echo "e2e_fault_ten_copies: all checks passed"
