#!/usr/bin/env bash
# Installs every package the build and the tests need on Debian 12; skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  juce-modules-source
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  libasound2-dev libjack-jackd2-dev jackd2 libmpg123-dev lame libudev-dev
  libfreetype-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libgl-dev
  libharfbuzz-dev libfontconfig-dev libglib2.0-dev fonts-noto-color-emoji fonts-dejavu-core
  libc-ares-dev libsodium-dev libopus-dev libcurl4-openssl-dev libboost-dev libssl-dev openssl
  libsecret-1-dev libsecret-tools gnome-keyring dbus dbus-x11 iproute2
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang-14 libclang-rt-14-dev
  python3 python3-websockets
  xvfb xauth openbox x11-apps x11-utils libxtst-dev libwebp-dev libunwind-dev
  xdg-utils xdg-user-dirs libcanberra-dev xclip
  stress-ng
)

missing=()
# The fonts come from the npm registry at configure time; any npm serves.
command -v npm > /dev/null || missing+=(npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
