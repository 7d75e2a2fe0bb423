#!/usr/bin/env bash
# The file-system calls of a Paquel mass run as Windows makes them, counted
# under Wine: Paquel.exe runs `Paquel S` with the source checks over the
# tree of syscalls_bench.sh, and strace counts the Unix calls of the program
# (Wine's ntdll) and of the Wine server, which opens the files for it. Wine
# turns each Windows file call into such calls, much as NTFS and its filter
# drivers do on Windows; the count of an empty run (Wine's own start) is
# taken off.
#
#   PAQUEL_EXE=<Paquel.exe> [BASELINE_PAQUEL_EXE=<an older one>] bench/wine_syscalls_bench.sh
#
# The programs need no DLL beside them: build them with
# cmake -DBUILD_TESTING=OFF and without Qt (see scripts/build-windows.sh).
# SERVICE, PROGRAMS, UNITS as in syscalls_bench.sh.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-/tmp/paquel-syscalls-release}"
PROGRAMS="${PROGRAMS:-120}"
UNITS="${UNITS:-24}"
SERVICE="${SERVICE:-1}"
WORK="${WORK_DIR:-/tmp/paquel-syscalls$([[ $SERVICE == 0 ]] && echo -noservice || true)}"
export PRODUCT_SERVICE="$SERVICE"
: "${PAQUEL_EXE:?the Paquel.exe to count}"

"$ROOT/scripts/apt-install.sh" strace wine64 python3
source "$ROOT/bench/product_tree.sh"
files=$(find "$SRC" -type f \( -name '*.pas' -o -name '*.dfm' -o -name '*.dpr' -o -name '*.dproj' \) | wc -l)
echo "Tree: $PROGRAMS programs$([[ $SERVICE == 0 ]] && echo " without service" || true), $files source files;" \
  "$(wine64 --version 2>/dev/null || /usr/lib/wine/wine64 --version)"

export LC_ALL=C.UTF-8
export WINEPREFIX="${WINEPREFIX:-$WORK/wine}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE="$(command -v wine64 || echo /usr/lib/wine/wine64)"
WINESERVER=/usr/lib/wine/wineserver64
[[ -x "$WINESERVER" ]] || WINESERVER="$(command -v wineserver)"
windows() { echo "Z:${1//\//\\}"; }

configs=("current")
[[ -n "${BASELINE_PAQUEL_EXE:-}" ]] && configs+=("baseline")
empty="$WORK/wine-empty"
mkdir -p "$empty/GN99999"
for c in "${configs[@]}"; do
  for tree in full empty; do
    dir="$WORK/wine-$c-$tree"
    mkdir -p "$dir"
    if [[ $c == baseline ]]; then cp "$BASELINE_PAQUEL_EXE" "$dir/Paquel.exe"; else cp "$PAQUEL_EXE" "$dir/Paquel.exe"; fi
    from="$SRC"; [[ $tree == empty ]] && from="$empty"
    printf '[CONFIG]\r\nRUTAPROG=%s\r\nRUTADEST=%s\r\nEMPMASIVO=1\r\nVERFCONN=1\r\nINCLUWCF=%s\r\nDELDCOMP=0\r\nCOMPRIMIR=0\r\n' \
      "$(windows "$from")" "$(windows "$dir/dest")" "$SERVICE" > "$dir/Paquel.ini"
  done
done

# One server for all the runs, started before and counted on its own.
"$WINESERVER" -k 2>/dev/null || true
mkdir -p "$WINEPREFIX"
"$WINESERVER" -p60
"$WINE" cmd.exe /c ver > /dev/null
count() {  # count <dir> -> the strace tables of the program and of the server
  local dir="$1" server
  rm -rf "$dir/dest"
  (cd "$dir" && "$WINE" Paquel.exe S > /dev/null 2>&1 || true)  # warm
  rm -rf "$dir/dest"
  server=$(pgrep -f wineserver64 | head -n 1)
  strace -f -c -o "$dir/server.txt" -p "$server" & local tracer=$!
  sleep 1
  (cd "$dir" && strace -f -c -o "$dir/client.txt" "$WINE" Paquel.exe S > /dev/null 2>&1 || true)
  sleep 1
  kill -INT "$tracer"; wait "$tracer" 2>/dev/null || true
}
for c in "${configs[@]}"; do
  count "$WORK/wine-$c-full"
  count "$WORK/wine-$c-empty"
done
"$WINESERVER" -k 2>/dev/null || true

/usr/bin/python3 - "$ROOT/bench" "$WORK" "$files" "${configs[@]}" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from strace_counts import KINDS as kinds, read_table
work, files, configs = sys.argv[2], int(sys.argv[3]), sys.argv[4:]
def table(path):
    return read_table(path)[0]
for c in configs:
    run = {}
    for tree in ("full", "empty"):
        a, b = table(f"{work}/wine-{c}-{tree}/client.txt"), table(f"{work}/wine-{c}-{tree}/server.txt")
        run[tree] = {k: a[k] + b[k] for k in kinds}
    work_calls = {k: run["full"][k] - run["empty"][k] for k in kinds}
    total = sum(work_calls.values())
    print(f"{c}: {total} file-system calls beyond Wine's start ({sum(run['empty'].values())}),"
          f" {total / files:.2f} per source file: " +
          ", ".join(f"{k} {work_calls[k]} ({work_calls[k] / files:.2f})" for k in kinds))
EOF
for c in "${configs[@]}"; do
  echo "$c: Paquel.txt $(wc -l < "$WORK/wine-$c-full/Paquel.txt") lines, of them $(grep -c 'con exito' "$WORK/wine-$c-full/Paquel.txt") \"con exito\""
done
if [[ -n "${BASELINE_PAQUEL_EXE:-}" ]]; then
  cmp -s "$WORK/wine-current-full/Paquel.txt" "$WORK/wine-baseline-full/Paquel.txt" &&
    echo "current against baseline: Paquel.txt same" || echo "current against baseline: Paquel.txt DIFFERENT"
fi
