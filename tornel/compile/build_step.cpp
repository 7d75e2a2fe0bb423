#include "tornel/compile/build_step.h"

#include "platform/paths.h"
#include "tornel/compile/error_detection.h"

namespace tornel {

void ValidarErroresCompilacion(ErrorTable& errors, const std::string& program_name,
                               const std::string& log_text) {
  if (auto line = FindErrorLine(log_text))
    errors.AgregarError(program_name, "No realizó compilación: " + *line);
}

void CompilarProyecto(const BuildTools& tools, const std::string& dproj_path,
                      const std::string& program_name) {
  const platform::CaptureResult result =
      EjecutarComando(tools.gStCompilador + "rsvars.bat",
                      {"Release", platform::ExtractFileName(dproj_path)},
                      platform::ExtractFilePath(dproj_path), *tools.log, tools.pump);
  if (!result.start.ok()) {
    tools.errors->AgregarError(program_name, "No realizó compilación: " + result.start.message());
    return;
  }
  ValidarErroresCompilacion(*tools.errors, program_name, tools.log->Text());
  if (tools.pump) tools.pump();
}

}  // namespace tornel
