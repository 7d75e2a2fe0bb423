#include "tornel/driver/builds.h"

#include <algorithm>

#include "base/strings.h"
#include "tornel/compile/error_report.h"
#include "tornel/driver/project_walk.h"

namespace tornel {
namespace {

// Pieces of a ";" list: every piece before a separator counts, even an
// empty one; the text after the last separator only when it is not empty.
std::vector<std::string> ListPieces(const std::string& list) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] != ';') continue;
    pieces.push_back(list.substr(start, i - start));
    start = i + 1;
  }
  if (start < list.size()) pieces.push_back(list.substr(start));
  return pieces;
}

// The checks of the current row and, when it passes them, its two builds.
ProjectWalk::Step CheckAndBuildPair(const CompileRun& run, ProjectWalk& walk) {
  MemTable& rows = run.state.CdsGrpFuente;
  const std::string code = rows.Text("COD_GSRC");
  if (walk.Progress()) walk.Progress()->NombreItemActual("Compilando Proyecto: " + code + " " + rows.Text("NOM_FUEN"));
  // Read before the builds: while they run, a window may move the cursor.
  const std::string packages = rows.Text("PAC_KAGE");
  const std::string client = rows.Text("NOM_PCLI");
  const std::string server = rows.Text("NOM_PSRV");
  const std::string client_path = rows.Text("RUT_CLIE");
  const std::string server_path = rows.Text("RUT_SERV");
  const bool uses_packages = rows.Bool("USA_PKGE");
  const bool same_versions = rows.Text("NEW_VCLI") == rows.Text("NEW_VSER");
  bool valid = true;
  if (!uses_packages || base::Trim(packages).empty()) {
    run.state.errores.AgregarError(code, "El proyecto Cliente no usa paquetes.");
    valid = false;
  }
  for (const std::string& piece : ListPieces(packages)) {
    const std::string name = base::UpperCase(base::Trim(piece));
    if (!base::ContainsText(run.options.FValidPackages, name)) {
      run.state.errores.AgregarError(client, "Paquete " + piece + " vinculado sin soporte en versión actual.");
      valid = false;
    }
  }
  if (!same_versions) {
    run.state.errores.AgregarError(code, "Las versiones de los proyectos Cliente y Servidor son diferentes.");
    valid = false;
  }
  if (valid) {
    // The server is built whatever the client's result, but after it.
    const int client_build = walk.Build(client_path, client);
    walk.Build(server_path, server, client_build);
  } else {
    std::string why;
    for (const std::string& row : walk.Rows()) why += (why.empty() ? "" : " ") + WithoutMarkup(row);
    run.state.report.Project(client_path).reason = why;
    run.state.report.Project(server_path).reason = why;
  }
  ProjectWalk::Step step;
  step.outcome_after_builds = [valid](const ProjectRows& added) {
    if (added.empty()) return std::string("correcto");
    return std::string(valid ? "con errores: " : "no compilado: ") + WithoutMarkup(added.back());
  };
  return step;
}

}  // namespace

void CompilarProyectos(const CompileRun& run) {
  if (run.state.FCancelProc) return;
  ProjectWalk walk(run, {"compilación", run.state.CdsGrpFuente.RecordCount(),
                         "Realizando compilación de proyectos válidos...", false, true});
  // Whatever ends the walk, the builds under way end and are handed over
  // (the walk's end does that too, quietly, on a failure).
  for (int row = 0; row < run.state.CdsGrpFuente.RecordCount(); ++row) {
    run.state.CdsGrpFuente.MoveTo(row);
    const std::string code = run.state.CdsGrpFuente.Text("COD_GSRC");
    if (!run.options.ProyectoEnFiltro(code)) {
      walk.Skipped();
      continue;
    }
    if (!walk.Project(code, [&] { return CheckAndBuildPair(run, walk); })) break;
  }
}

}  // namespace tornel
