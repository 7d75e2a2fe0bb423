#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, only those
# that are missing, so that a fresh Debian 12 machine can build at once.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libpcre2-dev libpugixml-dev
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-translations-l10n fonts-dejavu-core fonts-liberation2
  poppler-utils
  libdeflate-dev zlib1g-dev
  zip unzip libarchive-tools python3 python3-pefile python3-jsonschema
)

"$(dirname "${BASH_SOURCE[0]}")/apt-install.sh" "${PACKAGES[@]}"
