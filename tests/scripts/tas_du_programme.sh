#!/bin/sh
# The heap settings are made by the program itself, as it starts, even though
# it links the engine from a static archive: runs PROGRAM with the spy
# library preloaded and no display (it stops once the toolkit fails to
# start, after the static initialisers).
# usage: tas_du_programme.sh PROGRAM SPY_LIBRARY
set -u
sortie=$(env -u DISPLAY -u WAYLAND_DISPLAY LD_PRELOAD="$2" \
    ASAN_OPTIONS=verify_asan_link_order=0 "$1" 2>&1 </dev/null)
statut=0
# M_ARENA_MAX (-8) 1, M_MMAP_THRESHOLD (-3) and M_TRIM_THRESHOLD (-1) INT_MAX.
for attendu in "mallopt -8 1" "mallopt -3 2147483647" "mallopt -1 2147483647"; do
    if ! printf '%s\n' "$sortie" | grep -qx -- "$attendu"; then
        echo "missing: $attendu"
        statut=1
    fi
done
[ $statut -eq 0 ] || printf 'output of %s:\n%s\n' "$1" "$sortie"
exit $statut
