#!/usr/bin/env bash
# Both windows of the Windows build as users meet them: the folder users
# unzip (made by scripts/package-windows.sh) run by Wine with its Windows
# platform plugin, on a virtual display with a window manager, driven by
# keyboard and mouse. Tornel: its window, Windows' folder picker, a run over
# the sample tree from "&Aceptar", the progress window, the summary box, the
# error report's preview and both its exports, read back from outside.
# Paquel: its window, one program packaged, its box; then the whole tree,
# its report opened by the program Windows opens text files with. A
# screenshot of each step goes to the folder given (screenshots/windows by
# default); a step that does not come fails the script.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build/windows}"
OUT="${1:-$ROOT/screenshots/windows}"
SUDO=(); [[ $(id -u) -ne 0 ]] && SUDO=(sudo)

"$ROOT/scripts/apt-install.sh" xvfb xauth openbox xdotool imagemagick poppler-utils unzip locales
# Wine speaks the language of the locale: Windows' own dialogs (the save
# dialog of the exports) in Spanish, as on the users' machines.
LOCALE="${WINDOWS_LOCALE:-es_ES.UTF-8}"
if ! locale -a 2>/dev/null | grep -qix "$(sed 's/UTF-8/utf8/' <<<"$LOCALE")"; then
  echo "$LOCALE UTF-8" | "${SUDO[@]}" tee -a /etc/locale.gen >/dev/null
  "${SUDO[@]}" locale-gen >/dev/null
fi

