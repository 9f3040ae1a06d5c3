#!/usr/bin/env bash
# The installed notara package, played through one practice run as an
# ordinary user (nobody) on a private X server: the answers land in that
# user's history, and every shared object the program loaded (read from
# /proc/PID/maps once the run has loaded the SQLite driver) comes from a
# package that notara's Depends pull in, however deep. package_test.sh
# installs the package for this and runs it as root. The program, the X
# server and xdotool share one network namespace: clients in another reach
# the display only through its socket file, which an X server in yet another
# namespace may take over.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

(($(id -u) == 0)) || skip "the installed program is run as nobody, which needs root"
need_tools dpkg-query apt-cache sqlite3 setpriv Xvfb xdotool import convert compare
installed=/usr/bin/Notara
[[ $(dpkg-query -S "$installed" 2>/dev/null) == "notara: $installed" ]] || fail "no $installed of the notara package"
# nobody reaches its home under the test's folder.
chmod 0755 "$E2E_ROOT"

# The packages the Depends pull in, however deep: the package's own field,
# every alternative counted, since apt may choose any of them.
depends_closure() {
    local roots
    roots=$(tr ',|' '\n' <<<"$1" | awk 'NF { sub(/:.*/, "", $1); print $1 }' | sort -u)
    # shellcheck disable=SC2086 # one name a word
    apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
        --no-enhances $roots | awk '/^[^ ]/ { gsub(/[<>]/, ""); sub(/:.*/, ""); print }' | sort -u
}
depends=$(dpkg-query -W -f='${Depends}' notara) || fail "notara is not installed"
closure="$E2E_ROOT/closure.txt"
{ depends_closure "$depends" && echo notara; } >"$closure" || fail "apt-cache depends failed on: $depends"
(($(wc -l <"$closure") > 20)) || fail "the Depends pull in only: $(tr '\n' ' ' <"$closure")"

# mapped_objects PID: the shared objects process PID has mapped, a path a line.
mapped_objects() {
    awk 'NF >= 6 { path = $6; for (i = 7; i <= NF; i++) path = path " " $i }
        NF >= 6 && path ~ /\.so(\.[0-9]+)*( \(deleted\))?$/ { print path }' "/proc/$1/maps" | sort -u
}

