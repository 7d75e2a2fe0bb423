/*
 * Checks for the packager and its settings file in this program's folder, writes the source folder
 * and a destination derived from the first project path into that file, and starts the packager
 * detached with argument S.
 */
#include "tornel/driver/handoff.h"

#include "app/paquel_ini.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/own_paths.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace tornel {

std::string DirectorioPadre(std::string_view path) {
  // Relative paths are taken from the current folder, as a full path is.
  const std::string p = platform::ExcludeTrailingPathDelimiter(platform::ExpandFileName(std::string(path)));
  // The trailing delimiter is removed first, so /a/b/c/ becomes /a/b/c, whose folder /a/b gets a
  // delimiter back.
  return platform::IncludeTrailingPathDelimiter(platform::ExtractFileDir(p));
}

HandoffResult EjecutarEmpaquetador(const std::string& exe_dir, const std::string& pStDirectorio,
                                   const std::string& first_project) {
  const std::string packager = exe_dir + "Paquel" + platform::kExecutableSuffix;
  const std::string settings = exe_dir + "Paquel.ini";
  using Outcome = HandoffResult::Outcome;
  // Both checks come before the settings file is opened, so a skipped hand-off writes nothing.
  if (!platform::FileExists(packager) || !platform::FileExists(settings))
    return {Outcome::kSkipped, "Paquel o Paquel.ini no están junto a Tornel"};
  if (first_project.empty()) return {Outcome::kSkipped, "no se encontraron proyectos"};

  using namespace app::paquel_ini;
  platform::IniFile ini(settings);
  ini.WriteString(kConfig, kRutaProg, pStDirectorio);
  // Three parent steps: C:\s\RH\P\P.dproj gives C:\s\RH\P\, then C:\s\RH\, then C:\s\, so the
  // destination is C:\s\Compilado.
  ini.WriteString(kConfig, kRutaDest,
                  DirectorioPadre(DirectorioPadre(DirectorioPadre(first_project))) + "Compilado");
  const platform::Status started = platform::StartDetached(packager, {"S"});
  if (!started.ok()) return {Outcome::kNotStarted, started.message()};
  return {Outcome::kStarted, {}};
}

}  // namespace tornel
