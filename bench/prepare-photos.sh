#!/bin/sh
# Installs Debian's mate-backgrounds (real photographs) when missing, makes the
# two large photos of the engine benchmark once into a cache directory, and
# prints where everything is.
#   sh bench/prepare-photos.sh [cache directory]     (default build/photos-bench)
set -eu

CONVERT=/usr/bin/convert-im6.q16
IDENTIFY=/usr/bin/identify-im6.q16
SOURCE=/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg
CACHE=${1:-build/photos-bench}

for outil in "$CONVERT" "$IDENTIFY"; do
  if [ ! -x "$outil" ]; then
    echo "erreur: $outil absent (paquet imagemagick-6.q16)" >&2
    exit 1
  fi
done

if ! dpkg-query -W -f='${Status}' mate-backgrounds 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends mate-backgrounds
fi
if [ ! -f "$SOURCE" ]; then
  echo "erreur: $SOURCE absente" >&2
  exit 1
fi

# Free space in MiB on the file system holding $1.
libre_mio() {
  df -Pk "$1" | awk 'NR == 2 { print int($4 / 1024) }'
}

mkdir -p "$CACHE"
# The two photos take about 60 MiB; the benchmark's outputs and convert's disk
# cache (up to 1 GiB a process under Debian's policy) go to /tmp.
if [ "$(libre_mio "$CACHE")" -lt 512 ]; then
  echo "erreur: moins de 512 Mio libres pour $CACHE" >&2
  exit 1
fi
if [ "$(libre_mio "${TMPDIR:-/tmp}")" -lt 3072 ]; then
  echo "erreur: moins de 3 Gio libres dans ${TMPDIR:-/tmp}" >&2
  exit 1
fi

# Debian's policy refuses images this large: a policy of our own, first on the
# configuration path, for the resizing only.
POLITIQUE=$(mktemp -d)
trap 'rm -rf "$POLITIQUE"' EXIT
cat >"$POLITIQUE/policy.xml" <<'EOF'
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="width" value="32000"/>
  <policy domain="resource" name="height" value="32000"/>
  <policy domain="resource" name="area" value="160MP"/>
  <policy domain="resource" name="disk" value="1GiB"/>
</policymap>
EOF

# fabrique NAME WIDTH HEIGHT OPERATIONS...: the photo, unless already there at that size.
fabrique() {
  nom=$1 largeur=$2 hauteur=$3
  shift 3
  cible="$CACHE/$nom"
  if [ -f "$cible" ] && [ "$("$IDENTIFY" -ping -format '%wx%h' "$cible" 2>/dev/null)" = "${largeur}x${hauteur}" ]; then
    return
  fi
  echo "fabrication de $cible (${largeur} x ${hauteur})"
  MAGICK_CONFIGURE_PATH="$POLITIQUE" "$CONVERT" "$SOURCE" "$@" -quality 92 "$cible.tmp.jpg"
  if [ "$("$IDENTIFY" -ping -format '%wx%h' "$cible.tmp.jpg")" != "${largeur}x${hauteur}" ]; then
    echo "erreur: $cible n'a pas la taille attendue" >&2
    exit 1
  fi
  mv "$cible.tmp.jpg" "$cible"
}

# About 50 megapixels, the photo's 16:9 kept.
fabrique Elephants_9440x5310.jpg 9440 5310 -resize '9440x5310!'
# 121 megapixels: the centre square, enlarged.
fabrique Elephants_11000x11000.jpg 11000 11000 -gravity center -crop 3172x3172+0+0 +repage \
  -resize '11000x11000!'

echo "photographies mate-backgrounds:"
dpkg -L mate-backgrounds | grep -i -E '\.jpe?g$' | xargs -n 1 dirname | sort -u | xargs -n 1 dirname | sort -u
echo "grandes photographies: $(cd "$CACHE" && pwd)"
ls -l "$CACHE"/*.jpg
