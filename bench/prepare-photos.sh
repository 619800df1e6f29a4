#!/bin/sh
# Installs Debian's mate-backgrounds (real photographs) when missing and prints
# where its JPEG files are.
set -eu

if ! dpkg-query -W -f='${Status}' mate-backgrounds 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends mate-backgrounds
fi

dpkg -L mate-backgrounds | grep -i -E '\.jpe?g$' | xargs -n 1 dirname | sort -u | xargs -n 1 dirname | sort -u
