#!/usr/bin/env bash
# Tornel's simultaneous builds and its memory over verbose builds, measured
# side by side in one run (Release build in $BUILD, trees in $WORK):
#  1. PAIRS pairs built by a stand-in compiler that burns BURN_MS ms of
#     processor time per build: TORNEL_COMPILACIONES=2 against =1, each on a
#     fresh copy of the tree, RUNS times; then the project files, Tornel.txt
#     and each project's log text of the two are compared.
#  2. The same tree with builds that print VERBOSE_BYTES each (2 GB in all by
#     default): Tornel's peak memory (GNU time's maximum resident set), with
#     one build at a time and with two.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-/tmp/tornel-bench-release}"
WORK="${WORK_DIR:-/tmp/tornel-bench}"
PAIRS="${PAIRS:-200}"
RUNS="${RUNS:-3}"
export BURN_MS="${BURN_MS:-50}"
VERBOSE_BYTES="${VERBOSE_BYTES:-5368709}"  # x 400 builds = 2 GiB
YEAR="$(date +%y)"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" --target Tornel burn_compiler >/dev/null
rm -rf "$WORK"
mkdir -p "$WORK/bin"
cp "$BUILD/bin/Tornel" "$BUILD/bench/burn_compiler" "$WORK/bin/"
printf '#!/bin/sh\nexec "$(dirname "$0")/burn_compiler" "$@"\n' > "$WORK/bin/rsvars.bat"
chmod +x "$WORK/bin/rsvars.bat"
/usr/bin/python3 "$ROOT/bench/make_product_tree.py" "$ROOT/examples/fuentes" "$WORK/arbol" "$PAIRS"
# One pair's client fails its build, so the reports have a row to compare.
export BURN_FAIL="CGN00007"

now() { date +%s.%N; }
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(uname -r)"
echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# Splits a Tornel.log into one file per section, named after its project.
split_log() {
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import os, sys
log, out, tree = sys.argv[1:4]
os.makedirs(out, exist_ok=True)
name, text = None, []
def flush():
    if name is not None:
        with open(os.path.join(out, name), "w") as f:
            f.write("".join(text))
for line in open(log, encoding="utf-8"):
    if line.startswith("==== "):
        flush()
        name, text = os.path.relpath(line[5:].strip(), tree).replace("/", "_"), []
    else:
        text.append(line)
flush()
PY
}

run_tornel() {  # simultaneous, label -> seconds; leaves $WORK/<label>
  local n="$1" label="$2" t0 t1
  rm -rf "$WORK/$label" "$WORK/bin/Tornel.txt" "$WORK/bin/Tornel.log"
  cp -r "$WORK/arbol" "$WORK/$label"
  t0=$(now)
  TORNEL_COMPILACIONES="$n" "$WORK/bin/Tornel" "$WORK/$label" "$YEAR" S 2>"$WORK/$label.stderr"
  t1=$(now)
  cp "$WORK/bin/Tornel.txt" "$WORK/$label.txt" 2>/dev/null || : > "$WORK/$label.txt"
  split_log "$WORK/bin/Tornel.log" "$WORK/$label.log" "$WORK/$label"
  echo "$t1 - $t0" | bc
}

builds=$((PAIRS * 2))
one=(); two=()
for r in $(seq "$RUNS"); do
  one+=("$(run_tornel 1 uno)")
  two+=("$(run_tornel 2 dos)")
done
m1=$(median "${one[@]}"); m2=$(median "${two[@]}")
echo "1. $PAIRS pairs ($builds builds of ${BURN_MS} ms of processor time each)"
echo "   TORNEL_COMPILACIONES=1: ${one[*]} s, median $m1 s"
echo "   TORNEL_COMPILACIONES=2: ${two[*]} s, median $m2 s"
echo "   speed-up: $(echo "scale=2; $m1 / $m2" | bc)x"
same=yes
(cd "$WORK/uno" && find . -name '*.dproj' -print0 | sort -z | xargs -0 cat) > "$WORK/uno.dproj.all"
(cd "$WORK/dos" && find . -name '*.dproj' -print0 | sort -z | xargs -0 cat) > "$WORK/dos.dproj.all"
cmp -s "$WORK/uno.dproj.all" "$WORK/dos.dproj.all" || { same=no; echo "   project files differ"; }
sed "s#$WORK/uno#<src>#g" "$WORK/uno.txt" > "$WORK/uno.txt.n"
sed "s#$WORK/dos#<src>#g" "$WORK/dos.txt" > "$WORK/dos.txt.n"
cmp -s "$WORK/uno.txt.n" "$WORK/dos.txt.n" || { same=no; echo "   Tornel.txt differs"; }
diff -r "$WORK/uno.log" "$WORK/dos.log" >/dev/null || { same=no; echo "   project log texts differ"; }
echo "   identical project files ($(find "$WORK/uno" -name '*.dproj' | wc -l)), Tornel.txt ($(wc -l < "$WORK/uno.txt") rows) and per-project log text ($(ls "$WORK/uno.log" | wc -l) builds): $same"

echo "2. Builds printing $VERBOSE_BYTES bytes each ($(echo "scale=2; $VERBOSE_BYTES * $builds / 1073741824" | bc) GiB in all), BURN_MS=0:"
for n in 1 2; do
  rm -rf "$WORK/verbose" "$WORK/bin/Tornel.log"
  cp -r "$WORK/arbol" "$WORK/verbose"
  t0=$(now)
  BURN_MS=0 BURN_BYTES="$VERBOSE_BYTES" TORNEL_COMPILACIONES="$n" \
    /usr/bin/time -f "%M" -o "$WORK/verbose.rss" "$WORK/bin/Tornel" "$WORK/verbose" "$YEAR" S 2>/dev/null
  t1=$(now)
  echo "   TORNEL_COMPILACIONES=$n: peak resident $(( $(cat "$WORK/verbose.rss") / 1024 )) MiB, $(echo "$t1 - $t0" | bc) s, Tornel.log $(( $(stat -c %s "$WORK/bin/Tornel.log") / 1048576 )) MiB"
done
rm -rf "$WORK/verbose" "$WORK/bin/Tornel.log"
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
