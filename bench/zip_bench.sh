#!/usr/bin/env bash
# Times Info-ZIP's `zip -r -6` against our archive writer (Release build) on
# the same tree of release-like files, in one run, the tools taking turns for
# three rounds, and prints the results as Markdown for bench/RESULTS.md.
#
# Two trees, generated deterministically from program-like binaries
# (repeated code sequences with small changes, string tables, zero padding
# and incompressible resource blocks) and source-like text (units, forms,
# project files):
#   release  ~220 MB: 106 binaries of 150 KB to 13 MB and 2,412 sources;
#   large    one 300 MiB program among 40 packages and 2 modules' sources,
#            the case where a single file must be split to use every core.
# Both tools read the tree from the page cache.
#
#   bench/zip_bench.sh                 # release tree in /tmp/zip-bench, build /tmp/zip-release
#   TREE_KIND=large bench/zip_bench.sh # large tree in /tmp/zip-bench-large
#   BENCH_DIR=... BUILD_DIR=... RUNS=5 bench/zip_bench.sh
#   BASELINE=/path/to/older/zip_bench  # adds a row for another build of the driver
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KIND="${TREE_KIND:-release}"
case "$KIND" in
  release) WORK="${BENCH_DIR:-/tmp/zip-bench}" ;;
  large) WORK="${BENCH_DIR:-/tmp/zip-bench-large}" ;;
  *) echo "TREE_KIND must be release or large" >&2; exit 2 ;;
esac
BUILD="${BUILD_DIR:-/tmp/zip-release}"
RUNS="${RUNS:-3}"
PY=/usr/bin/python3

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" --target zip_bench >/dev/null
DRIVER="$BUILD/paquel/packaging/zip_bench"

TREE="$WORK/tree"
if [[ ! -f "$WORK/tree.done" ]]; then
  rm -rf "$TREE"
  mkdir -p "$TREE"
  "$PY" - "$TREE" "$KIND" <<'EOF'
import os, random, sys

root, tree_kind = sys.argv[1], sys.argv[2]
rng = random.Random(20240607)

def write(rel, data):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)

# Machine code: a few thousand instruction sequences reused with a skewed
# frequency, some with one byte changed (addresses, offsets).
snippets = [rng.randbytes(rng.randint(8, 48)) for _ in range(3000)]
weights = [1.0 / (i + 1) ** 0.8 for i in range(len(snippets))]
words = ('procedure function begin end var const type class private public published property '
         'inherited Result Self nil then else if for to do while repeat until try except finally '
         'raise string Integer Boolean TObject TForm TButton TEdit TLabel TDataSet TField '
         'Cliente Factura Importe Fecha Cantidad Precio Total Nombre Codigo Proveedor Almacen '
         'Pedido Linea Articulo Descuento Impuesto Cuenta Asiento Saldo Usuario Empresa').split()

def code(n):
    out = bytearray()
    while len(out) < n:
        for s in rng.choices(snippets, cum_weights=None, weights=weights, k=4096):
            if rng.random() < 0.08:
                s = bytearray(s)
                s[rng.randrange(len(s))] = rng.randrange(256)
            out += s
    return bytes(out[:n])

