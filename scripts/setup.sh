#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Installs what building and running key-converter needs on Debian 12, 13 or
# testing; with --tests, what its tests need too, and with --bench, what the
# benchmark needs besides. (scripts/package.sh installs what building the
# Debian package needs.)
# Installs only what is missing, so it is cheap to run again.
set -euo pipefail

# Qt's Wayland platform plugin comes with qt6-wayland up to Qt 6.9 and with
# libqt6waylandclient6 from 6.10 (Debian testing), where qt6-wayland still
# brings the title bars Qt draws on compositors that draw none: both, everywhere.
packages=(
    g++ cmake make pkg-config
    qt6-base-dev libgl-dev qt6-wayland libqt6waylandclient6 libpulse-dev
    fonts-wqy-microhei fonts-freefont-ttf
)
if [[ "${1:-}" == --tests || "${1:-}" == --bench ]]; then
    packages+=(
        dpkg-dev file git debootstrap
        googletest libgtest-dev
        xvfb xdotool xclip x11-utils x11-apps libx11-dev fonts-dejavu-core
        clang-tidy cppcheck clang-format
        desktop-file-utils appstream python3-yaml lintian devscripts reuse man-db gtk-update-icon-cache hicolor-icon-theme
        openbox weston sway jq dbus-daemon dbus-session-bus-common at-spi2-core python3-pyatspi libglib2.0-bin
        mutter xwayland kwin-wayland kwin-style-breeze procps
        qt6ct qt6-gtk-platformtheme xsettingsd fonts-cantarell fonts-noto-core
        fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6 ibus ibus-libpinyin
        pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber python3-numpy
    )
fi
# KDE's platform theme for Qt 6 programs comes with Plasma 6, from Debian 13 on.
if [[ "${1:-}" == --tests && "$(. /etc/os-release && echo "$VERSION_CODENAME")" != bookworm ]]; then
    packages+=(plasma-integration)
fi
if [[ "${1:-}" == --bench ]]; then
    packages+=(dbus-daemon dbus-session-bus-common at-spi2-core libglib2.0-bin)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
