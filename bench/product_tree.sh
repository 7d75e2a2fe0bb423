# Sourced by the benchmarks of whole Paquel runs: builds Paquel and mkpe
# (Release) in $BUILD and, when $WORK/fuentes is missing, writes the tree of
# $PROGRAMS programs with $UNITS units each there (see make_product_tree.py
# and make_source_tree.py). Sets SRC and defines median.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" --target Paquel mkpe >/dev/null
SRC="$WORK/fuentes"
if [[ ! -d "$SRC" ]]; then
  /usr/bin/python3 "$ROOT/bench/make_product_tree.py" "$ROOT/examples/fuentes" "$SRC" "$PROGRAMS" \
    "$BUILD/bin/mkpe" "$(date +%y).0.3.7"
  /usr/bin/python3 "$ROOT/bench/make_source_tree.py" "$SRC" "$PROGRAMS" "$UNITS"
fi
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
