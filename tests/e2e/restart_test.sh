#!/usr/bin/env bash
# A copy of Notara that closes while the next one starts does not spoil the
# next one. The running copy is asked to close (SIGTERM, as its close box),
# and the next copy is started the moment the first one has given up its
# instance lock, while it still closes its window and its history. Twenty
# rounds: the copy left from the round before closes as a fresh copy starts,
# and that fresh copy closes as soon as its window shows, while it is still
# setting up its MIDI ports on the JACK server, which keeps it closing for a
# few hundred milliseconds: the copy started then must answer the updater's
# notice over the local socket (the closing copy must have let go of its
# name) and record a run in the history file (the closing copy's last writes
# must not make it give up recording): a run with one note answered by a
# click adds one answer. Every round must pass; the rounds that fail are told
# together at the end.

# The update notice's socket is a file in /tmp, one per user, so copies of
# Notara in other tests running beside this one would share it: where a
# mount namespace may be made (root), this test gets a /tmp of its own. The
# machine's /tmp stays reachable through a descriptor while a tmpfs covers it,
# and its entries are bound back into the new one (the checkout, the build
# and TMPDIR may lie there), but for the notice's socket and the X servers'
# files. What is made in /tmp later, as NOTARA_E2E_ARTIFACTS if it does not
# exist yet, stays in the private one and goes with it.
if [[ ${NOTARA_E2E_PRIVATE_TMP:-} == making ]]; then
    export NOTARA_E2E_PRIVATE_TMP=made
    exec {machine_tmp}</tmp
    if mount -t tmpfs -o mode=1777 notara-e2e-tmp /tmp; then
        shopt -s nullglob dotglob
        for entry in "/proc/$$/fd/$machine_tmp"/*; do
            name=${entry##*/}
            case $name in .X* | .notara-* | notara-update-*) continue ;; esac
            if [[ -L $entry ]]; then
                ln -s "$(readlink "$entry")" "/tmp/$name"
                continue
            elif [[ -d $entry ]]; then
                mkdir "/tmp/$name"
            elif [[ -f $entry ]]; then
                : >"/tmp/$name"
            else
                continue
            fi
            # Not canonicalized: the descriptor's link reads "/tmp", now the
            # new one. An entry another program removed meanwhile is left out.
            mount --no-canonicalize --bind "$entry" "/tmp/$name" 2>/dev/null || rm -rf "/tmp/$name"
        done
        shopt -u nullglob dotglob
    else
        NOTARA_E2E_PRIVATE_TMP=shared
        echo "  .. no private /tmp could be mounted: the update notice's socket is the machine's"
    fi
    exec {machine_tmp}<&-
elif [[ -z ${NOTARA_E2E_PRIVATE_TMP:-} ]] && unshare -m true 2>/dev/null; then
    export NOTARA_E2E_PRIVATE_TMP=making
    exec unshare -m bash "$0" "$@"
fi
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib_midi.sh"

need_tools Xvfb xdotool import convert cmp jackd jack_lsp sqlite3 python3
# The copies' MIDI ports are on a JACK server of the test's own; the built-in
# synthesizer plays into the file driver, which writes nowhere.
export NOTARA_MIDI_API=jack NOTARA_AUDIO_DRIVER=file
# Nothing of the user running the test is read or written.
export HOME="$E2E_ROOT/home" XDG_CONFIG_HOME="$E2E_ROOT/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

ROUNDS=${NOTARA_E2E_RESTART_ROUNDS:-20}
MAIN_TITLE='Notarav1.0 Beta'
BOX_TITLE='Notara'
# Any key answers: the point is that the answer is stored.
ANSWER_NOTE=60
# shellcheck disable=SC2034 # read through region's reference
START_BUTTON=(601 265 100 35)
# Both count labels: one of them turns as the answered turn closes.
# shellcheck disable=SC2034
COUNTS=(972 12 113 137)
HISTORY="$XDG_DATA_HOME/Notara/history.sqlite"
NOTICE_SOCKET="/tmp/notara-update-{85FB1A76-1B49-42A3-BB20-F9858EF67C53}-$(id -u)"

