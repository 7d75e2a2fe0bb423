"""Writes a synthetic product tree of N programs for the whole-run
benchmarks: copies of the sample program GNPLANI under new program codes,
optionally with their compiled files (as small PE files written by mkpe) so
that the packager can run over them; the project files then carry the
compiled files' version, as after a build. With PRODUCT_SERVICE=0 in the
environment the programs have no service folder (seven folders each, as
most of the product's programs). Deterministic."""
import os
import re
import subprocess
import sys

sample, out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
mkpe = sys.argv[4] if len(sys.argv) > 4 else None
version = sys.argv[5] if len(sys.argv) > 5 else None
service = os.environ.get("PRODUCT_SERVICE", "1") != "0"
src = os.path.join(sample, "GNPLANI")
for n in range(count):
    code = f"GN{n:05d}"
    for folder, _, files in os.walk(src):
        if not service and "Service" in folder:
            continue
        rel = os.path.relpath(folder, src).replace("GNPLANI", code)
        target = os.path.join(out, code, rel)
        os.makedirs(target, exist_ok=True)
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read().replace(b"GNPLANI", code.encode())
            if version and name.endswith(".dproj"):
                data = re.sub(rb"FileVersion=[0-9.]+", b"FileVersion=" + version.encode(), data)
            with open(os.path.join(target, name.replace("GNPLANI", code)), "wb") as f:
                f.write(data)
    if mkpe:
        p = os.path.join(out, code)
        c, m = "C" + code, "M" + code
        w = os.path.join(p, m, m + "Service")
        outputs = [os.path.join(p, c, "Win32", "Release", c + ".sdml"),
                   os.path.join(p, m, "Win32", "Release", m + ".exe")]
        if service:
            outputs += [os.path.join(w, m + "BD", "bin", "Release", m + "BD.dll"),
                        os.path.join(w, m + "WCF", "bin", "Release", m + "WCF.dll")]
        for o in outputs:
            subprocess.run([mkpe, o, version], check=True)
