#!/usr/bin/env bash
# What a Paquel mass run asks of the file system, per source file: the
# opens, status queries and folder listings of an unattended `Paquel S` with
# the source checks over N programs whose units and forms look like the
# product's (Windows-1252, long lines, forms with binary blocks), counted by
# strace, and the same run's time against cat over the same sources (the
# destination on disk, page cache warm, median of RUNS). On the users'
# machines each such call goes through NTFS and the antivirus' filter
# drivers; here they are cheap, so the count says more than the time.
#
# BASELINE_PAQUEL=<an older Paquel> counts and times that program too.
# SERVICE=0: programs without a service folder (seven folders each, as most
# of the product's), checked without "Incluir WCF".
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-/tmp/paquel-syscalls-release}"
SERVICE="${SERVICE:-1}"
WORK="${WORK_DIR:-/tmp/paquel-syscalls$([[ $SERVICE == 0 ]] && echo -noservice || true)}"
export PRODUCT_SERVICE="$SERVICE"
PROGRAMS="${PROGRAMS:-120}"
UNITS="${UNITS:-24}"
RUNS="${RUNS:-3}"

"$ROOT/scripts/apt-install.sh" strace bc python3
source "$ROOT/bench/product_tree.sh"
sources() { find "$SRC" -type f \( -name '*.pas' -o -name '*.dfm' -o -name '*.dpr' -o -name '*.dproj' \) "$@"; }
cat_sources() { sources -print0 | xargs -0 cat > /dev/null; }
files=$(sources | wc -l)
folders=$(find "$SRC" -type d | wc -l)
echo "Tree: $PROGRAMS programs$([[ $SERVICE == 0 ]] && echo " without service" || true), $files source files" \
  "(.pas .dfm .dpr .dproj) in $folders folders;" \
  "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"

# Each program its own folder, Paquel.ini and destination on disk. No
# archive: what is counted is the checks and the layout.
configs=("current")
[[ -n "${BASELINE_PAQUEL:-}" ]] && configs+=("baseline")
for c in "${configs[@]}"; do
  mkdir -p "$WORK/run-$c"
  if [[ $c == baseline ]]; then cp "$BASELINE_PAQUEL" "$WORK/run-$c/Paquel"; else cp "$BUILD/bin/Paquel" "$WORK/run-$c/"; fi
  printf '[CONFIG]\r\nRUTAPROG=%s\r\nRUTADEST=%s\r\nEMPMASIVO=1\r\nVERFCONN=1\r\nINCLUWCF=%s\r\nDELDCOMP=0\r\nCOMPRIMIR=0\r\n' \
    "$SRC" "$WORK/dest-$c" "$SERVICE" > "$WORK/run-$c/Paquel.ini"
done
run_paquel() {  # run_paquel <config> [command prefix...]
  local c="$1"
  shift
  rm -rf "$WORK/dest-$c"
  "$@" "$WORK/run-$c/Paquel" S 2> "$WORK/run-$c/status.txt" || true
}

cat_sources
for c in "${configs[@]}"; do
  run_paquel "$c"  # warm
  run_paquel "$c" strace -f -c -o "$WORK/run-$c/strace.txt"
  /usr/bin/python3 - "$WORK/run-$c/strace.txt" "$files" "$c" "$ROOT/bench" <<'EOF'
import sys
sys.path.insert(0, sys.argv[4])
from strace_counts import KINDS as kinds, read_table
calls, errors, other = read_table(sys.argv[1])
files = int(sys.argv[2])
total = sum(calls.values())
print(f"{sys.argv[3]}: {total} file-system calls, {total / files:.2f} per source file:",
      ", ".join(f"{k} {calls[k]} ({calls[k] / files:.2f}; failed {errors[k]})" for k in kinds))
flushes = sum(other.get(n, 0) for n in ("fsync", "fdatasync", "syncfs", "sync_file_range"))
print(f"{sys.argv[3]}: flushes {flushes}, renames {other.get('rename', 0) + other.get('renameat', 0) + other.get('renameat2', 0)}")
EOF
done

cat_times=()
declare -A times=()
for run in $(seq "$RUNS"); do
  t0=$(date +%s.%N); cat_sources; t1=$(date +%s.%N)
  cat_times+=("$(echo "$t1 - $t0" | bc)")
  line="run $run: cat ${cat_times[-1]} s"
  for c in "${configs[@]}"; do
    t0=$(date +%s.%N); run_paquel "$c"; t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc)
    times[$c]="${times[$c]:-} $t"
    line="$line; Paquel($c) $t s"
  done
  echo "$line"
done
mc=$(median "${cat_times[@]}")
echo "Median of $RUNS, destination on disk: cat $mc s"
for c in "${configs[@]}"; do
  # shellcheck disable=SC2086
  m=$(median ${times[$c]})
  echo "  Paquel S ($c): $m s, $(echo "scale=2; $m / $mc" | bc) x cat"
done
if [[ -n "${BASELINE_PAQUEL:-}" ]]; then
  same_report=$(cmp -s "$WORK/run-current/Paquel.txt" "$WORK/run-baseline/Paquel.txt" && echo same || echo DIFFERENT)
  same_status=$(cmp -s <(sed "s|$WORK/run-current/||; s|dest-current|dest|g" "$WORK/run-current/status.txt") \
    <(sed "s|$WORK/run-baseline/||; s|dest-baseline|dest|g" "$WORK/run-baseline/status.txt") && echo same || echo DIFFERENT)
  same_tree=$(diff -rq "$WORK/dest-current" "$WORK/dest-baseline" > /dev/null && echo same || echo DIFFERENT)
  echo "current against baseline: Paquel.txt $same_report, status lines $same_status, destination tree $same_tree"
fi
echo "Paquel.txt: $(wc -l < "$WORK/run-current/Paquel.txt") lines, of them $(grep -c 'con exito' "$WORK/run-current/Paquel.txt") \"con exito\""
