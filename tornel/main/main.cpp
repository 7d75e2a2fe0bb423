// Tornel: with two or more arguments (source folder, product version and
// optionally "S" to write the new versions) one unattended compile run that
// creates no window; otherwise the main window.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "app/dialogs.h"
#include "app/entry.h"
#include "base/strings.h"
#include "platform/own_paths.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tornel/driver/tornel_core.h"
#ifdef WITH_WINDOWS
#include "app/qt/qt_application.h"
#include "tornel/window/frm_gn_confc.h"
#endif

namespace {

// The file names come from SiblingFile with each suffix and are printed without their folder,
// which is shown once above them. The simultaneous-build limit comes from TornelOptions.
void PrintUsage() {
  const std::string dir = platform::ExecutableDir();
  std::printf(
      "Uso: Tornel [<carpeta de fuentes> <versión del producto> [S]]\n"
      "\n"
      "Compilación masiva de los proyectos cliente (C*.dproj) y servidor (M*.dproj).\n"
      "Sin argumentos, o con uno, abre la ventana. Con dos o más compila sin ventana:\n"
      "  <carpeta de fuentes>    carpeta donde se buscan los proyectos, con sus subcarpetas\n"
      "  <versión del producto>  año de dos dígitos (0 a 65535): versión mayor de cada proyecto\n"
      "  S                       escribe las nuevas versiones en los proyectos (solo \"S\")\n"
      "\n"
      "Archivos junto al ejecutable (%s):\n"
      "  rsvars.bat              script de compilación: \"rsvars.bat Release <proyecto>\"\n"
      "  %-22s  parámetros; se leen al iniciar y se escriben al salir\n"
      "  %-22s  propiedades de proyectos; ídem\n"
      "  %-22s  errores de una ejecución sin ventana: se borra al iniciar\n"
      "                          y se escribe solo si hubo errores\n"
      "  %-22s  salida completa de todas las compilaciones de la ejecución\n"
      "  Paquel y Paquel.ini     si existen ambos, se escriben RUTAPROG y RUTADEST en\n"
      "                          Paquel.ini y se inicia \"Paquel S\"\n"
      "\n"
      "Variable de entorno:\n"
      "  TORNEL_COMPILACIONES    compilaciones simultáneas de esta ejecución (1 a %d; si\n"
      "                          falta, la de los parámetros). Con más de una, cada\n"
      "                          proyecto necesita su propia carpeta de unidades\n"
      "                          (DCC_DcuOutput): dos compilaciones que escriben la misma\n"
      "                          carpeta nunca corren a la vez.\n"
      "\n"
      "Estado de salida: 0 si la compilación llegó a su fin, con o sin errores (ver el\n"
      "reporte); 1 si no pudo (versión no válida, falla que terminó la ejecución, ventana\n"
      "sin pantalla).\n"
      "\n"
      "  -h, --help, /?   muestra esta ayuda\n"
      "  --version        muestra la versión\n",
      dir.c_str(), platform::ExtractFileName(platform::SiblingFile(".xml")).c_str(),
      platform::ExtractFileName(platform::SiblingFile("_cdsProjProp.xml")).c_str(),
      platform::ExtractFileName(platform::SiblingFile(".txt")).c_str(),
      platform::ExtractFileName(platform::SiblingFile(".log")).c_str(), tornel::TornelOptions::kMaxSimultaneousBuilds);
}

// argv[1] is the source folder, argv[2] the product version, and argv[3], when present, is passed
// on as given; otherwise "" is passed. Returns 0 once CompilarParametros returns, and 1 for a bad
// argument or an exception.
int RunUnattended(int argc, char** argv) {
  platform::KeepRunningWhenOutputCloses();
  // The version is read before anything of the run happens, so a bad one
  // leaves every file as it was.
  std::optional<int32_t> version = base::StrToIntStrict(argv[2]);
  if (!version) {
    std::fprintf(stderr, "Tornel: error: '%s' is not a valid integer value\n", argv[2]);
    return 1;
  }
  // It becomes the major version of every project, a 16-bit field.
  if (*version < 0 || *version > 65535) {
    std::fprintf(stderr,
                 "Tornel: error: la versión del producto '%s' está fuera del rango de 0 a 65535\n",
                 argv[2]);
    return 1;
  }
  // Simultaneous builds for this run only, over the saved setting.
  std::optional<int> simultaneous;
  // An unset or empty variable keeps the saved setting. "3" allows three builds at once, while "0"
  // or a non-number ends with status 1 before any core is made.
  if (const char* env = std::getenv("TORNEL_COMPILACIONES"); env && *env) {
    simultaneous = base::StrToIntStrict(env);
    if (!simultaneous || *simultaneous < 1 || *simultaneous > tornel::TornelOptions::kMaxSimultaneousBuilds) {
      std::fprintf(stderr,
                   "Tornel: error: TORNEL_COMPILACIONES='%s' no es un número de compilaciones "
                   "simultáneas de 1 a %d\n",
                   env, tornel::TornelOptions::kMaxSimultaneousBuilds);
      return 1;
    }
  }
  // Every dialog of the run is written to stderr.
  app::StderrDialogs dialogs("Tornel");
  app::RunHooks hooks;
  hooks.dialogs = &dialogs;
  hooks.status = [](const std::string& line) {
    std::fprintf(stderr, "Tornel: %s\n", line.c_str());
    std::fflush(stderr);
  };
  int status = 0;
  // The core reads its saved settings from beside the executable.
  tornel::TornelCore core(platform::ExecutablePath(), hooks);
  // The variable is this run's only: the saved setting stays.
  tornel::TornelOptions own = core.options;
  // Set on the copy, so the core.options that FormDestroy saves keeps its own value.
  if (simultaneous) own.simultaneous_builds = *simultaneous;
  try {
    // argc > 3 is checked before argv[3] is read. Any further arguments are ignored.
    core.CompilarParametros(own, argv[1], *version, argc > 3 ? argv[3] : "");
  } catch (const std::exception& e) {
    dialogs.Error(tornel::kTituloAplicacion, e.what());
    status = 1;
  }
  // Also runs after an exception, so the settings are written either way. Its result is not used.
  core.FormDestroy();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8Text(argc, argv);
  app::ProgramEntry entry;
  entry.name = "Tornel";
  entry.print_usage = PrintUsage;
  // Two or more arguments run unattended; one is ignored.
  entry.unattended_requested = [](int argc, char**) { return argc >= 3; };
  entry.run_unattended = RunUnattended;
#ifdef WITH_WINDOWS
  entry.run_window = [](int argc, char** argv) {
    return app::RunWindow<tornel::TFrmGnConfc>(argc, argv, "Tornel");
  };
#else
  entry.run_window = [](int, char**) {
    std::fprintf(stderr, "Tornel: esta versión no tiene ventana; con dos o más argumentos (directorio, versión del producto y S) se ejecuta sin ventana.\n");
    return 1;
  };
#endif
  entry.no_display_line =
      "Tornel: no hay pantalla disponible para la ventana; con dos o más argumentos (directorio, "
      "versión del producto y S) se ejecuta sin ventana.";
  return app::RunEntry(entry, argc, argv);
}
