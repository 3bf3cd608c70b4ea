#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Runs a command of this checkout inside a minimal Debian root of the given
# release, as a fresh machine of that release would: the root is made with
# debootstrap from this machine's own Debian mirror (with its -updates and
# -security suites) and kept for the next run; the checkout's files are copied
# in afresh each time.
# Usage: scripts/in_debian_root.sh RELEASE [--fresh|--throwaway] [--share DIR] [--as NAME] COMMAND [ARGS...]
#   RELEASE      bookworm (12), trixie (13) or forky (testing)
#   --fresh      make a new root even if one is kept
#   --throwaway  run in a copy of the root as debootstrap made it, deleted
#                afterwards: nothing an earlier run installed is there
#   --share DIR  DIR of this machine is /root/shared inside the root
#   --as NAME    the checkout is /root/NAME (default key-converter), so that
#                runs of different names may share a kept root at once
# Roots are kept in $KEYCONV_ROOTS (default /var/cache/key-converter/roots),
# each with a tarball of itself as debootstrap made it.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "in_debian_root: $*" >&2
    exit 1
}

release=${1:?usage: scripts/in_debian_root.sh RELEASE [--fresh|--throwaway] [--share DIR] COMMAND [ARGS...]}
shift
case "$release" in
bookworm | trixie | forky) ;;
*) fail "unknown release $release: bookworm, trixie or forky" ;;
esac
fresh=false throwaway=false share="" name=key-converter
while [[ "${1:-}" == --fresh || "${1:-}" == --throwaway || "${1:-}" == --share || "${1:-}" == --as ]]; do
    case "$1" in
    --as)
        name=${2:?--as needs a name}
        [[ "$name" =~ ^[A-Za-z0-9._-]+$ ]] || fail "--as takes a plain name, not $name"
        shift
        ;;
    --fresh) fresh=true ;;
    --throwaway) throwaway=true ;;
    --share)
        mkdir -p "${2:?--share needs a directory}"
        share=$(realpath "$2")
        shift
        ;;
    esac
    shift
