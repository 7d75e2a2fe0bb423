#include "tornel/compile/build_step.h"

#include "platform/paths.h"

namespace tornel {

std::string BuildScript(const BuildTools& tools) { return tools.gStCompilador + "rsvars.bat"; }

std::vector<std::string> BuildArguments(const std::string& dproj_path) {
  return {"Release", platform::ExtractFileName(dproj_path)};
}

void ValidarErroresCompilacion(ErrorTable& errors, const std::string& program_name,
                               const platform::Status& start,
                               const std::optional<std::string>& error_line) {
  if (!start.ok())
    errors.AgregarError(program_name, "No realizó compilación: " + start.message());
  else if (error_line)
    errors.AgregarError(program_name, "No realizó compilación: " + *error_line);
}

CommandRun CompilarProyecto(const BuildTools& tools, const std::string& dproj_path,
                            const std::string& program_name, const std::string& project_log) {
  CommandRun run = EjecutarComando(BuildScript(tools), BuildArguments(dproj_path),
                                   platform::ExtractFilePath(dproj_path), *tools.log, tools.pump, dproj_path,
                                   project_log);
  ValidarErroresCompilacion(*tools.errors, program_name, run.start, run.error_line);
  if (tools.pump) tools.pump();
  return run;
}

}  // namespace tornel
