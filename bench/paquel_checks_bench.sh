#!/usr/bin/env bash
# A whole unattended mass run of Paquel with the source checks on, over N
# programs whose units and forms look like the product's (Windows-1252,
# Spanish comments and strings, long lines, forms with binary data blocks),
# against cat over the same source files, side by side in one run (Release
# build). Both read the sources from the page cache. Paquel runs without
# worker threads (PAQUEL_HILOS=0), with 1 and with one per core; each run's
# Paquel.txt, status lines and archives (entry times aside, see
# archive_digest.py) must be the same. A second set of runs writes the
# destination to disk instead of memory.
#
# BASELINE_PAQUEL=<an older Paquel> adds that program to the comparison.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-/tmp/paquel-checks-bench-release}"
WORK="${WORK_DIR:-/tmp/paquel-checks-bench}"
MEMORY="${MEMORY_DIR:-/dev/shm/paquel-checks-bench}"  # destination in memory
PROGRAMS="${PROGRAMS:-200}"
UNITS="${UNITS:-24}"
RUNS="${RUNS:-5}"
RUNS_DISK="${RUNS_DISK:-3}"  # runs that write to disk take longer
CORES="$(nproc)"

source "$ROOT/bench/product_tree.sh"
cat_sources() {
  find "$SRC" -type f \( -name '*.pas' -o -name '*.dfm' -o -name '*.dpr' -o -name '*.dproj' \) -print0 |
    xargs -0 cat > /dev/null
}
files=$(find "$SRC" -type f \( -name '*.pas' -o -name '*.dfm' -o -name '*.dpr' -o -name '*.dproj' \) | wc -l)
bytes=$(find "$SRC" -type f \( -name '*.pas' -o -name '*.dfm' -o -name '*.dpr' -o -name '*.dproj' \) -print0 |
  du -cb --files0-from=- | tail -1 | cut -f1)
echo "Tree: $PROGRAMS programs, $files source files (.pas .dfm .dpr .dproj), $bytes bytes; $CORES cores," \
  "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# One folder per configuration, each with its own Paquel and Paquel.ini.
configs=("0" "1" "$CORES")
[[ -n "${BASELINE_PAQUEL:-}" ]] && configs+=("baseline")
setup() {  # setup <config> <destination>
  local dir="$WORK/run-$1"
  mkdir -p "$dir"
  if [[ "$1" == baseline ]]; then cp "$BASELINE_PAQUEL" "$dir/Paquel"; else cp "$BUILD/bin/Paquel" "$dir/"; fi
  printf '[CONFIG]\r\nRUTAPROG=%s\r\nRUTADEST=%s\r\nEMPMASIVO=1\r\nVERFCONN=1\r\nINCLUWCF=1\r\nDELDCOMP=1\r\nCOMPRIMIR=1\r\n' \
    "$SRC" "$2" > "$dir/Paquel.ini"
}
run_paquel() {  # run_paquel <config> <destination>; prints the seconds taken
  local dir="$WORK/run-$1" hilos="$1"
  [[ "$1" == baseline ]] && hilos=""
  rm -rf "$2"
  local t0 t1
  t0=$(date +%s.%N)
  PAQUEL_HILOS="$hilos" "$dir/Paquel" S 2> "$dir/status.txt" || true
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc
}

cat_sources  # warm the page cache
for where in memory disk; do
  declare -A times=()
  cat_times=()
  for c in "${configs[@]}"; do
    if [[ $where == memory ]]; then setup "$c" "$MEMORY/dest-$c"; else setup "$c" "$WORK/dest-$c"; fi
    times[$c]=""
  done
  n=$RUNS; [[ $where == disk ]] && n=$RUNS_DISK
  for run in $(seq "$n"); do
    t0=$(date +%s.%N); cat_sources; t1=$(date +%s.%N)
    cat_times+=("$(echo "$t1 - $t0" | bc)")
    line="run $run: cat ${cat_times[-1]} s"
    for c in "${configs[@]}"; do
      dest="$WORK/dest-$c"; [[ $where == memory ]] && dest="$MEMORY/dest-$c"
      t=$(run_paquel "$c" "$dest")
      times[$c]="${times[$c]} $t"
      line="$line; Paquel($c) $t s"
    done
    echo "$line"
  done
  mc=$(median "${cat_times[@]}")
  echo "Destination in $where: median of $n: cat $mc s"
  for c in "${configs[@]}"; do
    # shellcheck disable=SC2086
    m=$(median ${times[$c]})
    label="PAQUEL_HILOS=$c"; [[ $c == baseline ]] && label="baseline ($BASELINE_PAQUEL)"
    echo "  Paquel S, $label: $m s, $(echo "scale=2; $m / $mc" | bc) x cat"
  done
  # The same results whatever the number of threads.
  ref="$WORK/run-0"
  refdest="$WORK/dest-0"; [[ $where == memory ]] && refdest="$MEMORY/dest-0"
  /usr/bin/python3 "$ROOT/bench/archive_digest.py" "$refdest"/*.zip > "$ref/archives.txt"
  for c in "${configs[@]}"; do
    [[ $c == 0 ]] && continue
    dest="$WORK/dest-$c"; [[ $where == memory ]] && dest="$MEMORY/dest-$c"
    /usr/bin/python3 "$ROOT/bench/archive_digest.py" "$dest"/*.zip > "$WORK/run-$c/archives.txt"
    same_report=$(cmp -s "$ref/Paquel.txt" "$WORK/run-$c/Paquel.txt" && echo same || echo DIFFERENT)
    same_status=$(cmp -s <(sed "s|$ref/||" "$ref/status.txt") <(sed "s|$WORK/run-$c/||" "$WORK/run-$c/status.txt") &&
      echo same || echo DIFFERENT)
    same_zips=$(cmp -s "$ref/archives.txt" "$WORK/run-$c/archives.txt" && echo same || echo DIFFERENT)
    echo "  PAQUEL_HILOS=$c against 0: Paquel.txt $same_report, status lines $same_status," \
      "$(wc -l < "$ref/archives.txt") archives $same_zips"
  done
  unset times
done
echo "Paquel.txt: $(wc -l < "$WORK/run-0/Paquel.txt") lines, of them $(grep -c 'con exito' "$WORK/run-0/Paquel.txt") \"con exito\""
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$MEMORY"