# outside_closure OBJECTS: each of the shared objects listed in the file
# OBJECTS that no package of the closure holds, as "PATH: PACKAGES" (or
# "PATH: no package"). dpkg knows a file by the path its package ships,
# which on a merged /usr may lack the /usr that the kernel shows.
outside_closure() {
    local objects=$1 owners="$E2E_ROOT/owners.txt" paths path packages package found
    mapfile -t paths <"$objects"
    dpkg-query -S "${paths[@]}" "${paths[@]#/usr}" 2>/dev/null | grep -v '^diversion by' >"$owners"
    for path in "${paths[@]}"; do
        packages=$(awk -v a="$path" -v b="${path#/usr}" '{ i = index($0, ": /"); p = substr($0, i + 2) }
            p == a || p == b { print substr($0, 1, i - 1) }' "$owners" | tr -s ', ' '\n' | sed 's/:.*//' | sort -u)
        [[ -n $packages ]] || { echo "$path: no package"; continue; }
        found=""
        for package in $packages; do
            grep -qFx "$package" "$closure" && found=$package
        done
        [[ -n $found ]] || echo "$path: $(tr '\n' ' ' <<<"$packages")"
    done
}

### One practice run as nobody, with the environment of a fresh login (no
# library or plugin paths of the test's), its home and runtime folder its own.
CLIENT_HEIGHT=462
# shellcheck disable=SC2034 # read by region
START_BUTTON=(601 265 100 35)
start_xvfb 1280x1024
learner="$E2E_ROOT/learner"
if ! mkdir -p "$learner/runtime" || ! chmod 0700 "$learner/runtime" || ! chown -R 65534:65534 "$learner"; then
    fail "could not make nobody's home at $learner"
fi
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
learner_env=(env -i PATH=/usr/bin:/bin HOME="$learner" USER=nobody LOGNAME=nobody LANG=C.UTF-8 LANGUAGE=zh_CN
    DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$learner/runtime"
    NOTARA_MIDI_API=jack NOTARA_AUDIO_DRIVER=file JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER="notara-e2e-none-$$")
cd "$learner" || fail "cd $learner"
[[ $NOTARA_E2E_NETNS == private ]] || wait_instance_lock_free 120
spawn "$E2E_ROOT/installed.log" "${as_nobody[@]}" "${learner_env[@]}" "$installed"
pid=$SPAWNED_PID
deadline=$((SECONDS + 60))
until main=$(find_windows 'Notarav1.0 Beta' "$pid" | head -n1) && [[ -n $main ]]; do
    kill -0 "$pid" 2>/dev/null || { cat "$E2E_ROOT/installed.log" >&2; fail "the installed Notara exited before it showed its window"; }
    ((SECONDS < deadline)) || { cat "$E2E_ROOT/installed.log" >&2; fail "the installed Notara showed no main window within 60 s"; }
    sleep 0.1
done
eval "$(xdotool getwindowgeometry --shell "$main")" || fail "xdotool getwindowgeometry failed"
CLIENT_X=$X
CLIENT_Y=$((Y + HEIGHT - CLIENT_HEIGHT))
# The mouse rests outside the window so no button shows its hover picture.
park_mouse() { xdotool mousemove 5 5; }
park_mouse
idle="$E2E_ROOT/idle.png"
still_screenshot "$idle" "$CLIENT_X" "$CLIENT_Y" "$WIDTH" "$CLIENT_HEIGHT"
crop "$idle" SCORE "$E2E_ROOT/score-0.png"
crop "$idle" WRONG "$E2E_ROOT/wrong-0.png"
crop "$idle" START_BUTTON "$E2E_ROOT/button-idle.png"
read -r sx sy sw sh <<<"$(region STAFF)"
still_region "$E2E_ROOT/staff-idle.ppm" "$sx" "$sy" "$sw" "$sh"
read -r bx by _ _ <<<"$(region START_BUTTON)"
xdotool mousemove $((bx + 50)) $((by + 17)) click 1 || fail "xdotool click failed"
park_mouse
wait_region_changed "$E2E_ROOT/staff.ppm" "$E2E_ROOT/staff-idle.ppm" "$sx" "$sy" "$sw" "$sh"
# Middle C: right or wrong, the note is judged; one whose time ran out
# before the click is judged as well.
read -r kx ky <<<"$(notara_key_point 60)"
xdotool mousemove $((CLIENT_X + kx)) $((CLIENT_Y + ky)) click 1 || fail "xdotool click failed"
park_mouse
shot="$E2E_ROOT/judged.png"
deadline=$((SECONDS + 20))
until screenshot "$shot" && { look_differs "$shot" SCORE "$E2E_ROOT/score-0.png" \
    || look_differs "$shot" WRONG "$E2E_ROOT/wrong-0.png"; }; do
    ((SECONDS < deadline)) || fail "neither count left its '0' within 20 s of a click on a key in a run"
    sleep 0.2
done
xdotool mousemove $((bx + 50)) $((by + 17)) click 1 || fail "xdotool click failed"
park_mouse
deadline=$((SECONDS + 20))
until screenshot "$shot" && ! look_differs "$shot" START_BUTTON "$E2E_ROOT/button-idle.png"; do
    ((SECONDS < deadline)) || fail "the start/stop button did not show its start picture within 20 s of the stop"
    sleep 0.2
done
pass "the installed program ran as nobody: a run started, a note was judged, and the run stopped"

# The progress window, from the View menu's last item: its charts come from
# their module, which loads only now, from the installed folder.
charts_module="$(dirname "$(dirname "$installed")")/lib/notara/libnotara-charts.so"
grep -qF libnotara-charts.so "/proc/$pid/maps" && fail "the charts module was loaded before the progress window opened"
xdotool key alt+v || fail "xdotool key failed"
sleep 0.5
xdotool key Up Return || fail "xdotool key failed"
deadline=$((SECONDS + 20))
until [[ -n $(find_windows '学习进度' "$pid" | head -n1) ]]; do
    ((SECONDS < deadline)) || { cat "$E2E_ROOT/installed.log" >&2; fail "no progress window within 20 s of its menu item"; }
    sleep 0.2
done
grep -qF "$charts_module" "/proc/$pid/maps" || { cat "$E2E_ROOT/installed.log" >&2; fail "the progress window opened without $charts_module"; }
pass "the progress window opened with its charts from $charts_module"

# While it still runs: every plugin it needed for the run is loaded.
objects="$E2E_ROOT/mapped.txt"
mapped_objects "$pid" >"$objects" || fail "could not read /proc/$pid/maps"
plugins=$(grep -F /qt6/plugins/ "$objects" | sed 's#.*/qt6/plugins/##' | tr '\n' ' ')
[[ $plugins == *sqldrivers/libqsqlite.so* ]] \
    || fail "the SQLite driver (libqt6sql6-sqlite) is not loaded, so nothing is recorded; its Qt plugins: ${plugins:-none}"
note "Qt plugins loaded: $plugins"
outside=$(outside_closure "$objects")
[[ -z $outside ]] || fail "shared objects the installed program loaded come from no package its Depends pull in:
$outside"
pass "all $(wc -l <"$objects") shared objects it loaded come from packages the Depends pull in"

# SIGTERM closes the window as its close box does; an error box would hold
# the program open.
kill -TERM "$pid"
wait_exit "$pid" 20 || { cat "$E2E_ROOT/installed.log" >&2; fail "the installed Notara still runs 20 s after SIGTERM"; }
expect_clean_exit "$E2E_ROOT/installed.log" "the installed Notara"
history="$learner/.local/share/Notara/history.sqlite"
[[ -f $history ]] || { cat "$E2E_ROOT/installed.log" >&2; fail "nothing recorded: no history at $history"; }
answers=$("${as_nobody[@]}" env -i PATH=/usr/bin:/bin HOME="$learner" sqlite3 -batch "$history" \
    "SELECT r.id, a.note, a.outcome, a.input FROM answers a JOIN runs r ON r.id = a.run_id WHERE r.ended_at IS NOT NULL" \
    2>&1) || fail "sqlite3 could not read $history: $answers"
[[ -n $answers ]] || fail "nothing recorded: $history holds no answer of an ended run"
pass "the answers are in nobody's history: $(tr '\n' ' ' <<<"$answers")"
echo "the installed program: all checks passed"