# Inside the virtual display: the steps themselves.
if [[ "${1:-}" == --inside ]]; then
  # Each step checks what it needs; one that fails must not end the others.
  set +eu
  OUT="$2"
  source "$ROOT/scripts/windows-sample.sh"
  WORK="$OUT/trabajo"
  TOOLS="$WORK/Herramientas"
  TREE="$WORK/fuentes"
  TITLE="Utilitario de compilación Masiva Morvel HCM"
  failures=0
  check() {  # ok what
    if [[ "$1" == 1 ]]; then echo "ok      $2"; else echo "FAILED  $2"; failures=$((failures + 1)); fi
  }
  shot() {  # name: the whole screen as users see it
    import -window root "$OUT/$1.png"
    echo "        $OUT/$1.png"
  }
  # The window whose caption is exactly name, within seconds; one that
  # lasts (a toolkit may make and drop windows while it opens one).
  window() {  # name seconds
    local w name
    for _ in $(seq 1 $(($2 * 4))); do
      for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        name="$(xdotool getwindowname "$w" 2>/dev/null || true)"
        [[ "$name" == "$1" ]] || continue
        sleep 0.5
        [[ "$(xdotool getwindowname "$w" 2>/dev/null || true)" == "$1" ]] && { echo "$w"; return 0; }
      done
      sleep 0.25
    done
    return 1
  }
  # Gives window the keyboard, as a click on it would.
  focus() {  # window
    for _ in $(seq 1 20); do
      xdotool windowactivate --sync "$1" >/dev/null 2>&1
      [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]] && return 0
      sleep 0.25
    done
    return 1
  }
  # Keys typed into window.
  keys() {  # window key...
    local w="$1"
    shift
    focus "$w" && xdotool key "$@"
  }
  # A window's point, from its own top-left corner.
  click() {  # window x y
    focus "$1"
    xdotool mousemove --window "$1" "$2" "$3" click 1
  }
  # Answers a save dialog with path; the file is written once it closes.
  save_as() {  # caption path screenshot
    local box
    box="$(window "$1" 20)" || { check 0 "the dialog \"$1\" opened"; return; }
    shot "$3"
    # The file name field has the focus, holding the name offered.
    keys "$box" End shift+Home BackSpace
    xdotool type --delay 10 "$(windows_path "$2")"
    keys "$box" Return
    for _ in $(seq 1 40); do xdotool getwindowname "$box" >/dev/null 2>&1 || break; sleep 0.25; done
    for _ in $(seq 1 40); do [[ -s "$2" ]] && break; sleep 0.25; done
  }
  # Waits for a program to end, at most seconds.
  ended() {  # pid seconds
    for _ in $(seq 1 $(($2 * 4))); do kill -0 "$1" 2>/dev/null || { wait "$1"; return; }; sleep 0.25; done
    return 1
  }

  openbox >/dev/null 2>&1 &
  sleep 1
  rm -rf "$WORK"
  mkdir -p "$WORK"
  # Where a dialog opens by default: nothing of a run lands in the clone.
  cd "$WORK"
  unzip_tools "$(ls "$BUILD"/TornelPaquel-*-win64.zip | head -n 1)" "$TOOLS"
  sample_tree "$TREE" "$(date +%y)"
  # The source folder as a user left it in the window last time.
  printf '<Tornel>\n  <INIC>\n    <INIC Name="RUTPROJ">%s</INIC>\n  </INIC>\n</Tornel>\n' \
    "$(windows_path "$TREE")" > "$TOOLS/Tornel.xml"

  echo "Tornel"
  "$ROOT/scripts/wine-run.sh" "$TOOLS/Tornel.exe" >"$OUT/tornel.out" 2>&1 &
  tornel=$!
  main="$(window "MORVEL HCM - Generales - $TITLE" 60)" || { check 0 "Tornel's window opened"; exit 1; }
  check 1 "Tornel's window opened with its caption"
  shot tornel_ventana
  # The folder button follows the folder field, which has the focus.
  keys "$main" Tab space
  if picker="$(window "Seleccionar la carpeta" 20)"; then
    check 1 "the folder button opens Windows' folder picker"
    shot tornel_carpeta
    keys "$picker" Escape
    sleep 1
  else
    check 0 "the folder button opens Windows' folder picker"
    shot tornel_sin_carpeta
  fi
  keys "$main" alt+a
  # The progress window of each stage lives only as long as the stage: it
  # is taken at first sight.
  seen=0
  for _ in $(seq 1 300); do
    for w in $(xdotool search --onlyvisible --name 'Información del Proceso' 2>/dev/null); do
      [[ "$(xdotool getwindowname "$w" 2>/dev/null)" == "Información del Proceso" ]] && seen=1
    done
    ((seen)) && break
    sleep 0.1
  done
  if ((seen)); then
    check 1 "the progress window shows during the run"
    shot tornel_progreso
  else
    check 0 "the progress window shows during the run"
  fi
  # The summary box and the preview share the application's title.
  if box="$(window "$TITLE" 120)"; then
    check 1 "the run ends with its summary box"
    shot tornel_resumen
    keys "$box" Return
  else
    check 0 "the run ends with its summary box"
  fi
  sleep 1
  keys "$main" alt+e
  if preview="$(window "$TITLE" 30)"; then
    check 1 "\"&Errores\" opens the error report's preview"
    sleep 2
    shot tornel_reporte
    # The exports' row lies below the preview's toolbar.
    click "$preview" 60 56
    save_as "Exportar a PDF" "$OUT/reporte.pdf" tornel_exportar_pdf
    click "$preview" 200 56
    save_as "Exportar a texto" "$OUT/reporte.txt" tornel_exportar_texto
    keys "$preview" Escape
  else
    check 0 "\"&Errores\" opens the error report's preview"
  fi
  # Justified rows spread their words; the raw text keeps their order.
  pdf_text="$(pdftotext -raw "$OUT/reporte.pdf" - 2>/dev/null || true)"
  check "$([[ "$pdf_text" == *"Reporte de Errores"* && "$pdf_text" == *"No realizó compilación"* ]] && echo 1)" \
    "the PDF export holds the report (pdftotext)"
  check "$([[ -s "$OUT/reporte.txt" ]] && grep -q "CARVACAC  No realizó compilación" "$OUT/reporte.txt" && echo 1)" \
    "the text export holds the error row"
  keys "$main" alt+F4
  # Tornel ends; the packager the run started ends by itself.
  ended "$tornel" 30
  check "$([[ $? == 0 ]] && echo 1)" "Tornel ends when its window is closed"
  for _ in $(seq 1 240); do [[ -f "$TOOLS/Paquel.junit.xml" ]] && break; sleep 0.25; done

  echo "Paquel"
  version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")"
  # Paquel's window over folder (mass: 1 for every program below it):
  # "Empaquetar" pressed, its box shown and answered.
  package() {  # folder mass what screenshots
    local paquel geometry width height box
    printf '[CONFIG]\r\nRUTAPROG=%s\r\nRUTADEST=%s\r\nEMPMASIVO=%s\r\nVERFCONN=1\r\nINCLUWCF=1\r\nDELDCOMP=0\r\n' \
      "$(windows_path "$1")" "$(windows_path "$WORK/entrega")" "$2" > "$TOOLS/Paquel.ini"
    "$ROOT/scripts/wine-run.sh" "$TOOLS/Paquel.exe" >>"$OUT/paquel.out" 2>&1 &
    paquel_pid=$!
    paquel="$(window "Empaquetar Proyecto Selvane ($version)" 60)" ||
      { check 0 "Paquel's window opened"; shot paquel_sin_ventana; return 1; }
    check 1 "Paquel's window opened with its caption"
    shot "$4_ventana"
    # "Empaquetar", at the window's foot.
    geometry="$(xdotool getwindowgeometry --shell "$paquel")"
    width="$(sed -n 's/^WIDTH=//p' <<<"$geometry")"
    height="$(sed -n 's/^HEIGHT=//p' <<<"$geometry")"
    click "$paquel" $((${width:-376} / 2)) $((${height:-290} - 22))
    if box="$(window "Empaquetador Proyectos" 120)"; then
      check 1 "$3 ends with its box"
      shot "$4_caja"
      keys "$box" Return
    else
      check 0 "$3 ends with its box"
      shot "$4_sin_caja"
    fi
    PAQUEL_WINDOW="$paquel"
  }
  package "$TREE/RHASIST" 0 "packaging one program" paquel_uno
  check "$(ls "$WORK"/entrega/*.zip >/dev/null 2>&1 && echo 1)" "the release archive was written"
  keys "$PAQUEL_WINDOW" alt+F4
  ended "$paquel_pid" 30
  check "$([[ $? == 0 ]] && echo 1)" "Paquel ends when its window is closed"

  # The whole tree: the report is written and opened for reading.
  package "$TREE" 1 "packaging the whole tree" paquel_masivo
  report=""
  for _ in $(seq 1 80); do
    for w in $(xdotool search --onlyvisible --name 'Paquel\.txt' 2>/dev/null); do report="$w"; done
    [[ -n "$report" ]] && break
    sleep 0.25
  done
  if [[ -n "$report" ]]; then
    check 1 "the report opens in the program for text files ($(xdotool getwindowname "$report"))"
    sleep 1
    shot paquel_reporte
    keys "$report" alt+F4
  else
    check 0 "the report opens in the program for text files"
    shot paquel_sin_reporte
  fi
  keys "$PAQUEL_WINDOW" alt+F4
  ended "$paquel_pid" 30
  exit $((failures > 0))
fi

export LC_ALL="$LOCALE"
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/tornel-wine}"
rm -rf "$OUT"
mkdir -p "$OUT"
# Windows opens a text file with Notepad; Wine's prefix has Notepad and the
# "txtfile" class but does not tie ".txt" to it.
"$ROOT/scripts/wine-run.sh" reg add 'HKCR\.txt' /ve /d txtfile /f >/dev/null
status=0
BUILD_DIR="$BUILD" xvfb-run -a -s "-screen 0 1280x900x24" "$0" --inside "$OUT" || status=$?
echo "Screenshots in $OUT"
exit "$status"
