/*
 * Reads each project file a run found through TDprojParser, computes new versions and writes them
 * back along with the unit output folder and, for servers, the icon. AnalizarProyectosCliente
 * derives each client's server path by renaming, fills one CdsGrpFuente row per pair and removes
 * the matched server from gSlServProy. AnalizarProyectosIndividuales then walks the servers still
 * listed, so it must run after the client pass. Each project is one ProjectWalk::Project step
 * whose failure callback, Discard, cancels the pending row and drops the parser the step still
 * holds.
 */
#include "tornel/driver/analysis.h"

#include <algorithm>
#include <memory>

#include "base/strings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tornel/dataset/table_file.h"
#include "tornel/driver/project_walk.h"
#include "tornel/driver/versions.h"
#include "tornel/projectfile/dproj_parser.h"

namespace tornel {
namespace {

// The icon path every server project gets; it is written only when the project's MainIcon differs
// from it after trimming and upper-casing both.
constexpr const char* kIcono = "M:\\ICONOS Y LOGOS\\Nuevos Logos Morvel\\Morvel.ico";
// The property-group selector passed to SetXMLPropertyValue, both for the unit output folder and
// for the icon.
constexpr const char* kGruposBase = "Base\\S*\\!\\=";

// The file name without its extension (its first occurrence, without
// regard to case).
std::string ProjectName(const std::string& path) {
  std::string name = platform::ExtractFileName(path);
  std::string ext = platform::ExtractFileExt(path);
  // With no extension nothing is searched; for a path ending in CABC.dproj, name is CABC.dproj,
  // ext is .dproj, found at 4, so CABC remains.
  size_t at = ext.empty() ? std::string::npos : base::FindText(name, ext);
  if (at != std::string::npos) name.erase(at, ext.size());
  return name;
}

// Hands the computed versions to the parser, which writes them when the run
// writes versions at all.
void WriteVersions(TDprojParser& parser, const TInfProj& info, bool write) {
  // Both versions are set before ChangeVersion, so that call sees the computed values.
  parser.SetFileVersion(info.FileVersion);
  parser.SetProductVersion(info.ProductVersion);
  parser.ChangeVersion(write);
}

// The read-only flag is cleared through the file's folder, not the file itself, and only when the
// file is read-only; callers do this before opening a parser on the file.
void MakeWritable(const std::string& path) {
  if (TDprojParser::FileIsReadOnly(path))
    TDprojParser::SetReadOnly(platform::ExtractFilePath(path), false);
}

// Sets DCC_DcuOutput to folder (a project-properties value that applies)
// when it names an existing folder that differs from the project's; answers
// what it wrote.
std::string ApplyUnitFolder(TDprojParser& parser, const TInfProj& info, const std::string& folder) {
  // A blank or missing folder writes nothing and answers empty, which callers store as
  // unit_folder.
  if (base::Trim(folder).empty() || !platform::DirectoryExists(folder)) return {};
  // The comparison trims and upper-cases both sides, so "c:\dcu " and "C:\DCU" count as the same
  // folder and nothing is written.
  if (base::UpperCase(base::Trim(info.DcuOutput)) == base::UpperCase(base::Trim(folder)))
    return {};
  parser.SetXMLPropertyValue(kGruposBase, "DCC_DcuOutput", folder);
  return folder;
}

// Starts the record of a project the analysis takes up.
ProjectResult& Record(const CompileRun& run, const std::string& path, ProjectResult::Kind kind,
                      const std::string& pair) {
  // The report entry is returned by reference so callers can fill in versions, folder and icon as
  // the step goes on.
  ProjectResult& p = run.state.report.Project(path);
  p.kind = kind;
  p.pair = pair;
  return p;
}

// Drops the row being filled and the parser still held after a failure.
void Discard(const CompileRun& run, std::unique_ptr<TDprojParser>& parser) {
  // Called by the walk after a failed step; Cancel runs only when the table is out of browse
  // state, and the parser is dropped either way.
  if (run.state.CdsGrpFuente.GetState() != MemTable::State::kBrowse) run.state.CdsGrpFuente.Cancel();
  parser.reset();
}

// One pair; answers its status text.
ProjectWalk::Step AnalyzePair(const CompileRun& run, ProjectWalk& walk, const std::string& client_path,
                              const std::string& name, std::unique_ptr<TDprojParser>& parser) {
  MemTable& rows = run.state.CdsGrpFuente;
  // The first letter is swapped: name CABC gives tail ABC, code GABC and server name MABC; an
  // empty name gives G and M.
  const std::string tail = name.empty() ? std::string() : name.substr(1);
  const std::string code = "G" + tail;
  const std::string server_name = "M" + tail;
  rows.Append();
  rows.SetText("COD_GSRC", code);
  // A missing client records its error under the G code and cancels the appended row; no project
  // entry is recorded for it.
  if (!platform::FileExists(client_path)) {
    run.state.errores.AgregarError(code, "El proyecto Cliente no ha sido encontrado.");
    rows.Cancel();
    return {true, "", {}};
  }
  ProjectResult& client_result = Record(run, client_path, ProjectResult::Kind::kClient, code);
  MakeWritable(client_path);
  // The parser lives in the caller's unique_ptr so Discard can release it if the step fails part
  // way.
  parser = std::make_unique<TDprojParser>(client_path);
  parser->ValidPackages = run.options.FValidPackages;
  TInfProj info = parser->GetInfo();
  if (walk.Progress()) walk.Progress()->NombreItemActual("Proyecto encontrado: " + info.Nombre);
  rows.SetText("NOM_FUEN", info.Nombre);
  rows.SetText("NOM_PCLI", name);
  rows.SetBool("USA_PKGE", info.BoUsaPackage);
  rows.SetText("VER_CLIE", info.FileVersion.ToString());
  rows.SetText("PAC_KAGE", info.Package);
  rows.SetText("RUT_CLIE", client_path);
  client_result.old_version = info.FileVersion.ToString();
  // CalcularVersionPar changes info in place: FileVersion read before it fills VER_CLIE and
  // old_version, read after it fills NEW_VCLI and new_version.
  CalcularVersionPar(run, info);
  WriteVersions(*parser, info, run.options.FModVersion);
  rows.SetText("NEW_VCLI", info.FileVersion.ToString());
  client_result.new_version = info.FileVersion.ToString();
  client_result.unit_folder = ApplyUnitFolder(*parser, info, run.options.client_unit_folder);
  // The client parser is released before the server's is created; client_new keeps the client
  // version for the status text because info is reused for the server.
  parser.reset();
  const std::string client_new = info.FileVersion.ToString();

  // The server project: the client's path with the client name replaced
  // everywhere. The entry of the search names it in its real letter case.
  std::string server_path = base::ReplaceAll(client_path, name, server_name, true);
  auto listed = base::FindSameText(run.state.gSlServProy, server_path);
  if (listed != run.state.gSlServProy.end()) server_path = *listed;
  // The server must exist on disk and still be listed; RetirarProyectoServidor removes it from the
  // list so the individual pass skips it. With the short-circuit, a server missing on disk stays
  // listed.
  if (!platform::FileExists(server_path) || !RetirarProyectoServidor(run, server_path)) {
    run.state.errores.AgregarError(code, "El proyecto Servidor no ha sido encontrado.");
    rows.Cancel();
    return {true, "", {}};
  }
  ProjectResult& server_result = Record(run, server_path, ProjectResult::Kind::kServer, code);
  MakeWritable(server_path);
  parser = std::make_unique<TDprojParser>(server_path);
  parser->ValidPackages = run.options.FValidPackages;
  info = parser->GetInfo();
  rows.SetText("NOM_PSRV", server_name);
  rows.SetText("VER_SERV", info.FileVersion.ToString());
  rows.SetText("RUT_SERV", server_path);
  server_result.old_version = info.FileVersion.ToString();
  CalcularVersionPar(run, info);
  WriteVersions(*parser, info, run.options.FModVersion);
  if (base::UpperCase(base::Trim(info.MainIcon)) != base::UpperCase(base::Trim(kIcono))) {
    parser->SetXMLPropertyValue(kGruposBase, "Icon_MainIcon", kIcono);
    server_result.icon_written = true;
  }
  server_result.unit_folder = ApplyUnitFolder(*parser, info, run.options.server_unit_folder);
  server_result.new_version = info.FileVersion.ToString();
  rows.SetText("NEW_VSER", info.FileVersion.ToString());
  parser.reset();
  // VER_PROD takes the server's product version, as info now holds the server; the row is posted
  // only when both projects were rewritten.
  rows.SetText("VER_PROD", info.ProductVersion.ToString());
  rows.Post();
  return {false,
          ProjectWalk::Described(walk.Rows(), "cliente " + client_new + ", servidor " + info.FileVersion.ToString()),
          {}};
}

// One project without a client: analysed, rewritten and built at once.
ProjectWalk::Step AnalyzeIndividual(const CompileRun& run, ProjectWalk& walk, const std::string& path,
                                    const std::string& name, std::unique_ptr<TDprojParser>& parser) {
  MemTable& rows = run.state.CdsGrpFuente;
  // No row is appended before this check, so a missing project leaves nothing to cancel; its error
  // is keyed by the project name.
  if (!platform::FileExists(path)) {
    run.state.errores.AgregarError(name, "El proyecto no ha sido encontrado.");
    return {true, "", {}};
  }
  ProjectResult& result = Record(run, path, ProjectResult::Kind::kIndividual, "");
  parser = std::make_unique<TDprojParser>(path);
  TInfProj info = parser->GetInfo();
  result.old_version = info.FileVersion.ToString();
  if (walk.Progress()) walk.Progress()->NombreItemActual("Proyecto encontrado: " + info.Nombre);
  rows.Append();
  rows.SetText("COD_GSRC", name);
  rows.SetText("NOM_FUEN", info.Nombre);
  rows.SetText("NOM_PCLI", name);
  rows.SetText("VER_CLIE", info.FileVersion.ToString());
  rows.SetText("RUT_CLIE", path);
  CalcularVersionIndividual(run, info);
  WriteVersions(*parser, info, run.options.FModVersion);
  rows.SetText("NEW_VCLI", info.FileVersion.ToString());
  result.new_version = info.FileVersion.ToString();
  parser.reset();
  rows.SetText("VER_PROD", info.ProductVersion.ToString());
  rows.Post();
  // The callback compares later row counts with this one: 2 rows before and 3 after means the
  // build added an error row, reported as "con errores".
  const size_t rows_before_build = walk.Rows().size();
  walk.Build(path, name);
  ProjectWalk::Step step;
  // The version and count are captured by value because the callback runs after the builds, once
  // this function has returned.
  step.outcome_after_builds = [rows_before_build, version = info.FileVersion.ToString()](const ProjectRows& added) {
    return ProjectWalk::Described(added, "versión " + version + ", compilación " +
                                             (added.size() > rows_before_build ? "con errores" : "correcta"));
  };
  return step;
}

}  // namespace

bool RetirarProyectoServidor(const CompileRun& run, const std::string& server_path) {
  auto it = base::FindSameText(run.state.gSlServProy, server_path);
  if (it == run.state.gSlServProy.end()) return false;
  // The loops in this file walk copies of the lists, so this erase does not disturb them.
  run.state.gSlServProy.erase(it);
  return true;
}

void AnalizarProyectosCliente(const CompileRun& run) {
  if (run.state.FCancelProc) return;
  ProjectWalk walk(run, {"análisis", static_cast<int>(run.state.gSlClieProy.size()),
                         "Analizando los Proyectos Cliente encontrados...", true, false});
  // A copy is walked, so the loop does not depend on later changes to gSlClieProy.
  const std::vector<std::string> clients = run.state.gSlClieProy;
  for (const std::string& client_path : clients) {
    const std::string name = ProjectName(client_path);
    // FIgnoreProjs is matched against the trimmed, upper-cased name; an ignored or filtered-out
    // client gets no row, no record and no walk step.
    if (base::ContainsText(run.options.FIgnoreProjs, base::UpperCase(base::Trim(name))) ||
        !run.options.ProyectoEnFiltro(name))
      continue;
    std::unique_ptr<TDprojParser> parser;
    const std::string code = "G" + (name.empty() ? std::string() : name.substr(1));
    // A false answer from Project ends the loop; the parser belongs to this iteration and is
    // shared with both callbacks by reference.
    if (!walk.Project(code, [&] { return AnalyzePair(run, walk, client_path, name, parser); },
                      [&] { Discard(run, parser); }))
      break;
  }
}

void AnalizarProyectosIndividuales(const CompileRun& run) {
  if (run.state.FCancelProc) return;
  ProjectWalk walk(run, {"individual", static_cast<int>(run.state.gSlServProy.size()),
                         "Analizando los Proyectos Individuales encontrados...", true, false});
  // Walks a copy of the servers left after the pair analysis removed the matched ones.
  const std::vector<std::string> servers = run.state.gSlServProy;
  for (const std::string& path : servers) {
    const std::string name = ProjectName(path);
    if (!run.options.ProyectoEnFiltro(name)) continue;
    std::unique_ptr<TDprojParser> parser;
    if (!walk.Project(name, [&] { return AnalyzeIndividual(run, walk, path, name, parser); },
                      [&] { Discard(run, parser); }))
      break;
  }
  // Finish runs however the loop ended, by completion or by break.
  walk.Finish();
}

}  // namespace tornel
