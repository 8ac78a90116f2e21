#!/usr/bin/env bash
# Installs the Debian packages the program needs to build, run and be tested,
# and only those that are missing: quick when everything is there.
set -euo pipefail

packages=(
  build-essential cmake
  qt6-base-dev qt6-svg-dev libsqlite3-dev    # Qt 6 Widgets, Svg and PrintSupport, SQLite
  libssl-dev                                 # SHA-256 of the data files (OpenSSL's libcrypto)
  libopencc-dev                              # traditional forms, made at build time
  qt6-qpa-plugins                            # xcb and offscreen platforms
  fonts-arphic-ukai fonts-wqy-microhei       # the faces the layouts ask for
  fonts-dejavu-core                          # Latin with pinyin tone marks
  xvfb xauth                                 # a display when the machine has none
  valgrind                                   # the memcheck run of the tests
  clang-14 libclang-rt-14-dev                # the libFuzzer targets
  desktop-file-utils appstream               # checks of the desktop entry and metainfo
  lintian devscripts                         # checks of the package (devscripts: hardening-check)
  poppler-utils                              # pdftotext and pdfimages, to read the PDFs the tests write
  qt6-translations-l10n                      # Qt's own dialogs (file, print, message boxes) in Chinese
  golang-github-mozillazg-go-pinyin-dev      # readings of the characters, read at build time for the search
)

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
