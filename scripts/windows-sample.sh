# Sourced by the Windows test scripts: the folder users unzip, set up with
# the simulated toolchain in place of Delphi's, and the sample tree beside
# it. Needs ROOT and BUILD.

# A Linux path as Wine's programs see it.
windows_path() { local p="${1//\//\\}"; echo "Z:$p"; }

# The folder users unzip, unzipped as tools (a folder of that name), with
# the stand-in build script, its compiler and the sample's Paquel.ini.
unzip_tools() {  # zip tools
  local zip="$1" tools="$2" into
  into="$(dirname "$tools")"
  mkdir -p "$into"
  unzip -q "$zip" -d "$into"
  mv "$into/$(basename "$zip" .zip)" "$tools"
  cp "$BUILD/bin/simcomp.exe" "$ROOT/examples/toolchain/windows/rsvars.bat" "$ROOT/examples/Paquel.ini" "$tools/"
}

# The sample tree at tree, with its services' libraries (made by their own
# toolchain) at version year.0.1.1.
sample_tree() {  # tree year
  local tree="$1" year="$2" service name part run=("$ROOT/scripts/wine-run.sh")
  [[ -x "$BUILD/wine-run" ]] && run=("$BUILD/wine-run")
  cp -r "$ROOT/examples/fuentes" "$tree"
  for service in "$tree"/*/M*/M*Service; do
    name="$(basename "$service" Service)"
    for part in BD WCF; do
      "${run[@]}" "$BUILD/bin/mkpe.exe" "$(windows_path "$service/$name$part/bin/Release/$name$part.dll")" \
        "$year.0.1.1"
    done
  done
}
