#!/usr/bin/env bash
# Installs the Debian packages that building and testing Plenar need.
# Idempotent and quick when everything is present already.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/fonts.sh"

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  qt6-wayland qt6-gtk-platformtheme libfontconfig-dev
  libicu-dev libplist-dev libzip-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libpoppler-qt6-dev libhunspell-dev hunspell-en-us hunspell-de-de hunspell-fr libmimalloc-dev
  libspreadsheet-writeexcel-perl libspreadsheet-parseexcel-perl libole-storage-lite-perl perl python3 python3-xlrd python3-babel libxml2-utils libxml2-dev
  "${font_packages[@]}"
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick poppler-utils xclip
  at-spi2-core python3-pyatspi dbus
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "setup.sh installs Debian's packages with apt-get, which this system lacks." >&2
    echo "Install these packages (or your system's equivalents) and run it again: ${missing[*]}" >&2
    exit 1
  fi
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "setup.sh needs to install Debian packages, which takes root, and sudo is not installed." >&2
      echo "Run it as root (su -c 'bash $here/setup.sh'), or install sudo and allow yourself to use it," >&2
      echo "or install these packages as root yourself: ${missing[*]}" >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
