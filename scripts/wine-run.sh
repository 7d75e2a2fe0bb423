#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest and the Windows tests: quiet,
# with its own prefix so that it never touches the user's.
set -euo pipefail
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/tornel-wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
WINE="$(command -v wine64 || true)"
[[ -n "$WINE" ]] || WINE=/usr/lib/wine/wine64
exec "$WINE" "$@"
