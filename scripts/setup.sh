#!/usr/bin/env bash
# Installs the Debian packages that building and testing Plenar need.
# Idempotent and quick when everything is present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  qt6-wayland qt6-gtk-platformtheme libfontconfig-dev
  libicu-dev libplist-dev libzip-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libpoppler-qt6-dev libhunspell-dev hunspell-en-us hunspell-de-de hunspell-fr libmimalloc-dev
  libspreadsheet-writeexcel-perl libspreadsheet-parseexcel-perl libole-storage-lite-perl perl python3 python3-xlrd python3-babel libxml2-utils libxml2-dev
  fonts-dejavu-core fonts-liberation2
  xvfb xauth xdotool x11-utils imagemagick poppler-utils xclip
  at-spi2-core python3-pyatspi dbus
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
