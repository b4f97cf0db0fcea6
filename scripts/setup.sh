#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12. Idempotent:
# apt-get runs only when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libqcustomplot-dev qt6-qpa-plugins qt6-svg-dev
  libmodbus-dev mbpoll
  libmosquitto-dev nlohmann-json3-dev mosquitto mosquitto-clients openssl
  libsqlite3-dev sqlite3 dbus-daemon
  xvfb xauth fonts-liberation2 fonts-wqy-microhei
  librsvg2-bin dpkg-dev file desktop-file-utils util-linux
  python3-numpy python3-scipy python3-pandas
  help2man lintian appstream man-db
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then sudo=sudo; else sudo=; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
