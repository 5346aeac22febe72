#!/usr/bin/env bash
# Installs what building, testing and packaging need on Debian/Ubuntu; installs
# nothing when everything is already there.
set -euo pipefail

packages=(g++ cmake ninja-build qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev
          nlohmann-json3-dev libcsv-dev fonts-dejavu-core fonts-liberation
          desktop-file-utils libxml2-utils shared-mime-info
          dpkg-dev file gzip lintian appstream man-db
          pkgconf libhunspell-dev hunspell hunspell-ru hunspell-en-us clang-format)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
