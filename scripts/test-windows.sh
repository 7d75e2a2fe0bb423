#!/usr/bin/env bash
# The Windows build under test: cross-builds it (scripts/build-windows.sh),
# makes the folder users unzip (scripts/package-windows.sh), runs the test
# suite under Wine (the window tests on Qt's offscreen platform), then one
# end-to-end run as users make it from that folder, unzipped where the name
# has accents and blanks: Tornel.exe over a copy of the sample tree,
# building each project through the batch file rsvars.bat in Wine's
# cmd.exe, handing the tree to Paquel.exe; then checks the project files,
# the reports and the release archives from outside. Last, both windows
# under Xvfb with a window manager, driven by keyboard and mouse
# (scripts/screenshots-windows.sh), with a screenshot of each step.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build/windows}"
RUN="${RUN_DIR:-$ROOT/build/windows-e2e}"

"$ROOT/scripts/apt-install.sh" python3 unzip zip

BUILD_DIR="$BUILD" "$ROOT/scripts/build-windows.sh"
WITH_WINDOWS=0
grep -q '^Qt6_DIR:PATH=.*cmake/Qt6$' "$BUILD/CMakeCache.txt" && WITH_WINDOWS=1
if ((WITH_WINDOWS)); then
  PACKAGE="$(BUILD_DIR="$BUILD" "$ROOT/scripts/package-windows.sh")"
fi

# Wine takes the arguments' bytes in the locale's character set.
export LC_ALL=C.UTF-8
# One prefix for the suite and the run, made once before either starts.
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/tornel-wine}"
WINE=("$ROOT/scripts/wine-run.sh")
WINESERVER=/usr/lib/wine/wineserver64
[[ -x "$WINESERVER" ]] || WINESERVER="$(command -v wineserver)"
# One Wine server for the suite and one for the windows' run, each started
# before and ended after: a server that ends whenever no program is left (a
# few seconds after the last) can lose a program started just as it goes
# ("recvmsg: Connection reset by peer"). Wine's own background programs
# start with it, their output nowhere, so that none holds the output of a
# test CTest waits on.
end_wine_server() {
  WINEDEBUG=-all "$WINESERVER" -k 2>/dev/null || true
  WINEDEBUG=-all "$WINESERVER" -w
}
start_wine_server() {
  end_wine_server
  WINEDEBUG=-all "$WINESERVER" -p </dev/null >/dev/null 2>&1
  "${WINE[@]}" cmd.exe /c ver </dev/null >/dev/null 2>&1
}
mkdir -p "$WINEPREFIX"
start_wine_server
# Wine draws the windows with Tahoma, which Debian keeps apart (fonts-wine);
# in the prefix's font folder Wine finds it as Windows would.
cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
source "$ROOT/scripts/windows-sample.sh"

echo "== The test suite under Wine"
# Wine itself now and then loses a program as it starts or ends (the test
# fails in a hundredth of a second, its own output whole or missing): a test
# that fails is run once more, and fails the suite only if it fails again.
suite=0
(cd "$BUILD" && ctest --output-on-failure -j"$(nproc)" --timeout 300 --repeat until-pass:2) || suite=$?
# The run starts a server of its own once the suite's has ended.
end_wine_server
((suite == 0)) || exit "$suite"

