# Installs a local Debian package for a test with apt-get, as a learner
# would, and undoes the install afterwards: the package is purged, and so is
# every package its install pulled in that nothing else on the machine has
# come to need since. Other engineers' and CI's installs may run on the same
# machine at the same time, so nothing is removed that was installed before,
# or by somebody else, or that something else now depends on. What an install
# pulled in is written down before it starts and crossed out once undone: a
# run killed before its clean-up (at its time limit) is undone by the next.
# Runs as root; source lib.sh first.
# shellcheck shell=bash

APT_LOCK=/run/lock/notara-package-test.lock
# Where only root may write: it names what is purged.
APT_RECORD=/var/lib/notara-package-test.installed
# Another apt-get or dpkg on the machine is waited for, not failed on.
APT_OPTIONS=(-q -o DPkg::Lock::Timeout=120 -o Dpkg::Use-Pty=0)

apt_root() { DEBIAN_FRONTEND=noninteractive apt-get "${APT_OPTIONS[@]}" "$@"; }

# apt_planned ACTIONS LOG: the names of the packages a simulation in LOG
# would act on with one of ACTIONS (a regular expression: Inst, Purg, ...).
apt_planned() { awk -v actions="^($1)\$" '$1 ~ actions { print $2 }' "$2"; }

# dpkg's state of a package: installed, not-installed, config-files, ... or
# nothing for a name dpkg has never seen.
package_state() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null; }

# apt_begin: takes the lock that lets one package test at a time install on
# the machine, held until the test's shell exits, and undoes what a test
# killed before its clean-up left installed. The caller sets its EXIT trap to
# call apt_undo_install next.
apt_begin() {
    exec {APT_LOCK_FD}>"$APT_LOCK" || skip "cannot open $APT_LOCK"
    flock -w 120 "$APT_LOCK_FD" || skip "another package test held $APT_LOCK for 120 s"
    APT_LOCKED=1
    if [[ -e $APT_RECORD ]]; then
        note "a test killed before its clean-up left installed: $(tr '\n' ' ' <"$APT_RECORD")"
        apt_undo_install || exit 1
    fi
}

# apt_install_local DEB NAME: installs DEB (package NAME) without its
# Recommends, after apt_begin. Skips when the install could not be undone
# (NAME installed already, or an upgrade or removal of another package on
# the way) or when apt cannot install it here.
apt_install_local() {
    local deb=$1 name=$2 plan="$E2E_ROOT/apt-plan.log" log="$E2E_ROOT/apt-install.log" changes pulled
    case $(package_state "$name") in
        "" | not-installed) ;;
        *) skip "$name is installed on this machine, not by this test: it is left as it is and the installed program not tested" ;;
    esac
    apt-get --simulate --no-install-recommends install "$deb" >"$plan" 2>&1 \
        || { cat "$plan" >&2; fail "apt-get cannot plan the install of $deb without its Recommends"; }
    changes=$(awk '($1 == "Inst" && $3 ~ /^\[/) || $1 == "Remv" || $1 == "Purg" { print $2 }' "$plan" | tr '\n' ' ')
    [[ -z $changes ]] || skip "installing $name would upgrade or remove ${changes}here, which the test could not undo"
    pulled=$(apt_planned Inst "$plan" | grep -vFx "$name")
    # shellcheck disable=SC2086 # one name a word
    printf '%s\n' "$name" $pulled >"$APT_RECORD" || fail "cannot write $APT_RECORD"
    note "installing $name without its Recommends; it pulls in: $(tr '\n' ' ' <<<"${pulled:-nothing new}")"
    if ! apt_root install -y --no-install-recommends "$deb" >"$log" 2>&1; then
        cat "$log" >&2
        skip "apt-get could not install $deb here (its output is above)"
    fi
    [[ $(package_state "$name") == installed ]] || { cat "$log" >&2; fail "apt-get left $name $(package_state "$name")"; }
}

# apt_undo_install: purges the recorded package, and of what its install
# pulled in, whatever is still marked as installed automatically and whose
# purge would take nothing else with it. Returns 1 (and says why) if the
# package could not be purged.
apt_undo_install() {
    # Without the lock, the record is another test's, whose install is running.
    [[ -n ${APT_LOCKED:-} && -f $APT_RECORD ]] || return 0
    local name pulled=() auto=() removable=() purged=() extra
    local log="$E2E_ROOT/apt-undo.log" plan="$E2E_ROOT/apt-undo-plan.log"
    { read -r name && mapfile -t pulled; } <"$APT_RECORD"
    case $(package_state "$name") in
        "" | not-installed) ;;
        *)
            apt_root purge -y "$name" >"$log" 2>&1 \
                || { cat "$log" >&2; echo "FAIL: apt-get purge $name failed; it is still installed" >&2; return 1; }
            purged+=("$name")
            ;;
    esac
    if ((${#pulled[@]})); then
        # One marked as installed by hand since, or not installed at all, is not ours.
        mapfile -t auto < <(apt-mark showauto 2>/dev/null)
        mapfile -t removable < <(printf '%s\n' "${pulled[@]}" | grep -Fxf <(printf '%s\n' "${auto[@]}"))
    fi
    if ((${#removable[@]})); then
        apt-get --simulate purge "${removable[@]}" >"$plan" 2>&1 || { cat "$plan" >&2; removable=(); }
        extra=$(apt_planned 'Purg|Remv' "$plan" | grep -vFxf <(printf '%s\n' "${removable[@]}") | tr '\n' ' ')
        if [[ -n $extra ]]; then
            note "left installed: ${removable[*]}, since purging them would also remove ${extra}"
            removable=()
        fi
    fi
    if ((${#removable[@]})); then
        apt_root purge -y "${removable[@]}" >"$log" 2>&1 \
            || { cat "$log" >&2; echo "FAIL: apt-get purge ${removable[*]} failed" >&2; return 1; }
        purged+=("${removable[@]}")
    fi
    ((${#purged[@]} == 0)) || note "purged what the install had brought: ${purged[*]}"
    rm -f "$APT_RECORD"
}
