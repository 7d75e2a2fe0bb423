#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest and the Windows tests: quiet,
# with its own prefix so that it never touches the user's.
set -euo pipefail
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/tornel-wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine keeps every variable whose name starts with QT_ from a Windows
# program, and hands WINEQT_... on as QT_...: Qt's settings (the platform
# plugin of the tests, where plugins and fonts are) reach the program so.
while IFS= read -r name; do
  export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_' || true)
WINE="$(command -v wine64 || true)"
[[ -n "$WINE" ]] || WINE=/usr/lib/wine/wine64
exec "$WINE" "$@"
