#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing the app need, and any
# further packages named as arguments (the packaging scripts' tools).
# Safe to run again: it asks apt only when something is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libfontconfig-dev fonts-dejavu-core
  libserialport-dev libudev-dev libcurl4-openssl-dev nlohmann-json3-dev libsodium-dev libboost-stacktrace-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  squid openssl
  xvfb xauth
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
