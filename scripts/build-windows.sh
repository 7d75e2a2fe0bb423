#!/usr/bin/env bash
# Cross-builds both programs' unattended modes and the test suite for
# Windows x64 with Debian's mingw-w64, into build/windows/. The libraries
# come from Debian too: zlib as a package, PCRE2, pugixml and libdeflate
# built once from Debian's source packages into a cache folder, GoogleTest
# from the sources that libgtest-dev ships. Everything is linked statically,
# so each .exe runs alone.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build/windows}"
DEPS="${WINDOWS_DEPS:-$ROOT/build/windows-deps}"
SUDO=(); [[ $(id -u) -ne 0 ]] && SUDO=(sudo)

PACKAGES=(cmake ninja-build pkg-config g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
          binutils-mingw-w64-x86-64 libz-mingw-w64-dev libgtest-dev wine64 dpkg-dev make)
missing=()
for pkg in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- The three libraries, from Debian's sources, once -----------------------
fetch_sources() {  # package -> the upstream tarball's path in $DEPS/src
  local package="$1" tarball
  tarball="$(ls "$DEPS/src/${package}"_*.orig.tar.* 2>/dev/null | head -n 1 || true)"
  if [[ -z "$tarball" ]]; then
    if ! grep -rqs "^Types: deb-src" /etc/apt/sources.list.d/ && ! grep -qs "^deb-src" /etc/apt/sources.list; then
      echo "Adding Debian's source entries for apt-get source" >&2
      "${SUDO[@]}" tee /etc/apt/sources.list.d/tornel-deb-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
      "${SUDO[@]}" apt-get update -qq >&2
    fi
    mkdir -p "$DEPS/src"
    # The upstream tarball is all we build from; Debian's own patch files
    # may fail to arrive (a security update's) without harm.
    (cd "$DEPS/src" && apt-get source --download-only "$package" >/dev/null 2>&1 || true)
    tarball="$(ls "$DEPS/src/${package}"_*.orig.tar.* 2>/dev/null | head -n 1 || true)"
    [[ -n "$tarball" ]] || { echo "apt-get source $package brought no upstream tarball" >&2; exit 1; }
  fi
  echo "$tarball"
}

unpack() {  # tarball -> the unpacked folder
  local dir="$DEPS/work/$(basename "$1" | sed 's/\.orig\.tar\..*//')"
  rm -rf "$dir" && mkdir -p "$dir"
  tar xf "$1" -C "$dir" --strip-components=1
  echo "$dir"
}

CROSS_CMAKE=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX="$DEPS" -DBUILD_SHARED_LIBS=OFF)
if [[ ! -f "$DEPS/.pcre2" ]]; then
  src="$(unpack "$(fetch_sources pcre2)")"
  cmake -S "$src" -B "$src/build" "${CROSS_CMAKE[@]}" -DPCRE2_SUPPORT_JIT=ON \
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF >/dev/null
  cmake --build "$src/build" --target install >/dev/null
  touch "$DEPS/.pcre2"
fi
if [[ ! -f "$DEPS/.pugixml" ]]; then
  src="$(unpack "$(fetch_sources pugixml)")"
  cmake -S "$src" -B "$src/build" "${CROSS_CMAKE[@]}" -DPUGIXML_BUILD_TESTS=OFF >/dev/null
  cmake --build "$src/build" --target install >/dev/null
  touch "$DEPS/.pugixml"
fi
if [[ ! -f "$DEPS/.libdeflate" ]]; then
  src="$(unpack "$(fetch_sources libdeflate)")"
  make -C "$src" -j"$(nproc)" CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
    libdeflatestatic.lib >/dev/null
  mkdir -p "$DEPS/lib" "$DEPS/include"
  # On Windows its static library is named the Microsoft way.
  cp "$src/libdeflatestatic.lib" "$DEPS/lib/libdeflate.a"
  cp "$src/libdeflate.h" "$DEPS/include/"
  touch "$DEPS/.libdeflate"
fi

# --- The project -------------------------------------------------------------
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
  -DWINDOWS_DEPS="$DEPS" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
  -DGTEST_SOURCES=/usr/src/googletest >/dev/null
cmake --build "$BUILD"
echo "Windows build in $BUILD"
