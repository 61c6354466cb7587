#!/usr/bin/env bash
# Installs the Debian packages the build, the client and the tests need.
# Idempotent: only missing packages are installed, apt-get update runs at most once.
set -euo pipefail

PACKAGES=(
  # build tools
  cmake ninja-build ccache pkg-config g++ clang lld libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the client calls
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libwebp-dev libfreetype-dev libcurl4-openssl-dev
  libjsoncpp-dev libboost-dev libfontconfig-dev libglu1-mesa-dev libmpcdec-dev libstb-dev liblzma-dev
  # drawing: EGL and OpenGL ES on Mesa
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  # window, input and audio output; ALSA for its error handler (SDL plays through it)
  libsdl2-dev libasound2-dev
  # tools the tests cross-check against
  zip unzip xz-utils libxml2-utils vorbis-tools
  # a virtual X display for the windowed run of the client
  xvfb xdotool x11-apps
  # fonts the text tests draw with; the system font for characters the game's faces lack
  fonts-dejavu-core fonts-wqy-microhei
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Room for the plain, sanitizer, release and fuzz build directories at once.
size_ccache() {
  if command -v ccache >/dev/null; then
    ccache --max-size=20G >/dev/null
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  size_ccache
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
size_ccache
