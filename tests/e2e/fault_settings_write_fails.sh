#!/usr/bin/env bash
# The settings file cannot be written at close: mode "readonly" remounts the
# folder read-only, mode "diskfull" fills it up. A full disk brings up
# Notara's error box at close, and it ends when the box is answered; from a
# folder it can no longer write to, Notara keeps the choices in the user's
# configuration folder instead and ends without a box. Either way the old file
# keeps every byte.
#
# Root ignores file modes, so the folder is a small tmpfs of its own, mounted
# in a private mount namespace when unshare allows one.
if [[ -z ${NOTARA_E2E_MOUNT_NS:-} ]]; then
    if unshare -m --propagation private true 2>/dev/null; then
        export NOTARA_E2E_MOUNT_NS=private
        exec unshare -m --propagation private bash "$0" "$@"
    fi
    export NOTARA_E2E_MOUNT_NS=shared
fi
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/fault_common.sh"

MODE=${1:-readonly}
case $MODE in
    readonly | diskfull) ;;
    *) fail "unknown mode '$MODE' (readonly or diskfull)" ;;
esac
need_tools Xvfb xdotool import compare mount umount cmp df
[[ -n ${NOTARA_BIN:-} && -x $NOTARA_BIN ]] || fail "NOTARA_BIN is not set to an executable (${NOTARA_BIN:-unset})"
note "mount namespace: $NOTARA_E2E_MOUNT_NS"

# Room for the executable and a few KB; diskfull takes those too.
dir=$(e2e_tmpdir settings) || fail "mktemp"
size_kb=$(($(stat -c %s "$NOTARA_BIN") / 1024 + 64))
mount -t tmpfs -o "size=${size_kb}k,mode=0755" tmpfs "$dir" 2>"$E2E_ROOT/mount.log" \
    || skip "mounting a tmpfs is not permitted here (needs CAP_SYS_ADMIN): $(cat "$E2E_ROOT/mount.log")"
FAULT_MOUNTS+=("$dir")
cp "$NOTARA_BIN" "$dir/Notara" || fail "could not copy $NOTARA_BIN into the tmpfs"
ini="$dir/Notara.ini"
# Line breaks of the old program, a comment and a section Notara never reads.
printf '; settings of an earlier session\r\n[CtrlStatus]\r\nSpeed=7\r\nCaption=3\r\n\r\n[Other]\r\nKey = kept\r\n' >"$E2E_ROOT/old.ini"
cp "$E2E_ROOT/old.ini" "$ini" || fail "could not write $ini"

start_display
no_jack
export XDG_CONFIG_HOME="$E2E_ROOT/config"
start_notara "$E2E_ROOT/notara.log" "$dir/Notara"
wait_idle_picture
# A speed the old file does not hold, so a write would change it.
choose_speed_2s

if [[ $MODE == readonly ]]; then
    mount -o remount,ro "$dir" || fail "could not remount $dir read-only"
    touch "$dir/probe" 2>/dev/null && fail "$dir is still writable after the remount"
    pass "settings folder remounted read-only"
else
    dd if=/dev/zero of="$dir/filler" bs=1k 2>/dev/null
    avail=$(df --output=avail -k "$dir" | tail -n1 | tr -d ' ')
    ((avail == 0)) || fail "the tmpfs still has $avail KB free after filling"
    printf x >"$dir/probe" 2>/dev/null && [[ -s $dir/probe ]] && fail "a byte could still be written to $dir"
    rm -f "$dir/probe"
    pass "settings folder full"
fi
find "$dir" -mindepth 1 | sort >"$E2E_ROOT/before.list"

kill -TERM "$NOTARA_PID"
if [[ $MODE == readonly ]]; then
    wait_exit "$NOTARA_PID" 30 || fail "Notara still runs 30 s after SIGTERM: an error box?"
    expect_clean_exit "$E2E_ROOT/notara.log" Notara
    pass "Notara ended with status 0, without a box"
    user_ini="$XDG_CONFIG_HOME/Notara/Notara.ini"
    [[ $(cat "$user_ini" 2>/dev/null) == $'[CtrlStatus]\nSpeed=2\nCaption=3' ]] \
        || fail "$user_ini holds: $(cat "$user_ini" 2>&1)"
    pass "the choices went to $user_ini"
else
    box=""
    for ((i = 0; i < 600; i++)); do
        box=$(other_windows "$MAIN_TITLE" "$NOTARA_PID" "$MAIN_WIN" | head -n1)
        [[ -n $box ]] && break
        if ! kill -0 "$NOTARA_PID" 2>/dev/null; then
            wait_exit "$NOTARA_PID" 1
            cat "$E2E_ROOT/notara.log" >&2
            ls -la "$dir" >&2
            od -c "$ini" >&2
            fail "Notara ended with status $EXIT_STATUS without an error box"
        fi
        sleep 0.1
    done
    [[ -n $box ]] || fail "no error box within 60 s of SIGTERM"
    find_windows "$MAIN_TITLE" "$NOTARA_PID" | grep -qx "$MAIN_WIN" && fail "the main window is still shown"
    pass "an error box titled '$MAIN_TITLE' came up at close (id $box)"

    press_return "$box" || fail "could not press Return in the box"
    wait_exit "$NOTARA_PID" 30 || fail "Notara still runs 30 s after the box was answered"
    expect_clean_exit "$E2E_ROOT/notara.log" Notara
    pass "Notara ended with status 0 once the box was answered"
fi

cmp "$E2E_ROOT/old.ini" "$ini" || fail "$ini changed: $(od -c "$ini" | head -n 8)"
pass "Notara.ini is byte for byte the old file"
find "$dir" -mindepth 1 | sort | diff "$E2E_ROOT/before.list" - >&2 || fail "the failed write left files behind in $dir"
pass "no temporary file left behind"
echo "e2e_fault_settings_$MODE: all checks passed"
