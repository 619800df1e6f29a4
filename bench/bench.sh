#!/bin/sh
# What `make bench` runs: the photos, the engine benchmark, the whole-run
# benchmark under Xvfb, then the summary table.
#   sh bench/bench.sh [build directory] [repetitions] [repetitions for large photos and runs]
# (defaults: build, 7, 3)
set -eu

BUILD=${1:-build}
REPETITIONS=${2:-7}
REPETITIONS_GRANDES=${3:-3}
PHOTOS=$BUILD/photos-bench
TABLEAU=$BUILD/bench-tableau.txt

sh bench/prepare-photos.sh "$PHOTOS"
rm -f "$TABLEAU"
"$BUILD/bench_moteur" --repetitions "$REPETITIONS" --repetitions-grandes "$REPETITIONS_GRANDES" \
  --photos-grandes "$PHOTOS" --tableau "$TABLEAU"
xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/bench_run" --repetitions "$REPETITIONS_GRANDES" \
  --tableau "$TABLEAU"

echo
echo "== Résumé: médianes; rapport = médiane des rapports de chaque tour; objectifs affichés, non vérifiés"
cat "$TABLEAU"
