# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# Reads a client's WAYLAND_DEBUG=client log: what the program told the
# compositor about its windows. libwayland writes an object as
# interface@id up to 1.22 (Debian 12) and interface#id from 1.23 (Debian 13);
# both are read. Source it.

# The newest xdg_toplevel titled $2 in log $1.
wl_toplevel_titled() {
    local toplevel
    toplevel=$(grep -oP "xdg_toplevel[@#]\K[0-9]+(?=\.set_title\(\"$2\"\))" "$1" | tail -n1)
    [[ -n "$toplevel" ]] && echo "$toplevel"
}

# Whether toplevel $2 was made a child of toplevel $3 in log $1.
wl_is_child_of() {
    grep -qP "xdg_toplevel[@#]$2\.set_parent\(xdg_toplevel[@#]$3\)" "$1"
}

# The xdg_surface behind the newest toplevel titled $2 in log $1.
wl_surface_titled() {
    local log=$1 title=$2 toplevel
    toplevel=$(grep -oP "xdg_toplevel[@#]\K[0-9]+(?=\.set_title\(\"$title\"\))" "$log" | tail -n1)
    [[ -n "$toplevel" ]] || return 1
    grep -oP "xdg_surface[@#]\K[0-9]+(?=\.get_toplevel\(new id xdg_toplevel[@#]$toplevel\))" "$log" | tail -n1
}

# Every window geometry xdg_surface $2 set in log $1, oldest first, "W H" a line.
wl_geometries() {
    local log=$1 surface=$2
    grep -oP "xdg_surface[@#]$surface\.set_window_geometry\(-?[0-9]+, -?[0-9]+, \K[0-9]+, [0-9]+" "$log" |
        tr -d ,
}

# Every size bound toplevel of surface $2 set in log $1 ("min W H" or "max W H").
wl_size_bounds() {
    local log=$1 surface=$2 toplevel
    toplevel=$(grep -oP "xdg_surface[@#]$surface\.get_toplevel\(new id xdg_toplevel[@#]\K[0-9]+" "$log" | tail -n1)
    grep -oP "xdg_toplevel[@#]$toplevel\.set_\K(min|max)_size\([0-9]+, [0-9]+" "$log" |
        sed 's/_size(/ /; s/,//'
}
