#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Runs a command of this checkout inside a minimal Debian root of the given
# release, as a fresh machine of that release would: the root is made with
# debootstrap from this machine's own Debian mirror (with its -updates and
# -security suites) and kept for the next run; the checkout's files are copied
# in afresh each time.
# Usage: scripts/in_debian_root.sh RELEASE [--fresh] COMMAND [ARGS...]
#   RELEASE  bookworm (12), trixie (13) or forky (testing)
#   --fresh  make a new root even if one is kept
# Roots are kept in $KEYCONV_ROOTS (default /var/cache/key-converter/roots).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "in_debian_root: $*" >&2
    exit 1
}

release=${1:?usage: scripts/in_debian_root.sh RELEASE [--fresh] COMMAND [ARGS...]}
shift
case "$release" in
bookworm | trixie | forky) ;;
*) fail "unknown release $release: bookworm, trixie or forky" ;;
esac
fresh=false
if [[ "${1:-}" == --fresh ]]; then
    fresh=true
    shift
fi
(($# > 0)) || fail "no command given"
[[ $(id -u) -eq 0 ]] || fail "needs root (debootstrap, chroot and bind mounts)"

roots=${KEYCONV_ROOTS:-/var/cache/key-converter/roots}
root="$roots/$release"

# The mirror this machine installs Debian from: the site that serves its own
# release, and the one that serves its security suite.
host_release=$(. /etc/os-release && echo "$VERSION_CODENAME")
targets=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 2>/dev/null | sort -u)
mirror=$(awk -v r="$host_release" '$2 == r { print $1; exit }' <<<"$targets")
security=$(awk -v r="$host_release-security" '$2 == r { print $1; exit }' <<<"$targets")
[[ -n "$mirror" ]] || fail "this machine has no Debian mirror configured for $host_release (apt-get update first?), so no $release root can be made"

command -v debootstrap >/dev/null || {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null ||
        fail "debootstrap cannot be installed"
}

mounts=()
cleanup() {
    local status=$? pid i
    # Every process still running inside the root, then every bind mount.
    if [[ -d "$root" ]]; then
        for pid in $(ls /proc | grep -E '^[0-9]+$'); do
            [[ "$(readlink "/proc/$pid/root" 2>/dev/null)" == "$root" ]] && kill -9 "$pid" 2>/dev/null
        done
    fi
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount -l "${mounts[$i]}" 2>/dev/null || true
    done
    exit "$status"
}
trap cleanup EXIT INT TERM

# Whatever an earlier run left mounted in the root (it was killed outright).
unmount_leftovers() {
    local mount
    for mount in $(awk -v r="$root/" 'index($2, r) == 1 { print $2 }' /proc/mounts | sort -r); do
        umount -l "$mount" || fail "cannot unmount $mount"
    done
}

if $fresh || [[ ! -f "$root/.keyconv-ready" ]]; then
    echo "in_debian_root: making a minimal Debian $release root in $root from $mirror"
    unmount_leftovers
    # Never into a mount that is still there: the host's /dev would go with it.
    rm -rf --one-file-system "$root"
    mkdir -p "$roots"
    # An older debootstrap has no script for a release newer than itself;
    # testing is made as unstable is.
    script=()
    [[ -e "/usr/share/debootstrap/scripts/$release" ]] || script=(/usr/share/debootstrap/scripts/sid)
    debootstrap --variant=minbase --components=main "$release" "$root" "$mirror" "${script[@]}" \
        >"$roots/$release.debootstrap.log" 2>&1 ||
        fail "debootstrap of $release from $mirror failed: $(tail -n 5 "$roots/$release.debootstrap.log")"
    # Testing's Release files expire within days, and a mirror that serves a
    # fixed snapshot goes on serving them after that: apt takes them for
    # testing, and only there. A stable release's expired file still fails.
    options=""
    [[ "$release" == forky ]] && options="[check-valid-until=no] "
    {
        echo "deb $options$mirror $release main"
        echo "deb $options$mirror $release-updates main"
        [[ -n "$security" ]] && echo "deb $options$security $release-security main"
    } >"$root/etc/apt/sources.list"
    touch "$root/.keyconv-ready"
fi

unmount_leftovers
for mount in proc sys dev dev/pts dev/shm; do
    mkdir -p "$root/$mount"
    mount --bind "/$mount" "$root/$mount"
    mounts+=("$root/$mount")
done
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

# The checkout where a root user clones it, as a clean clone has it: tracked
# files and new ones git does not ignore, none of the build trees.
work=/root/key-converter
rm -rf --one-file-system "${root:?}$work"
mkdir -p "$root$work"
git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$root$work"
cp -a .git "$root$work/.git" # the package's time stamps come from the last commit

echo "in_debian_root: Debian $(cat "$root/etc/debian_version") in $root: $*"
status=0
chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 CI="${CI:-}" KEYCONV_IN_DEBIAN_ROOT="$release" \
    /bin/bash -c 'cd "$0" && exec "$@"' "$work" "$@" || status=$?
exit "$status"
