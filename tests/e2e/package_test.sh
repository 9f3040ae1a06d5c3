#!/usr/bin/env bash
# The Debian package of this build: cpack makes it, apt resolves its Depends
# on this system, and unpacked into a throw-away folder it answers --version
# and --help without a display, runs, loads its sound module from its own
# folder and keeps the user's settings in the user's configuration folder:
# the folder it runs from is one the user cannot write, as once installed.
# Root runs the program as nobody; anybody else gets the folder write-protected.
# Then root installs the package for real without its Recommends, as on a
# system that never installs them, plays one practice run in the installed
# program as nobody, finds the answers in nobody's history, and checks that
# every shared object the program loaded comes from a package its Depends
# pull in; the install is undone at the end, whatever happens.
# apt-get downloads what the Depends pull in, which a network namespace of
# the test's own could not: the test stays in the machine's, and each copy of
# the program runs in a network namespace of its own instead (see lib.sh).
export NOTARA_E2E_NETNS=${NOTARA_E2E_NETNS:-shared}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR
source "$here/lib.sh"

need_tools cpack dpkg-deb dpkg-shlibdeps apt-get setpriv cmp
build=${NOTARA_BUILD_DIR:-}
[[ -f $build/CPackConfig.cmake ]] || fail "NOTARA_BUILD_DIR does not name a configured build (${build:-unset})"
export QT_QPA_PLATFORM=offscreen
private_net=()
unshare -n true 2>/dev/null && private_net=(unshare -n)

# Uncompressed: the test needs the package's contents, not its size.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$E2E_ROOT/package" \
    -D CPACK_DEBIAN_COMPRESSION_TYPE=none >"$E2E_ROOT/cpack.log" 2>&1 \
    || { cat "$E2E_ROOT/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$E2E_ROOT"/package/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
pass "cpack made $(basename "$deb")"

# Root installs the package further down: one such test at a time on the
# machine, and the first thing is to undo what a killed one left installed.
installs=0
PLAY_PID=""
if (($(id -u) == 0)); then
    need_tools flock apt-mark dpkg-query
    # shellcheck source-path=SCRIPTDIR
    source "$here/lib_apt.sh"
    apt_begin
    # The installed program stops before its package is purged.
    undo_at_exit() {
        local status=$?
        [[ -n $PLAY_PID ]] && e2e_stop_pid "$PLAY_PID" 15
        apt_undo_install || status=1
        (exit "$status")
        cleanup
    }
    trap undo_at_exit EXIT
    installs=1
fi

depends=$(dpkg-deb -f "$deb" Depends)
note "Depends: $depends"
for want in libqt6core6 libqt6widgets6 qt6-qpa-plugins libqt6sql6-sqlite libfluidsynth3 timgm6mb-soundfont librtmidi6 libudev1 \
    fonts-wqy-microhei; do
    [[ ", $depends," =~ ,\ $want[\ ,] ]] || fail "Depends does not name $want"
done
developer_kit=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }' |
    grep -E -- '-dev$|^(cmake|ninja-build|g\+\+|gcc|clang.*|cppcheck|xvfb|xdotool|jackd2|googletest|hyperfine)$' || true)
[[ -z $developer_kit ]] || fail "Depends names developer tools: $developer_kit"
pass "Depends names the run-time libraries, the SQLite driver, the sound font and the CJK font, and no developer tool"
[[ $(dpkg-deb -f "$deb" Maintainer) == 'Notara <info@example.com>' ]] \
    || fail "Maintainer is '$(dpkg-deb -f "$deb" Maintainer)'"

# Once installed, apt would have nothing to do; only this test's own install
# is undone (above), so one from elsewhere is left as it is.
case $(dpkg-query -W -f='${db:Status-Status}' notara 2>/dev/null) in
    "" | not-installed) ;;
    *) skip "notara is installed on this machine, not by this test: it is left as it is, and the package not tested further" ;;
esac
apt-get install --simulate "$deb" >"$E2E_ROOT/apt.log" 2>&1 \
    || { cat "$E2E_ROOT/apt.log" >&2; fail "apt-get install --simulate did not resolve the package"; }
grep -q '^Inst notara ' "$E2E_ROOT/apt.log" || { cat "$E2E_ROOT/apt.log" >&2; fail "apt would not install notara"; }
pass "apt-get install --simulate resolves it"

