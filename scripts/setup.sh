#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need.
# Idempotent: asks apt only for what is missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libglut-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dri libgdal-dev libgtest-dev
  xvfb xauth xdotool x11-utils
  gdal-bin python3 python3-gdal python3-numpy
  libegl-dev libegl-mesa0 libspng-dev zlib1g-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  libfreetype-dev fonts-dejavu-core
  libnetcdf-dev python3-netcdf4
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
