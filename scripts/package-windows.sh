#!/usr/bin/env bash
# Makes what Windows users unzip, from the Windows build of
# scripts/build-windows.sh: the folder TornelPaquel-<version>-win64 and its
# ZIP beside it in build/windows/. Checks that every DLL the programs and
# their plugins load is in the folder or one of Windows' own, so that
# nothing else is needed on the users' machines. Prints the ZIP's path.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build/windows}"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")"
name="TornelPaquel-$version-win64"
out="$BUILD/$name"
rm -rf "$out" "$out.zip"
cmake --install "$BUILD" --prefix "$out" >/dev/null
[[ -f "$out/platforms/qwindows.dll" ]] ||
  { echo "$BUILD was built without Qt: there are no windows to package" >&2; exit 1; }
# Without the debugging symbols the folder is a fifth of its size.
find "$out" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

python3 - "$out" <<'PY' >&2
import os, subprocess, sys

folder = sys.argv[1]
# DLLs every Windows has; anything else a program or plugin loads must lie
# beside the programs, where Windows looks first.
SYSTEM = {
    "advapi32", "authz", "comdlg32", "d3d9", "d3d11", "dwmapi", "dwrite", "dxgi", "gdi32", "imm32",
    "kernel32", "mpr", "msvcrt", "netapi32", "ole32", "oleaut32", "opengl32", "shcore", "shell32",
    "shlwapi", "user32", "userenv", "uxtheme", "version", "winmm", "winspool", "ws2_32", "wtsapi32",
}
def system(dll):
    stem = dll.lower().rsplit(".", 1)[0]
    return stem in SYSTEM or stem.startswith("api-ms-win-")

beside = {f.lower() for f in os.listdir(folder)}
missing = []
for dirpath, _, files in os.walk(folder):
    for f in sorted(files):
        if not f.lower().endswith((".exe", ".dll")):
            continue
        path = os.path.join(dirpath, f)
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True,
                              check=True).stdout
        dlls = sorted({l.split(":", 1)[1].strip() for l in dump.splitlines() if "DLL Name:" in l})
        own = [d for d in dlls if d.lower() in beside]
        lacking = [d for d in dlls if d.lower() not in beside and not system(d)]
        print(f"{os.path.relpath(path, folder)}: {' '.join(own) or '-'} (and {len(dlls) - len(own)} of Windows)")
        missing += [f"{os.path.relpath(path, folder)} needs {d}" for d in lacking]
if missing:
    sys.exit("Not in the folder and not Windows' own:\n  " + "\n  ".join(missing))
print("Every DLL the programs and plugins load is in the folder or Windows' own.")
PY

(cd "$BUILD" && zip -qr -X "$name.zip" "$name")
echo "$out.zip"
