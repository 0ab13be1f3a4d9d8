#!/usr/bin/env bash
# Installs, on Debian 12, every package the program, its tests and its benchmarks need.
# Only what is missing is installed; run as root (or through sudo).
# Usage: scripts/install-deps.sh
set -euo pipefail
[[ "${1:-}" == -h || "${1:-}" == --help ]] && { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0; }

packages=(
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-webengine-dev qt6-image-formats-plugins
    libtiff-dev libtiff-tools ghostscript qpdf libqpdf-dev img2pdf nlohmann-json3-dev
    libsane-dev libsane1 sane-utils libcurl4-openssl-dev tinyproxy libcpp-httplib-dev
    libgtest-dev libgmock-dev libbenchmark-dev libssl-dev openssl xvfb xauth imagemagick
    liblcms2-dev
    poppler-utils fonts-dejavu-core libgl1-mesa-dri python3 ca-certificates
    xdotool
    dbus at-spi2-core python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
