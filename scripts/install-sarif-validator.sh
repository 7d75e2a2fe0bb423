#!/usr/bin/env bash
# Installs SARIF's own validator (the SARIF Multitool, from the npm
# registry) once into build/tools/sarif and prints the path of its program.
# The tests validate Paquel.sarif with it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DIR="${SARIF_TOOL_DIR:-$ROOT/build/tools/sarif}"
VERSION=5.7.0
TOOL="$DIR/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"

if [[ ! -f "$TOOL" ]]; then
  if ! command -v npm >/dev/null; then
    echo "Installing: npm" >&2
    SUDO=(); [[ $(id -u) -ne 0 ]] && SUDO=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -qq >&2
    "${SUDO[@]}" apt-get install -y -qq --no-install-recommends npm >&2
  fi
  mkdir -p "$DIR"
  npm install --prefix "$DIR" --no-audit --no-fund --loglevel=error \
    "@microsoft/sarif-multitool@$VERSION" >&2
fi
# Its package marks the program executable in a script that npm may not run.
chmod u+x "$TOOL"
echo "$TOOL"
