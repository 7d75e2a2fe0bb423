#!/usr/bin/env bash
# The main job on the bundled sample tree: builds Release, lays out Tornel,
# Paquel, the simulated build script and Paquel.ini in a run folder, copies
# the sample sources to a scratch folder, runs one unattended compile run
# (which hands the tree to the packager), waits for the packager and prints
# what happened.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build/release}"
RUN="${RUN_DIR:-$ROOT/build/demo}"
YEAR="$(date +%y)"

"$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD" --target Tornel Paquel simcomp mkpe

rm -rf "$RUN"
mkdir -p "$RUN/bin"
cp "$BUILD/bin/Tornel" "$BUILD/bin/Paquel" "$BUILD/bin/simcomp" "$BUILD/bin/mkpe" "$RUN/bin/"
cp "$ROOT/examples/toolchain/rsvars.bat" "$RUN/bin/"
cp "$ROOT/examples/Paquel.ini" "$RUN/bin/"
cp -r "$ROOT/examples/fuentes" "$RUN/fuentes"
# The services are built by their own toolchain; their compiled libraries
# are stood in here.
for service in "$RUN"/fuentes/*/M*/M*Service; do
  name="$(basename "$service" Service)"
  "$RUN/bin/mkpe" "$service/${name}BD/bin/Release/${name}BD.dll" "$YEAR.0.1.1"
  "$RUN/bin/mkpe" "$service/${name}WCF/bin/Release/${name}WCF.dll" "$YEAR.0.1.1"
done

echo
echo "== Tornel $RUN/fuentes $YEAR S"
status=0
"$RUN/bin/Tornel" "$RUN/fuentes" "$YEAR" S 2> "$RUN/tornel.log" || status=$?
# The packager runs on its own (its lines join the log); its last file,
# Paquel.json, appears when it ends.
for _ in $(seq 1 600); do
  [[ -f "$RUN/bin/Paquel.json" ]] && break
  sleep 0.1
done
sleep 0.2
cat "$RUN/tornel.log"

echo
echo "== Resumen"
echo "Tornel terminó con estado $status"
built=$(find "$RUN/fuentes" -path '*/Win32/Release/*' \( -name '*.sdml' -o -name '*.exe' \) | wc -l)
projects=$(find "$RUN/fuentes" -name '[CM]*.dproj' | wc -l)
echo "Proyectos compilados: $built de $projects"
echo "Versiones nuevas:"
for dproj in "$RUN"/fuentes/*/[CM]*/[CM]*.dproj; do
  printf '  %-10s %s\n' "$(basename "$dproj" .dproj)" \
    "$(sed -n 's/.*FileVersion=\([0-9.]*\).*/\1/p' "$dproj" | head -n 1)"
done
if [[ -f "$RUN/bin/Tornel.txt" ]]; then
  echo "Reporte de errores de Tornel ($RUN/bin/Tornel.txt):"
  sed 's/^/  /' "$RUN/bin/Tornel.txt"
else
  echo "Reporte de errores de Tornel: sin errores"
fi
destino="$(sed -n 's/^RUTADEST=\(.*\)\r\{0,1\}$/\1/p' "$RUN/bin/Paquel.ini" | tr -d '\r')"
for archive in "$destino"/*.zip; do
  [[ -f "$archive" ]] || continue
  echo "Archivo de entrega: $archive ($(unzip -Z1 "$archive" | wc -l) entradas)"
  unzip -Z1 "$archive" | sed 's/^/    /'
done
if [[ -f "$RUN/bin/Paquel.txt" ]]; then
  echo "Reporte de Paquel ($RUN/bin/Paquel.txt):"
  sed 's/^/  /' "$RUN/bin/Paquel.txt"
else
  echo "Paquel no terminó a tiempo"
fi
if grep -q ': omitida, no es la carpeta de un programa' "$RUN/tornel.log"; then
  echo "(La carpeta de fuentes misma aparece como \"omitida\": un empaquetado masivo sin ventana la prueba al final y no es un programa.)"
fi
echo
echo "== Para trabajos de compilación"
for f in Tornel.json Tornel.junit.xml Tornel.log Tornel.logs Paquel.json Paquel.sarif Paquel.junit.xml; do
  [[ -e "$RUN/bin/$f" ]] && echo "  $RUN/bin/$f"
done
python3 - "$RUN/bin" <<'PY'
import json, os, sys
def load(name):
    path = os.path.join(sys.argv[1], name)
    return json.load(open(path, encoding="utf-8")) if os.path.exists(path) else None
t = load("Tornel.json")
if t:
    outcomes = [p["build"]["outcome"] for p in t["projects"]]
    print(f"  Tornel.json: {len(outcomes)} proyectos, {outcomes.count('built')} compilados, "
          f"{outcomes.count('failed')} con error, {outcomes.count('not_built')} sin compilar; resultado {t['run']['result']}")
p, s = load("Paquel.json"), load("Paquel.sarif")
if p:
    outcomes = [x["outcome"] for x in p["programs"]]
    findings = len(s["runs"][0]["results"]) if s else 0
    print(f"  Paquel.json: {len(outcomes)} programas, {len(outcomes) - outcomes.count('failed')} empaquetados, "
          f"{outcomes.count('failed')} con error; {findings} hallazgos en Paquel.sarif; resultado {p['run']['result']}")
PY
echo
echo "Resultados en $RUN"