done
(($# > 0)) || fail "no command given"
[[ $(id -u) -eq 0 ]] || fail "needs root (debootstrap, chroot and bind mounts)"

roots=${KEYCONV_ROOTS:-/var/cache/key-converter/roots}
root="$roots/$release"
pristine="$roots/$release.minbase.tar"

# The mirror this machine installs Debian from: the site that serves its own
# release, and the one that serves its security suite.
host_release=$(. /etc/os-release && echo "$VERSION_CODENAME")
targets=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 2>/dev/null | sort -u)
mirror=$(awk -v r="$host_release" '$2 == r { print $1; exit }' <<<"$targets")
security=$(awk -v r="$host_release-security" '$2 == r { print $1; exit }' <<<"$targets")
[[ -n "$mirror" ]] || fail "this machine has no Debian mirror configured for $host_release (apt-get update first?), so no $release root can be made"

command -v debootstrap >/dev/null || {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends debootstrap >/dev/null ||
        fail "debootstrap cannot be installed"
}

# Hard links in $2 of the .deb files in $1 that $2 lacks (none where the two
# are on different file systems: the packages are fetched again then).
link_debs() {
    compgen -G "$1/*.deb" >/dev/null || return 0
    cp --link --no-clobber "$1"/*.deb "$2"/ 2>/dev/null || true
}

mounts=()
share_archives=false
# What this run starts inside the root carries its mark in its environment.
run_mark="KEYCONV_ROOT_RUN=$$.$RANDOM"
lock_fd=""
cleanup() {
    local status=$? pid i alone=false
    # The processes still running inside the root, then the bind mounts: every
    # process when no other run shares the root, else this run's own. (The
    # root itself, not its name: inside another root, as a fresh machine's CI
    # is tried, a root of this machine's shows by the same name.)
    [[ -z "$lock_fd" ]] || ! flock -xn "$lock_fd" || alone=true
    if [[ -d "$root" ]]; then
        for pid in $(ls /proc | grep -E '^[0-9]+$'); do
            [[ "/proc/$pid/root" -ef "$root" ]] || continue
            $alone || $throwaway || grep -qzx "$run_mark" "/proc/$pid/environ" 2>/dev/null || continue
            kill -9 "$pid" 2>/dev/null
        done
    fi
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount -l "${mounts[$i]}" 2>/dev/null || true
    done
    $share_archives && link_debs "$root$archives" "$archives"
    # A throwaway root goes, once nothing of this machine is mounted in it.
    if $throwaway && [[ -d "$root" && "$root" == "$roots/$release.throwaway."* ]]; then
        unmount_leftovers
        rm -rf --one-file-system "$root"
    fi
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

# Makes a minimal root of the release in $1, with its apt sources.
make_root() {
    local target=$1 script=() options=""
    echo "in_debian_root: making a minimal Debian $release root in $target from $mirror"
    # An older debootstrap has no script for a release newer than itself;
    # testing is made as unstable is.
    [[ -e "/usr/share/debootstrap/scripts/$release" ]] || script=(/usr/share/debootstrap/scripts/sid)
    debootstrap --variant=minbase --components=main "$release" "$target" "$mirror" "${script[@]}" \
        >"$roots/$release.debootstrap.log" 2>&1 ||
        fail "debootstrap of $release from $mirror failed: $(tail -n 5 "$roots/$release.debootstrap.log")"
    # Testing's Release files expire within days, and a mirror that serves a
    # fixed snapshot goes on serving them after that: apt takes them for
    # testing, and only there. A stable release's expired file still fails.
    [[ "$release" == forky ]] && options="[check-valid-until=no] "
    {
        echo "deb $options$mirror $release main"
        echo "deb $options$mirror $release-updates main"
        if [[ -n "$security" ]]; then
            echo "deb $options$security $release-security main"
        fi
    } >"$target/etc/apt/sources.list"
}

mkdir -p "$roots"
if ! $throwaway; then
    # Runs share a kept root: each holds its lock shared while it runs; the
    # root is made, and what a killed run left mounted is cleared, only by a
    # run that holds it alone.
    exec {lock_fd}>"$roots/$release.lock"
    if ! flock -xn "$lock_fd"; then
        $fresh && fail "another run is using the $release root; --fresh needs it alone"
        flock -s "$lock_fd"
        [[ -f "$root/.keyconv-ready" ]] || fail "the $release root was not made"
    fi
fi
if $throwaway; then
    if [[ ! -f "$pristine" ]]; then
        made=$(mktemp -d "$roots/$release.making.XXXXXX")
        make_root "$made"
        tar -C "$made" -cf "$pristine.part" . && mv "$pristine.part" "$pristine"
        rm -rf --one-file-system "$made"
    fi
    root=$(mktemp -d "$roots/$release.throwaway.XXXXXX")
    tar -C "$root" -xf "$pristine"
    chmod 755 "$root" # its / (mktemp's 0700, kept in the tarball) open to every user
elif $fresh || [[ ! -f "$root/.keyconv-ready" ]]; then
    unmount_leftovers
    # Never into a mount that is still there: the host's /dev would go with it.
    rm -rf --one-file-system "$root"
    make_root "$root"
    tar -C "$root" -cf "$pristine.part" . && mv "$pristine.part" "$pristine"
    touch "$root/.keyconv-ready"
fi

if $throwaway || flock -xn "$lock_fd"; then
    unmount_leftovers
fi
[[ -z "$lock_fd" ]] || flock -s "$lock_fd"
for mount in proc sys dev dev/pts dev/shm; do
    mkdir -p "$root/$mount"
    mount --bind "/$mount" "$root/$mount"
    mounts+=("$root/$mount")
done
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# Packages this machine has fetched already, where the root is of its release:
# linked in now, and what the root fetches linked back when it is done. (Not
# the folder itself: apt locks it, and two apts at once must not meet there.)
archives=/var/cache/apt/archives
if [[ "$release" == "$host_release" ]]; then
    share_archives=true
    link_debs "$archives" "$root$archives"
fi
if [[ -n "$share" ]]; then
    mkdir -p "$root/root/shared"
    # One folder is shared at a time: a second would hide the first run's.
    ! mountpoint -q "$root/root/shared" ||
        fail "another run shares a folder with the $release root as /root/shared; try again when it is done"
    mount --bind "$share" "$root/root/shared"
    mounts+=("$root/root/shared")
fi

# The checkout where a root user clones it, as a clean clone has it: tracked
# files and new ones git does not ignore, none of the build trees.
work=/root/$name
rm -rf --one-file-system "${root:?}$work"
mkdir -p "$root$work"
git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$root$work"
# Its repository, as a clone's: a worktree's .git is a file naming a folder
# outside the root, so there the shared repository is copied, at the
# worktree's commit and with its index.
git_dir=$(git rev-parse --absolute-git-dir)
common_dir=$(cd "$(git rev-parse --git-common-dir)" && pwd)
cp -a "$common_dir" "$root$work/.git"
if [[ "$git_dir" != "$common_dir" ]]; then
    rm -rf "$root$work/.git/worktrees"
    git rev-parse HEAD >"$root$work/.git/HEAD"
    cp "$git_dir/index" "$root$work/.git/index"
fi

echo "in_debian_root: Debian $(cat "$root/etc/debian_version") in $root: $*"
status=0
chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 CI="${CI:-}" KEYCONV_IN_DEBIAN_ROOT="$release" "$run_mark" \
    /bin/bash -c 'cd "$0" && exec "$@"' "$work" "$@" || status=$?
exit "$status"
