/*
 * Builds one project. The command is the script in gStCompilador's folder, run in the project's
 * folder with "Release" and the file name, through EjecutarComando into the log. The result is
 * then judged into at most one error row, and the pump runs once more.
 */
#include "tornel/compile/build_step.h"

#include "platform/paths.h"

namespace tornel {

// gStCompilador must end in a delimiter: "/bin/tornel/" gives "/bin/tornel/rsvars.bat".
std::string BuildScript(const std::string& gStCompilador) { return gStCompilador + "rsvars.bat"; }

std::vector<std::string> BuildArguments(const std::string& dproj_path) {
  // Only the file name, since the script runs in the project's folder: "proj/CGN A.dproj" gives
  // {"Release", "CGN A.dproj"}.
  return {"Release", platform::ExtractFileName(dproj_path)};
}

namespace {

constexpr char kNoCompilo[] = "No realizó compilación: ";

// Why a build that printed no error line failed; empty when it did not.
std::string SilentFailure(const CommandRun& run) {
  const std::string ended = "el script de compilación terminó con el código " + std::to_string(run.exit_code);
  // With output shown, only a nonzero exit is a fault; exit 0 yields empty, so no row.
  if (run.printed) return run.exit_code != 0 ? ended : std::string();
  // For example, exit 2 and no output give "…código 2 sin mostrar ninguna salida; debe compilar…".
  const std::string silent = run.exit_code != 0 ? ended + " sin mostrar ninguna salida"
                                                : "el script de compilación no mostró ninguna salida";
  return silent + "; debe compilar el proyecto que recibe";
}

}  // namespace

void ValidarErroresCompilacion(ErrorTable& errors, const std::string& program_name, const CommandRun& run) {
  // Precedence: a start failure, then the first error line, then a silent or failed exit.
  std::string why;
  if (!run.start.ok())
    why = run.start.message();
  else if (run.error_line)
    why = *run.error_line;
  else
    why = SilentFailure(run);
  if (!why.empty()) errors.AgregarError(program_name, kNoCompilo + why);
}

CommandRun CompilarProyecto(const BuildTools& tools, const std::string& dproj_path,
                            const std::string& program_name, const std::string& project_log) {
  CommandRun run = EjecutarComando(*tools.runner, BuildScript(tools.gStCompilador), BuildArguments(dproj_path),
                                   platform::ExtractFilePath(dproj_path), *tools.log, tools.pump, dproj_path,
                                   project_log);
  ValidarErroresCompilacion(*tools.errors, program_name, run);
  // Runs after judging, so a window sees the whole output and the row.
  if (tools.pump) tools.pump();
  return run;
}

}  // namespace tornel