park_mouse() { xdotool mousemove 5 5; }

# lock_held: some Notara in this network namespace holds the instance lock.
lock_held() { grep -qF -- "$NOTARA_LOCK_NAME" /proc/net/unix; }

# answers_stored: how many answers the history file holds (0 before it exists).
answers_stored() {
    [[ -f $HISTORY ]] || { echo 0; return 0; }
    sqlite3 -readonly -batch -noheader -cmd '.timeout 5000' "$HISTORY" 'SELECT count(*) FROM answers' \
        || fail "sqlite3 could not count the answers in $HISTORY"
}

# send_update_notice: sends the updater's line over the notice socket, as
# another program; prints the answer and the pid of the process that listens
# there (the kernel's record of the peer), or what went wrong. Returns 1 for
# any answer but "1".
send_update_notice() {
    python3 - "$NOTICE_SOCKET" <<'PY'
import socket, struct, sys
try:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(5)
    s.connect(sys.argv[1])
    pid = struct.unpack("3i", s.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i")))[0]
    s.sendall(b"update-done\n")
    answer = b""
    while not answer.endswith(b"\n"):
        chunk = s.recv(64)
        if not chunk:
            break
        answer += chunk
except OSError as error:
    print(f"no answer: {error}")
    sys.exit(1)
print(answer.decode(errors="replace").strip() or "no answer: closed without a line", pid)
sys.exit(0 if answer == b"1\n" else 1)
PY
}

# spawn_copy EXE: starts a copy; its pid in COPY_PID.
spawn_copy() {
    COPIES=$((COPIES + 1))
    COPY_LOG="$E2E_ROOT/copy-$COPIES.log"
    spawn "$COPY_LOG" "$1"
    COPY_PID=$SPAWNED_PID
}

# wait_copy_window: until the copy just spawned shows its main window, left in
# COPY_WIN. A copy that found the lock taken shows its "still running" box
# instead: only a Notara outside this test could have taken the lock that was
# free, and only where the test shares the machine's network namespace.
wait_copy_window() {
    local box deadline=$((SECONDS + 60))
    while :; do
        COPY_WIN=$(find_windows "$MAIN_TITLE" "$COPY_PID" | head -n1)
        [[ -n $COPY_WIN ]] && return 0
        box=$(find_windows "$BOX_TITLE" "$COPY_PID" | head -n1)
        if [[ -n $box ]]; then
            [[ $NOTARA_E2E_NETNS == shared ]] \
                && skip "copy $COPIES showed its 'still running' box: another Notara on this machine took the free instance lock"
            fail "copy $COPIES showed its 'still running' box, though it was started after the instance lock was free"
        fi
        kill -0 "$COPY_PID" 2>/dev/null || { cat "$COPY_LOG" >&2; fail "copy $COPIES exited before it showed a window"; }
        ((SECONDS < deadline)) || { cat "$COPY_LOG" >&2; fail "copy $COPIES showed no main window within 60 s"; }
        sleep 0.05
    done
}

# play_one_note: starts a run, clicks a key while the first note shows, waits
# for that turn to close and stops the run.
play_one_note() {
    local bx by bw bh kx ky
    park_mouse
    # shellcheck disable=SC2046 # four numbers
    still_region "$E2E_ROOT/staff-idle.ppm" $(region STAFF)
    # shellcheck disable=SC2046
    still_region "$E2E_ROOT/counts-idle.ppm" $(region COUNTS)
    read -r bx by bw bh <<<"$(region START_BUTTON)"
    xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1 || fail "xdotool click failed"
    park_mouse
    # shellcheck disable=SC2046
    wait_region_changed "$E2E_ROOT/staff.ppm" "$E2E_ROOT/staff-idle.ppm" $(region STAFF)
    read -r kx ky <<<"$(key_click_point "$ANSWER_NOTE")"
    xdotool mousemove "$kx" "$ky" mousedown 1 mouseup 1 || fail "xdotool click failed"
    park_mouse
    # shellcheck disable=SC2046
    wait_region_changed "$E2E_ROOT/counts.ppm" "$E2E_ROOT/counts-idle.ppm" $(region COUNTS)
    xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1 || fail "xdotool click failed"
    park_mouse
}

# wait_answers COUNT: until the history file holds COUNT answers, at most 5 s
# (a commit takes a millisecond or so).
wait_answers() {
    local deadline=$((SECONDS + 5))
    until (($(answers_stored) >= $1)); do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# close_and_start WHAT: asks the running copy to close, starts the next one
# the moment the lock is free, and waits for the closing one to end (status 0)
# and the new one to show its window. CLOSING_MS is how long the old copy went
# on closing beside the new one.
close_and_start() {
    local closing=$COPY_PID closing_log=$COPY_LOG deadline=$((SECONDS + 30)) spawned
    kill -TERM "$closing"
    while lock_held; do
        ((SECONDS < deadline)) || fail "$1: the closing copy kept its instance lock for 30 s"
        sleep 0.005
    done
    spawn_copy "$exe"
    spawned=$EPOCHREALTIME
    while kill -0 "$closing" 2>/dev/null; do
        ((SECONDS < deadline)) || fail "$1: the closing copy still runs 30 s after SIGTERM"
        sleep 0.005
    done
    CLOSING_MS=$(awk -v a="$spawned" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000 }')
    wait "$closing"
    EXIT_STATUS=$?
    expect_clean_exit "$closing_log" "$1: the closing copy"
    wait_copy_window
}

started=$SECONDS
start_xvfb 1280x1024
start_jack
exe=$(notara_copy) || exit 1
[[ ! -e $HISTORY ]] || fail "the test's data folder already holds $HISTORY"
# Time enough for a click on a machine busy with a build.
printf '[CtrlStatus]\r\nSpeed=10\r\n' >"$(dirname "$exe")/Notara.ini" || fail "could not write Notara.ini"
COPIES=0
wait_instance_lock_free 60
spawn_copy "$exe"
wait_copy_window
client_origin "$COPY_WIN"
note "copy 1 (pid $COPY_PID) shows its window; client area at $CLIENT_X,$CLIENT_Y"

failures=()
closing_times=()
for ((round = 1; round <= ROUNDS; round++)); do
    # The first copy may still be making the file's tables: its folder was
    # empty, so it holds no answer.
    before=0
    ((round == 1)) || before=$(answers_stored) || exit 1
    close_and_start "round $round"
    close_and_start "round $round, the fresh copy"
    closing_times+=("$CLOSING_MS")
    problems=()

    # Only the new copy is left to answer the notice.
    if ! reply=$(send_update_notice); then
        problems+=("the update notice was not answered '1' ($reply)")
    elif [[ ${reply#* } != "$COPY_PID" ]]; then
        [[ ${NOTARA_E2E_PRIVATE_TMP:-} == made ]] \
            || skip "round $round: pid ${reply#* }, a Notara outside this test, holds the update notice's socket in the machine's /tmp"
        problems+=("the update notice was answered by pid ${reply#* }, not by the new copy (pid $COPY_PID)")
    fi

    play_one_note
    if ! wait_answers $((before + 1)); then
        problems+=("the history file holds $(answers_stored) answers 5 s after the run, not $((before + 1)): the new copy did not record its run")
    fi

    if ((${#problems[@]} == 0)); then
        note "round $round: copy $COPIES (pid $COPY_PID) answered the notice and recorded its answer ($((before + 1)) in all)"
    else
        failures+=("round $round: $(printf '%s; ' "${problems[@]}")")
        echo "FAIL (round $round): ${problems[*]}" >&2
    fi
done
kill -TERM "$COPY_PID"
wait_exit "$COPY_PID" 30 || fail "the last copy still runs 30 s after SIGTERM"
expect_clean_exit "$COPY_LOG" "the last copy"

note "the fresh copies went on closing $(printf '%s ' "${closing_times[@]}")ms beside the copies started after them"
((${#failures[@]} == 0)) || fail "${#failures[@]} of $ROUNDS rounds failed: $(printf '%s\n' "${failures[@]}")"
pass "$ROUNDS rounds: each copy started as a fresh one let go of its lock answered the update notice and recorded its run ($((SECONDS - started)) s)"
echo "e2e_restart: all checks passed"