# Where the program is unpacked stands for /; nobody may look but not write.
chmod 0755 "$E2E_ROOT"
root="$E2E_ROOT/unpacked"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
id=com.example.Notara
for file in usr/bin/Notara usr/lib/notara/libnotara-{sound,charts}.so usr/share/applications/$id.desktop \
    usr/share/metainfo/$id.metainfo.xml usr/share/icons/hicolor/{16x16,32x32,48x48,256x256}/apps/$id.png; do
    [[ -f $root/$file ]] || fail "the package holds no /$file"
done
pass "the package holds the program, its modules, its desktop entry, AppStream data and icons"

# The file an administrator may put beside the executable.
printf '[CtrlStatus]\nSpeed=7\nCaption=3\n' >"$E2E_ROOT/system.ini"
cp "$E2E_ROOT/system.ini" "$root/usr/bin/Notara.ini" || fail "could not write beside the executable"

home="$E2E_ROOT/home"
mkdir -p "$home/runtime" && chmod 0700 "$home/runtime"
if (($(id -u) == 0)); then
    chown -R 65534:65534 "$home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
else
    chmod -R a-w "$root/usr/bin"
    trap 'status=$?; chmod -R u+w "$root"; (exit $status); cleanup' EXIT
    as_user=()
fi
exe="$root/usr/bin/Notara"
user_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime"
    NOTARA_MIDI_API=jack NOTARA_AUDIO_DRIVER=file JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER="notara-e2e-none-$$")
"${as_user[@]}" touch "$root/usr/bin/probe" 2>/dev/null && fail "the user can write to the unpacked usr/bin"

version=$(cd "$home" && "${as_user[@]}" "${user_env[@]}" QT_QPA_PLATFORM= "$exe" --version 2>&1) \
    || fail "Notara --version failed: $version"
[[ $version == 'Notara 1.0' ]] || fail "Notara --version printed '$version'"
help=$(cd "$home" && "${as_user[@]}" "${user_env[@]}" QT_QPA_PLATFORM= "$exe" --help 2>&1) \
    || fail "Notara --help failed: $help"
[[ $help == *Usage:* && $help == *--version* ]] || fail "Notara --help printed: $help"
pass "--version and --help answer on the terminal without a display"

((${#private_net[@]})) || wait_instance_lock_free 120
cd "$home" || fail "cd $home"
# Arguments it does not know are ignored.
spawn "$E2E_ROOT/notara.log" "${private_net[@]}" "${as_user[@]}" "${user_env[@]}" "$exe" --no-such-option extra
pid=$SPAWNED_PID
module="$root/usr/lib/notara/libnotara-sound.so"
for ((i = 0; i < 300; i++)); do
    grep -qF "$module" "/proc/$pid/maps" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { cat "$E2E_ROOT/notara.log" >&2; fail "Notara exited before loading its module"; }
    sleep 0.1
done
grep -qF "$module" "/proc/$pid/maps" || { cat "$E2E_ROOT/notara.log" >&2; fail "no $module mapped within 30 s"; }
grep -F libnotara-sound.so "/proc/$pid/maps" | grep -qvF "$module" && fail "another copy of the module is mapped too"
pass "the unpacked program runs and loaded its sound module from usr/lib/notara"

kill -TERM "$pid"
# An error box would hold the program open.
wait_exit "$pid" 20 || { cat "$E2E_ROOT/notara.log" >&2; fail "Notara still runs 20 s after SIGTERM"; }
expect_clean_exit "$E2E_ROOT/notara.log" Notara
user_ini="$home/config/Notara/Notara.ini"
[[ -f $user_ini ]] || { ls -laR "$home" >&2; fail "no settings file at $user_ini"; }
cmp "$E2E_ROOT/system.ini" "$user_ini" || fail "the user's file does not hold the system file's choices"
cmp "$E2E_ROOT/system.ini" "$root/usr/bin/Notara.ini" || fail "the file beside the executable changed"
pass "the file beside the executable was read; the choices went to $user_ini, with no error box"

### Installed for real, without its Recommends (root took the lock above).
((installs)) || skip "installing the package needs root: the installed program was not tested"
apt_install_local "$deb" notara
installed=/usr/bin/Notara
[[ $(dpkg-query -S "$installed" 2>/dev/null) == "notara: $installed" ]] || fail "notara did not install $installed"
pass "apt-get installed the package without its Recommends"

# The run: in a network namespace of its own, which lib.sh makes for it.
# Waited for in the background, so that a signal to this test reaches it
# (and stops the program) before the package is purged.
env -u NOTARA_E2E_NETNS bash "$here/play_installed_program.sh" &
PLAY_PID=$!
wait "$PLAY_PID"
status=$?
PLAY_PID=""
# Its output said why it failed or skipped.
((status == 0)) || exit "$status"
echo "e2e_package: all checks passed"
