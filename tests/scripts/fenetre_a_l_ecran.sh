#!/bin/sh
# The program's first window under a real window manager (openbox) on a
# LARGEURxHAUTEUR screen: once mapped, its frame, decorations included, lies
# wholly on the screen.
#   fenetre_a_l_ecran.sh <tavolin> <largeur> <hauteur>
# Starts its own X server: xvfb-run -a picks a free display, from a number of
# this process's own, so that other tests starting theirs at the same moment
# do not take the same one. Exit 77: skipped.
set -eu
PROGRAMME=$1
LARGEUR=$2
HAUTEUR=$3

for outil in xvfb-run openbox xprop xwininfo; do
  if ! command -v "$outil" >/dev/null 2>&1; then
    echo "SKIP: $outil introuvable (make deps l'installe)"
    exit 77
  fi
done

# Inside the X server: openbox, then the program; prints the client window's
# geometry and the frame extents the window manager gives it.
INTERIEUR='
openbox --sm-disable >/dev/null 2>&1 &
WM=$!
for i in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
  echo "gestionnaire de fenêtres absent sur $DISPLAY"
"$0" &
P=$!
id=""; etendue=""
for i in $(seq 200); do
  for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n "s/.*# //p" | tr -d ,); do
    xprop -id "$w" WM_NAME 2>/dev/null | grep -q "\"Tavolin\"" && id=$w
  done
  if [ -n "$id" ]; then
    etendue=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n "s/.*= //p" | tr -d ,)
    [ -n "$etendue" ] && xwininfo -id "$id" | grep -q IsViewable && break
  fi
  sleep 0.1
done
# Let the window manager and the toolkit settle its place.
sleep 1
if [ -n "$id" ]; then
  etendue=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n "s/.*= //p" | tr -d ,)
  xwininfo -id "$id" | awk "/Absolute upper-left X/{x=\$NF} /Absolute upper-left Y/{y=\$NF}
    /Width:/{w=\$NF} /Height:/{h=\$NF} END{print \"GEOMETRIE\", x, y, w, h}"
  echo "ETENDUE $etendue"
fi
kill $P $WM 2>/dev/null || true
wait $P 2>/dev/null || true
'
sortie=$(xvfb-run -a -n $((100 + $$ % 20000)) -s "-screen 0 ${LARGEUR}x${HAUTEUR}x24" sh -c "$INTERIEUR" "$PROGRAMME" 2>&1) || true
geometrie=$(echo "$sortie" | sed -n 's/^GEOMETRIE //p')
etendue=$(echo "$sortie" | sed -n 's/^ETENDUE //p')
if [ -z "$geometrie" ] || [ -z "$etendue" ]; then
  echo "ÉCHEC: fenêtre «Tavolin» introuvable ou sans cadre du gestionnaire"
  echo "$sortie"
  exit 1
fi
set -- $geometrie $etendue
x=$1 y=$2 l=$3 h=$4 gauche=$5 droite=$6 haut=$7 bas=$8
x0=$((x - gauche)) y0=$((y - haut))
x1=$((x + l + droite)) y1=$((y + h + bas))
echo "écran ${LARGEUR}x${HAUTEUR}: cadre de ($x0,$y0) à ($x1,$y1), fenêtre ${l}x${h}"
if [ "$x0" -lt 0 ] || [ "$y0" -lt 0 ] || [ "$x1" -gt "$LARGEUR" ] || [ "$y1" -gt "$HAUTEUR" ]; then
  echo "ÉCHEC: la fenêtre dépasse de l'écran"
  exit 1
fi
echo "OK"