def strings(n):
    text = ' '.join(rng.choices(words, k=n // 6 + 1))
    return text.encode('utf-16-le')[:n]

def binary(n):
    parts, size = [], 0
    while size < n:
        kind = rng.random()
        block = rng.randint(16 << 10, 256 << 10)
        if kind < 0.62:
            part = code(block)
        elif kind < 0.77:
            part = strings(block)
        elif kind < 0.87:
            part = bytes(rng.randint(512, 8192))
        else:
            part = rng.randbytes(block)  # compressed resources, images
        parts.append(part)
        size += len(part)
    return b''.join(parts)[:n]

def source(n):
    lines, size = [], 0
    while size < n:
        indent = '  ' * rng.randint(0, 4)
        line = indent + ' '.join(rng.choices(words, k=rng.randint(2, 12))) + ';\r\n'
        lines.append(line)
        size += len(line)
    return ''.join(lines).encode('cp1252')[:n]

mb = 1 << 20

def packages(count):
    for i in range(count):
        write(f'Release/bin/paquetes/Paquete{i:03d}.bpl', binary(rng.randint(150 << 10, 500 << 10)))

def sources(modules):
    for m in range(modules):
        for i in range(150):
            name = f'Fuentes/Modulo{m:02d}/Unidad{i:03d}'
            write(name + '.pas', source(rng.randint(10 << 10, 60 << 10)))
            if i % 3 == 0:
                write(name + '.dfm', source(rng.randint(4 << 10, 30 << 10)))
        write(f'Fuentes/Modulo{m:02d}/Modulo{m:02d}.dproj', source(40 << 10))

if tree_kind == 'large':
    write('Release/bin/Programa.exe', binary(300 * mb))
    packages(40)
    sources(2)
    sys.exit(0)
for i in range(6):
    write(f'Release/bin/Programa{i:02d}.exe', binary(rng.randint(9 * mb, 13 * mb)))
for i in range(40):
    write(f'Release/bin/modulos/Modulo{i:03d}.dll', binary(rng.randint(1 * mb, 2 * mb)))
packages(60)
sources(12)
EOF
  touch "$WORK/tree.done"
fi

files=$(find "$TREE" -type f | wc -l)
bytes=$(du -sb "$TREE" | cut -f1)
# Into the page cache before either tool reads it.
find "$TREE" -type f -exec cat {} + >/dev/null

# Wall-clock seconds taken by a command, and the CPU seconds (user + system)
# it used, to show how much of the machine it kept busy.
TIMES="$WORK/times.txt"
timed() {
  /usr/bin/time -f '%e %U %S' -o "$TIMES" "$@"
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$TIMES"
}

run_infozip() { (cd "$TREE" && rm -f "$WORK/infozip.zip" && zip -r -6 -q "$WORK/infozip.zip" .); }
run_ours() { rm -f "$WORK/ours.zip" && "$DRIVER" "$TREE" "$WORK/ours.zip"; }
# One compressing thread: what libdeflate alone gains over Info-ZIP.
run_ours_1() { rm -f "$WORK/ours1.zip" && "$DRIVER" "$TREE" "$WORK/ours1.zip" 1; }
run_baseline() { rm -f "$WORK/baseline.zip" && "$BASELINE" "$TREE" "$WORK/baseline.zip"; }
export -f run_infozip run_ours run_ours_1 run_baseline
BASELINE="${BASELINE:-}"
export TREE WORK DRIVER BASELINE

# Other work on the machine slows the tools and blurs the numbers: the
# tools take turns, round after round, so that it weighs on all alike, and
# the load averages are printed.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
declare -A wall cpu
tools=(infozip ours ours_1)
[[ -n "$BASELINE" ]] && tools+=(baseline)
for ((i = 0; i < RUNS; i++)); do
  for tool in "${tools[@]}"; do
    read -r w c < <(timed bash -c "run_$tool")
    wall[$tool]+="$w "
    cpu[$tool]+="$c "
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# Every reader accepts our archive; the thread count changes no byte.
unzip -t -qq "$WORK/ours.zip"
bsdtar -tf "$WORK/ours.zip" >/dev/null
"$PY" -c 'import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' "$WORK/ours.zip"
cmp -s "$WORK/ours.zip" "$WORK/ours1.zip" || { echo "archives differ between thread counts" >&2; exit 1; }
unzip -t -qq "$WORK/infozip.zip"

mean() { printf '%s\n' "$@" | awk '{ s += $1 } END { printf "%.3f", s / NR }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# The bytes of Deflate data alone, without headers and directory.
deflated() { "$PY" -c 'import sys, zipfile; print(sum(i.compress_size for i in zipfile.ZipFile(sys.argv[1]).infolist()))' "$1"; }
# A table row: label, tool, archive bytes, Deflate bytes.
row() {
  # shellcheck disable=SC2086  # the runs are one word each
  echo "| $1 | ${wall[$2]% } | $(mean ${wall[$2]}) | $(median ${wall[$2]}) | $(mean ${cpu[$2]}) | $3 | $4 |"
}

iz_size=$(stat -c %s "$WORK/infozip.zip")
our_size=$(stat -c %s "$WORK/ours.zip")
iz_data=$(deflated "$WORK/infozip.zip")
our_data=$(deflated "$WORK/ours.zip")
# shellcheck disable=SC2086
{
  iz_mean=$(mean ${wall[infozip]})
  iz_median=$(median ${wall[infozip]})
  our_mean=$(mean ${wall[ours]})
  our_median=$(median ${wall[ours]})
  our1_mean=$(mean ${wall[ours_1]})
}

echo "Tree ($KIND): $files files, $bytes bytes, the largest $(find "$TREE" -type f -printf '%s\n' | sort -n | tail -1) bytes; $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'))."
echo "Load average before: $load_before; after: $load_after."
echo "Info-ZIP: $(zip -v | sed -n 2p | sed 's/^ *//'); ours: libdeflate $(pkg-config --modversion libdeflate), the writer's default level ($(sed -n 's/^  int level = \([0-9]*\);.*/\1/p' "$ROOT/paquel/packaging/zip_writer.h"))."
echo
echo "| tool | runs (s) | mean (s) | median (s) | CPU, mean (s) | archive (bytes) | Deflate data (bytes) |"
echo "|---|---|---|---|---|---|---|"
row '`zip -r -6 -q`' infozip "$iz_size" "$iz_data"
row '`zip_bench` (WriteZip, threads = cores)' ours "$our_size" "$our_data"
row '`zip_bench` (WriteZip, 1 thread)' ours_1 "same bytes" ""
if [[ -n "$BASELINE" ]]; then
  row "baseline \`$BASELINE\` (threads = cores)" baseline "$(stat -c %s "$WORK/baseline.zip")" "$(deflated "$WORK/baseline.zip")"
fi
echo
echo "Speed-up over Info-ZIP: $(ratio "$iz_mean" "$our_mean")× by mean, $(ratio "$iz_median" "$our_median")× by median (1 thread: $(ratio "$iz_mean" "$our1_mean")× by mean)."
echo "Size ours / Info-ZIP: archive $(awk -v a="$our_size" -v b="$iz_size" 'BEGIN { printf "%.4f", a / b }'), Deflate data $(awk -v a="$our_data" -v b="$iz_data" 'BEGIN { printf "%.4f", a / b }')."