echo
echo "== End to end"
YEAR="$(date +%y)"
NEXT=$((10#$YEAR + 1))
rm -rf "$RUN"
HOME_DIR="$RUN/Versión $NEXT ñandú"
BIN="$HOME_DIR/Herramientas"
TREE="$HOME_DIR/fuentes"
if ((WITH_WINDOWS)); then
  # The folder as users unzip it; nothing else of the build reaches it.
  unzip_tools "$PACKAGE" "$BIN"
else
  mkdir -p "$BIN"
  cp "$BUILD/bin/Tornel.exe" "$BUILD/bin/Paquel.exe" "$BUILD/bin/simcomp.exe" \
    "$ROOT/examples/toolchain/windows/rsvars.bat" "$ROOT/examples/Paquel.ini" "$BIN/"
fi
sample_tree "$TREE" "$NEXT"
cp -r "$TREE" "$RUN/before"
# A project file that is read-only, as a checkout may leave it.
chmod a-w "$TREE/GNPLANI/CGNPLANI/CGNPLANI.dproj"

status=0
"${WINE[@]}" "$BIN/Tornel.exe" "$(windows_path "$TREE")" "$NEXT" S > "$RUN/tornel.log" 2>&1 || status=$?
# The packager runs on its own; its result files, the last it writes,
# appear when it ends.
for _ in $(seq 1 600); do
  [[ -f "$BIN/Paquel.junit.xml" ]] && break
  sleep 0.1
done
sleep 0.5
tr -d '\r' < "$RUN/tornel.log"
echo "Tornel.exe ended with status $status"
[[ $status -eq 0 ]] || { echo "FAILED: Tornel.exe ended with status $status" >&2; exit 1; }

python3 - "$RUN/before" "$TREE" "$BIN" "$NEXT" <<'PY'
import difflib, os, re, subprocess, sys

before, tree, bin_dir, year = sys.argv[1:5]
failures = []
def check(ok, what):
    print(("ok      " if ok else "FAILED  ") + what)
    if not ok:
        failures.append(what)

# Each project file: the new version, every other line byte for byte.
versioned = re.compile(r"Version|VerInfo_(MajorVer|MinorVer|Release|Build)")
def lines(data):  # each line with its own end, bytes kept as they are
    return re.findall(r"[^\n]*\n|[^\n]+$", data.decode("latin-1"))
for program in sorted(os.listdir(tree)):
    for side in ("C", "M"):
        rel = os.path.join(program, side + program, side + program + ".dproj")
        old_path, new_path = os.path.join(before, rel), os.path.join(tree, rel)
        if not os.path.exists(old_path):
            continue
        old, new = open(old_path, "rb").read(), open(new_path, "rb").read()
        changed = [l for l in difflib.ndiff(lines(old), lines(new)) if l[:2] in ("- ", "+ ")]
        strays = [l for l in changed if not versioned.search(l)]
        file_version = re.search(rb"FileVersion=([0-9.]+)", new)
        check(file_version is not None and file_version.group(1).startswith(year.encode() + b"."),
              f"{rel}: FileVersion {file_version.group(1).decode() if file_version else '-'}")
        check(not strays, f"{rel}: only version lines changed ({len(changed) // 2} of them)")
        check(old.startswith(b"\xef\xbb\xbf") == new.startswith(b"\xef\xbb\xbf")
              and old.count(b"\r\n") == new.count(b"\r\n"), f"{rel}: BOM and CR LF kept")
read_only = os.path.join(tree, "GNPLANI", "CGNPLANI", "CGNPLANI.dproj")
check(os.stat(read_only).st_mode & 0o222 != 0, "the read-only project file was made writable and written")

report = open(os.path.join(bin_dir, "Tornel.txt"), "rb").read().decode("utf-8")
unit = os.path.join(tree, "ARVACAC", "CARVACAC", "UARVACAC.pas")
windows_unit = "Z:" + unit.replace("/", "\\")
check(report.startswith("CARVACAC  No realizó compilación: " + windows_unit +
                        "(24): error E2003: Undeclared identifier: 'FALLA'"),
      "Tornel.txt: the error row names the unit, accents included")
print("        " + report.strip())

paquel = open(os.path.join(bin_dir, "Paquel.txt"), "rb").read()
check(paquel == b"MARVACAC : No Existe la Sdml \r\n"
                b"MGNPLANI : Se organizaron los archivos con exito\r\n"
                b"MGNREPOR : Se organizaron los archivos con exito\r\n"
                b"MRHASIST : Se organizaron los archivos con exito\r\n", "Paquel.txt")

archives = sorted(f for f in os.listdir(os.path.join(tree, "Compilado")) if f.endswith(".zip"))
check(len(archives) == 3, f"three release archives: {', '.join(archives)}")
for name in archives:
    path = os.path.join(tree, "Compilado", name)
    test = subprocess.run(["unzip", "-t", "-qq", path], capture_output=True, text=True)
    entries = subprocess.run(["unzip", "-Z1", path], capture_output=True, text=True).stdout.split()
    check(test.returncode == 0 and entries, f"{name}: unzip -t passes, {len(entries)} entries")
    for entry in entries:
        print("          " + entry)

# The result files of build jobs, as a job reads them.
import hashlib, json, xml.etree.ElementTree as ET
tornel_json = json.load(open(os.path.join(bin_dir, "Tornel.json"), encoding="utf-8"))
failed = [p["name"] for p in tornel_json["projects"] if p["build"]["outcome"] == "failed"]
check(tornel_json["run"]["result"] == "with_errors" and failed == ["CARVACAC"],
      f"Tornel.json: {len(tornel_json['projects'])} projects, failed {failed}")
logs = os.path.join(bin_dir, "Tornel.logs")
check(b"error E2003" in open(os.path.join(logs, "CARVACAC.log"), "rb").read(), "Tornel.logs/CARVACAC.log")
paquel_json = json.load(open(os.path.join(bin_dir, "Paquel.json"), encoding="utf-8"))
for program in paquel_json["programs"]:
    a = program["archive"]
    if a is None:
        check(program["outcome"] == "failed", f"Paquel.json: {program['server']} {program['outcome']}")
        continue
    local = os.path.join(tree, "Compilado", a["path"].split("\\")[-1])
    data = open(local, "rb").read()
    check(hashlib.sha256(data).hexdigest() == a["sha256"] and len(data) == a["size"],
          f"Paquel.json: {program['server']} {program['outcome']}, {a['entries']} entries, SHA-256 of its archive")
json.load(open(os.path.join(bin_dir, "Paquel.sarif"), encoding="utf-8"))
for table in ("Tornel.junit.xml", "Paquel.junit.xml"):
    cases = ET.parse(os.path.join(bin_dir, table)).getroot().findall("testsuite/testcase")
    failures_in = sum(case.find("failure") is not None for case in cases)
    check(cases and failures_in == 1, f"{table}: {len(cases)} cases, {failures_in} failed")

if failures:
    sys.exit(f"{len(failures)} checks failed")
PY
echo
echo "Windows executables:"
for exe in Tornel.exe Paquel.exe; do
  echo "  $exe: $(stat -c %s "$BIN/$exe") bytes; needs $(x86_64-w64-mingw32-objdump -p "$BIN/$exe" |
    sed -n 's/^\tDLL Name: //p' | sort | paste -sd ' ')"
done

if ((WITH_WINDOWS)); then
  echo
  echo "== The windows, under Xvfb with a window manager"
  start_wine_server
  BUILD_DIR="$BUILD" "$ROOT/scripts/screenshots-windows.sh" "$RUN/ventanas"
  end_wine_server
  echo "The folder users unzip: $PACKAGE ($(stat -c %s "$PACKAGE") bytes)"
fi
echo "Windows tests and end-to-end run passed."
