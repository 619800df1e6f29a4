#!/bin/sh
# Installs, with apt-get and only when missing, every Debian package needed to
# build, test and run Tavolin. Run it as a normal user: it calls apt-get through
# sudo only when a package is missing (directly when already root). The tests
# frame real photographs: Debian's mate-backgrounds.
set -eu

PAQUETS="build-essential cmake pkg-config make
libwxgtk3.2-dev libgtk-3-dev wx3.2-i18n locales
libmagick++-6.q16-dev imagemagick-6.q16 libmagickcore-6.q16-6-extra libjpeg62-turbo-dev
googletest libgtest-dev
xvfb xauth x11-utils openbox
fonts-dejavu-core fontconfig gsfonts ghostscript
mate-backgrounds"

manquants=""
for p in $PAQUETS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    manquants="$manquants $p"
  fi
done

# The tests of the toolkit's French texts run under this locale.
locale_fr=oui
if ! locale -a 2>/dev/null | grep -qix 'fr_FR\.utf-\?8'; then
  locale_fr=""
fi

if [ -z "$manquants" ] && [ -n "$locale_fr" ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "sudo est introuvable: installez ces paquets en root, puis relancez." >&2
    exit 1
  fi
  SUDO="sudo"
fi
if [ -n "$manquants" ]; then
  echo "Installation de:$manquants"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -q --no-install-recommends $manquants
fi
if [ -z "$locale_fr" ]; then
  echo "Création de la locale fr_FR.UTF-8"
  $SUDO localedef -i fr_FR -c -f UTF-8 -A /usr/share/locale/locale.alias fr_FR.UTF-8
fi
