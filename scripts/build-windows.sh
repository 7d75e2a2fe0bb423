#!/usr/bin/env bash
# Cross-builds both programs, their windows and the test suite for Windows
# x64 with Debian's mingw-w64, into build/windows/. The libraries come from
# Debian too: zlib as a package, PCRE2, pugixml and libdeflate built once
# from Debian's source packages into a cache folder, GoogleTest from the
# sources that libgtest-dev ships, and Qt 6 (qtbase) built once per machine
# from Debian's qt6-base source into a cache outside the clone (about 25
# minutes on two cores). The programs load Qt's DLLs and the shared C++
# runtime; WINDOWS_QT=none builds them without windows, each .exe alone.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build/windows}"
DEPS="${WINDOWS_DEPS:-$ROOT/build/windows-deps}"
CACHE="${TORNEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tornel}"
SUDO=(); [[ $(id -u) -ne 0 ]] && SUDO=(sudo)

PACKAGES=(cmake ninja-build pkg-config g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
          binutils-mingw-w64-x86-64 libz-mingw-w64-dev libgtest-dev wine64 dpkg-dev make xz-utils
          qt6-base-dev qt6-base-dev-tools qt6-translations-l10n fonts-wine fonts-liberation2
          fonts-dejavu-core)
"$ROOT/scripts/apt-install.sh" "${PACKAGES[@]}"

# --- The three libraries, from Debian's sources, once -----------------------
fetch_sources() {  # package [folder] -> the upstream tarball's path in folder ($DEPS/src)
  local package="$1" into="${2:-$DEPS/src}" tarball
  tarball="$(ls "$into/${package}"_*.orig.tar.* 2>/dev/null | head -n 1 || true)"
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
    mkdir -p "$into"
    # The upstream tarball is all we build from; Debian's own patch files
    # may fail to arrive (a security update's) without harm.
    (cd "$into" && apt-get source --download-only "$package" >/dev/null 2>&1 || true)
    tarball="$(ls "$into/${package}"_*.orig.tar.* 2>/dev/null | head -n 1 || true)"
    [[ -n "$tarball" ]] || { echo "apt-get source $package brought no upstream tarball" >&2; exit 1; }
  fi
  echo "$tarball"
}

unpack() {  # tarball [folder] -> the unpacked folder, below folder ($DEPS/work)
  local dir="${2:-$DEPS/work}/$(basename "$1" | sed 's/\.orig\.tar\..*//')"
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

# --- Qt 6 for Windows, from Debian's sources, once per machine ---------------
# qtbase of the same version as Debian's host tools (moc, rcc, uic), which
# the cross build runs; shared libraries, only the modules and plugins the
# windows and their tests use. Kept in a folder named after the version and
# this recipe, which every later build and CI run on the machine reuses.
QT_HOST=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
QT_RECIPE=(-DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
           -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF
           -DFEATURE_xml=OFF -DFEATURE_testlib=ON
           # Debian's source lacks wintab.h; the Windows plugin of 6.4 needs OpenGL.
           -DFEATURE_tabletevent=OFF -DINPUT_opengl=desktop
           -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
           -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
           -DFEATURE_system_doubleconversion=OFF)
WITH_QT=()
if [[ "${WINDOWS_QT:-}" != none ]]; then
  qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev-tools | sed 's/[+~-].*//')"
  recipe="$(printf '%s\n' "${QT_RECIPE[@]}" | cat - "$ROOT/cmake/mingw-w64.cmake" | sha256sum | cut -c1-12)"
  QT="${WINDOWS_QT:-$CACHE/qt6-base-$qt_version-mingw-w64-$recipe}"
  if [[ ! -f "$QT/.built" ]]; then
    echo "Building Qt $qt_version for Windows into $QT (once per machine; about 25 minutes on two cores)"
    started=$SECONDS
    tarball="$(fetch_sources qt6-base "$CACHE/src")"
    [[ "$(basename "$tarball")" == qt6-base_"$qt_version"[+.]* ]] ||
      { echo "Debian's qt6-base source ($tarball) is not the host tools' version $qt_version" >&2; exit 1; }
    src="$(unpack "$tarball" "$CACHE/work")"
    rm -rf "$QT"
    cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$QT" "${QT_HOST[@]}" "${QT_RECIPE[@]}" >/dev/null
    cmake --build "$src/build" >"$src/build.log" 2>&1 || { tail -n 40 "$src/build.log" >&2; exit 1; }
    cmake --install "$src/build" >/dev/null
    # Qt's Spanish for its own buttons and dialogs: Debian's file, the same
    # on every system.
    mkdir -p "$QT/translations"
    cp /usr/share/qt6/translations/qtbase_es.qm "$QT/translations/"
    rm -rf "$src"
    touch "$QT/.built"
    echo "Qt for Windows built in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
  fi
  WITH_QT=("${QT_HOST[@]}")
  DEPS="$DEPS;$QT"
fi

# --- The project -------------------------------------------------------------
# The linker flags are given so that a build folder made before keeps no
# runtime choice of its own.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
  -DWINDOWS_DEPS="$DEPS" "${WITH_QT[@]}" -DCMAKE_EXE_LINKER_FLAGS= -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=ON -DGTEST_SOURCES=/usr/src/googletest >/dev/null
cmake --build "$BUILD"
echo "Windows build in $BUILD"
