// Paquel: with a non-empty first argument, one unattended packaging run
// that takes everything from Paquel.ini beside the executable; otherwise the
// window.
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#include "app/dialogs.h"
#include "app/entry.h"
#include "paquel/packaging/paquel_core.h"
#include "paquel/packaging/run_results.h"
#include "platform/files.h"
#include "platform/own_paths.h"
#include "platform/paths.h"
#include "platform/process.h"
#ifdef WITH_WINDOWS
#include "app/qt/qt_application.h"
#include "paquel/shell/frm_paquel.h"
#endif

namespace {

// The help names the settings and report files after the executable itself and shows its folder,
// because both files are looked up beside the executable.
void PrintUsage() {
  const std::string ini = platform::ExtractFileName(platform::SiblingFile(".ini"));
  const std::string txt = platform::ExtractFileName(platform::SiblingFile(".txt"));
  std::printf(
      "Uso: Paquel [S]\n"
      "\n"
      "Revisa y empaqueta un programa, o cada subcarpeta de una carpeta (modo masivo).\n"
      "Sin argumentos abre la ventana. Con un primer argumento no vacío (por ejemplo S)\n"
      "empaqueta sin ventana, con todo lo que dice %s.\n"
      "\n"
      "Archivos junto al ejecutable (%s):\n"
      "  %s  sección CONFIG: RUTAPROG (carpeta del programa o, con EMPMASIVO=1, la de\n"
      "              los programas), RUTADEST (destino), VERFCONN, INCLUWCF, DELDCOMP,\n"
      "              MOVFUENTE con DIRREPO, COMPRIMIR; secciones ProgrSinCli y una por\n"
      "              programa servidor (Nomb0, Nomb1, ...). Sin ventana solo se lee; la\n"
      "              ventana lo escribe al cerrarse.\n"
      "  %s  el resultado de cada programa; se reemplaza en cada ejecución sin ventana.\n"
      "\n"
      "Estado de salida: 0 si todos los programas se empaquetaron; 1 si alguno falló, si\n"
      "no se encontró ningún programa o si la ejecución no pudo empezar (rutas vacías,\n"
      "carpeta que no existe, ventana sin pantalla).\n"
      "\n"
      "  -h, --help, /?   muestra esta ayuda\n"
      "  --version        muestra la versión\n",
      ini.c_str(), platform::ExecutableDir().c_str(), ini.c_str(), txt.c_str());
}

// Runs the packaging once without a window and returns the exit status. The report and then the
// result files are written even when the run throws, so a job always finds files about this run.
int RunUnattended() {
  platform::KeepRunningWhenOutputCloses();
  app::StderrDialogs dialogs("Paquel");
  paquel::PaquelCore::Hooks hooks;
  hooks.run.dialogs = &dialogs;
  // Progress lines go to stderr with the program's prefix and are flushed at once, so a job
  // reading the output sees each step as it happens.
  hooks.run.status = [](const std::string& line) {
    std::fprintf(stderr, "Paquel: %s\n", line.c_str());
    std::fflush(stderr);
  };
  const std::string ini = platform::SiblingFile(".ini");
  paquel::PaquelCore core(ini, hooks);
  core.options.unattended = true;
  const paquel::PaquelSettings& saved = core.options.saved;
  // Checked after the core is built, so saved already holds the values this run will use, and
  // those are the values printed.
  if (!platform::FileExists(ini)) {
    // The defaults may be meant, but a job that lost its settings must say so.
    std::fprintf(stderr,
                 "Paquel: no se encontró %s; se usan los valores por omisión: ruta del programa "
                 "\"%s\", ruta de destino \"%s\"\n",
                 ini.c_str(), saved.RUTAPROG.c_str(), saved.RUTADEST.c_str());
  }
  // Nobody sees an unattended run: its results go to the report file, which
  // always tells about this run, to the result files of build jobs, and its
  // exit status tells whether it failed.
  const std::string report = platform::SiblingFile(".txt");
  paquel::RunInfo info = paquel::RunInfoFor(core.options, std::time(nullptr));
  auto say_error = [](const std::string& text) { std::fprintf(stderr, "Paquel: error: %s\n", text.c_str()); };
  std::vector<std::string> lines;
  // Starts as failure, so a run that throws keeps status 1 without the catch having to set it.
  int status = 1;
  try {
    const paquel::PaquelCore::RunResult r = core.SpbGenerarClick();
    lines = r.lines;
    if (!r.no_program.empty()) say_error(r.no_program);
    std::fprintf(stderr, "Paquel: fin: %d programas, %d con error; reporte en %s\n", r.programs(),
                 r.failed(), report.c_str());
    // Example: 3 programs with 1 failed gives 1, and 3 with none failed gives 0. A mass folder
    // with no program gives 1 through no_program, although nothing failed.
    status = r.failed() > 0 || !r.no_program.empty() ? 1 : 0;
  } catch (const std::exception& e) {
    say_error(e.what());
    info.error = e.what();
    // The report then holds only the exception text, replacing whatever an earlier run left.
    lines = {e.what()};
  }
  try {
    // A report that cannot be written makes the run fail, and report_file stays unset, so the
    // result files do not name a file that was not written.
    paquel::PaquelCore::WriteReport(lines, report);
    info.report_file = report;
  } catch (const std::exception& w) {
    say_error(w.what());
    status = 1;
  }
  info.end = std::time(nullptr);
  info.exit_status = status;
  // Written last so they carry the final status and end time. Their own errors are only printed
  // and do not change the status returned.
  paquel::WriteResultFiles(platform::ExecutablePath(), info, core.LastRun(), say_error);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8Text(argc, argv);
  app::ProgramEntry entry;
  entry.name = "Paquel";
  // The e2e tests show that -h, --help, /? and --version print and exit 0 without a run, although
  // they are non-empty first arguments. An empty first argument opens the window.
  entry.print_usage = PrintUsage;
  // Any non-empty first argument runs unattended; Tornel passes "S".
  entry.unattended_requested = [](int argc, char** argv) { return argc > 1 && argv[1][0] != '\0'; };
  entry.run_unattended = [](int, char**) { return RunUnattended(); };
#ifdef WITH_WINDOWS
  entry.run_window = [](int argc, char** argv) {
    return app::RunWindow<paquel::TFrmPaquel>(argc, argv, "Paquel");
  };
#else
  // Exits with 1, so a job that starts this build without an argument sees a failure and not an
  // empty success.
  entry.run_window = [](int, char**) {
    std::fprintf(stderr, "Paquel: esta versión no tiene ventana; con un argumento (por ejemplo S) se ejecuta sin ventana con los valores de Paquel.ini.\n");
    return 1;
  };
#endif
  // Printed in place of the window when no display is found; the e2e test expects it to be the
  // only output line.
  entry.no_display_line =
      "Paquel: no hay pantalla disponible para la ventana; con un argumento (por ejemplo S) se "
      "ejecuta sin ventana con los valores de Paquel.ini.";
  return app::RunEntry(entry, argc, argv);
}
