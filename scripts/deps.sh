#!/usr/bin/env bash
# Installs the Debian packages the project builds, runs and tests with, when any is missing.
set -euo pipefail
packages=(
  g++ cmake pkg-config make clang-format
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libx11-dev
  libfontconfig-dev fonts-wqy-microhei fonts-noto-color-emoji
  libsqlite3-dev libcurl4-openssl-dev libplist-dev libzip-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless
  libcpp-httplib-dev openssl
  liblitehtml-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  xvfb xdotool xclip openbox lame
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages and not root: run as root, or: apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
