#!/bin/sh
# Screenshots of Tavolin's six pages and of a run in progress, for the README.
#   sh scripts/captures.sh [build directory] [output folder]
# Needs a configured build directory (make build), Xvfb, openbox and ImageMagick.
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SORTIE=${2:-docs/captures}

cmake --build "$BUILD" --target captures_pages

# Photos for the run: Debian's mate-backgrounds when installed, else generated ones.
# A fixed scratch folder, so that the path shown on the output page stays the same.
BROUILLON=/tmp/tavolin-captures
rm -rf "$BROUILLON"
mkdir -p "$BROUILLON"
trap 'rm -rf "$BROUILLON"' EXIT
PHOTOS=/usr/share/backgrounds/mate
if [ ! -d "$PHOTOS" ]; then
  PHOTOS="$BROUILLON/photos"
  mkdir -p "$PHOTOS/paysages"
  for i in 1 2 3 4 5 6; do
    convert -size 2400x1600 "plasma:fractal" "$PHOTOS/paysages/photo-$i.jpg"
  done
fi
mkdir -p "$BROUILLON/sorties" "$SORTIE"

# Under a window manager (openbox), so that the window has its title bar.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
openbox --sm-disable >/dev/null 2>&1 &
for i in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
"$@"' captures "$BUILD/captures_pages" "$SORTIE" "$PHOTOS" "$BROUILLON/sorties"
