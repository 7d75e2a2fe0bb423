// The packaging run: the folder list, each program's checks and assembly,
// and what an error does in each mode.
//
// A mass run makes the checks of the programs to come on worker threads
// while this thread packages the current one; each program's assembly,
// archive and deletion stay in their turn, here, as does everything shown
// or reported. What the checks of a program found ahead is given out only
// in its turn, and only when no packaging done meanwhile wrote where those
// checks looked (the destination may lie inside the program folders, the
// deletion after an archive may remove sources, the repository copy may
// add program files): otherwise the checks are made again. So the report,
// the status lines and the archives are those of a run that checks every
// program in its turn.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <thread>

#include "paquel/checks/check_rules.h"
#include "paquel/checks/project_checks.h"
#include "paquel/checks/source_checks.h"
#include "paquel/packaging/paquel_core.h"
#include "paquel/packaging/path_set.h"
#include "paquel/packaging/program_check.h"
#include "paquel/packaging/worker_pool.h"
#include "platform/files.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"
#include "platform/strings.h"

namespace paquel {

unsigned PaquelCore::CheckThreadsFromEnvironment() {
  if (const char* hilos = std::getenv("PAQUEL_HILOS")) {
    const std::optional<int32_t> n = platform::StrToIntStrict(hilos);
    if (n && *n >= 0 && *n <= 64) return static_cast<unsigned>(*n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

PaquelCore::RunResult PaquelCore::SpbGenerarClick() {
  last_run_ = RunResult();
  RunResult& result = last_run_;
  state = SourceCheckState();
  if (EdtRuta.empty()) throw EPaquel("No Ha Selecionado la Ruta del programa");
  if (EdtRutaDestino.empty()) throw EPaquel("No Ha Selecionado la Ruta de Destino");

  std::vector<std::string> carpetas;
  if (ChkEmpMasiva) {
    if (!platform::DirectoryExists(EdtRuta))
      throw platform::EFOpenError("No se encontró la ruta \"" + EdtRuta + "\"");
    // A folder that cannot be listed is no empty mass run.
    const platform::DirListing listado = platform::ReadDirectory(EdtRuta);
    if (!listado.status.ok())
      throw platform::EFOpenError("No se pudo leer la ruta \"" + EdtRuta + "\": " +
                                  listado.status.message());
    for (const platform::DirEntry& e : listado.entries)
      if (e.is_dir) carpetas.push_back(platform::IncludeTrailingPathDelimiter(EdtRuta) + e.name);
    // Unattended mass runs also try the folder itself, after its subfolders.
    if (gBoEjecParams) carpetas.push_back(EdtRuta);
  } else {
    carpetas.push_back(EdtRuta);
  }
  const int maximo = 3 * static_cast<int>(carpetas.size());
  if (hooks_.barra) hooks_.barra(maximo, 0);
  // The source rules, compiled once per run.
  const SourceValidator validador;
  CheckSettings ajustes;
  ajustes.destination = EdtRutaDestino;
  ajustes.mass_mode = ChkEmpMasiva;
  ajustes.include_service = ChkIncluirWCF;
  ajustes.connections = ChkConexiones;
  ajustes.packages = ChkPackage;
  ajustes.ini = &FIniFile;
  ajustes.validator = &validador;
  if (ChkEmpMasiva && check_threads > 0 && carpetas.size() > 1) {
    RunAhead(carpetas, ajustes, result);
  } else {
    for (const std::string& carpeta : carpetas)
      ProcessProgram(carpeta, CheckInTurn(carpeta, ajustes), result, nullptr);
  }
  // Only a mass run passes folders over; one that passed over all of them
  // (or had none) packaged nothing, which is no success.
  if (result.programs == 0) {
    result.no_program = "No se encontró ningún programa para empaquetar en " + EdtRuta;
    result.lines.push_back(result.no_program);
  }
  if (hooks_.barra) hooks_.barra(maximo, maximo);
  return result;
}

ProgramCheck PaquelCore::CheckInTurn(const std::string& carpeta, const CheckSettings& ajustes) {
  CheckHooks en_turno;
  en_turno.advance = [this](const std::string& text) { Advance(text); };
  en_turno.pump = hooks_.run.pump;
  return CheckProgram(carpeta, ajustes, en_turno);
}

namespace {

// Whether a packaging noted in escritos from index desde on wrote where the
// checks looked.
bool WrittenWhereRead(const std::deque<PathSet>& escritos, size_t desde, const PathSet& leido) {
  for (size_t i = desde; i < escritos.size(); ++i)
    if (escritos[i].Overlaps(leido)) return true;
  return false;
}

}  // namespace

void PaquelCore::RunAhead(const std::vector<std::string>& carpetas, const CheckSettings& ajustes,
                          RunResult& result) {
  struct Ahead {
    std::future<ProgramCheck> check;
    size_t packaged_before;  // programs packaged when its checks were posted
  };
  // A few programs ahead per thread keep the threads busy while an archive
  // is written, without holding the findings of many programs at once.
  const size_t adelanto = 2 * static_cast<size_t>(check_threads);
  std::deque<PathSet> escritos;  // where each packaging wrote, in order
  std::deque<Ahead> pendientes;
  WorkerPool hilos(check_threads);
  size_t siguiente = 0;
  auto post_up_to = [&](size_t last) {
    for (; siguiente < carpetas.size() && siguiente <= last; ++siguiente) {
      auto tarea = std::make_shared<std::packaged_task<ProgramCheck()>>(
          [&ajustes, carpeta = carpetas[siguiente]] {
            CheckHooks adelantado;
            adelantado.note_reads = true;
            return CheckProgram(carpeta, ajustes, adelantado);
          });
      pendientes.push_back({tarea->get_future(), escritos.size()});
      hilos.Post([tarea] { (*tarea)(); });
    }
  };
  for (size_t i = 0; i < carpetas.size(); ++i) {
    post_up_to(i + adelanto);
    Ahead ahead = std::move(pendientes.front());
    pendientes.pop_front();
    // The window stays live while the checks are made elsewhere.
    while (ahead.check.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
      hooks_.run.Pump();
    ProgramCheck checked = ahead.check.get();
    // The next program's checks start now, not after this packaging: the
    // threads would otherwise wait for it whenever they are ahead. (Posted
    // before it, they are compared with what it writes.)
    post_up_to(i + 1 + adelanto);
    if (WrittenWhereRead(escritos, ahead.packaged_before, checked.read))
      checked = CheckInTurn(carpetas[i], ajustes);
    ProcessProgram(carpetas[i], std::move(checked), result, &escritos.emplace_back());
  }
}

namespace {

// The program's lines with their kinds: the line of the error that ended
// it (at error_line; none: -1), the closing line of a mass run's program
// that went through, and warnings.
std::vector<ProgramReport::Message> KindsOfLines(const TPqStringList& mensajes, int error_line,
                                                 int success_line) {
  std::vector<ProgramReport::Message> out;
  for (size_t i = 0; i < mensajes.Lines().size(); ++i) {
    ProgramReport::Message m;
    m.text = mensajes.Lines()[i];
    m.finding = mensajes.FindingAt(i);
    const int at = static_cast<int>(i);
    m.kind = at == error_line     ? ProgramReport::Kind::kError
             : at == success_line ? ProgramReport::Kind::kInfo
                                  : ProgramReport::Kind::kWarning;
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace

void PaquelCore::ProcessProgram(const std::string& carpeta, ProgramCheck checked,
                                RunResult& result, PathSet* escritos) {
  TPqStringList& mensajes = checked.mensajes;
  Program& p = checked.p;
  state = checked.state;
  const auto started = std::chrono::steady_clock::now();
  ProgramReport report;
  int error_line = -1, success_line = -1;
  std::optional<Finding> error_finding;
  std::string error_text;
  // Appends the program's lines to the run's, and its record to the
  // run's, whatever happened.
  auto recoger = [&] {
    result.lines.insert(result.lines.end(), mensajes.Lines().begin(), mensajes.Lines().end());
    report.folder = carpeta;
    report.code = p.code;
    report.server = p.server;
    if (!state.gBoSoloServ) report.client = p.client;
    report.client_version = p.client_version;
    if (!p.server_program.empty())
      report.server_version = GetFileVersion(platform::ResolveCase(p.server_program));
    report.messages = KindsOfLines(mensajes, error_line, success_line);
    report.seconds =
        checked.seconds + std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Interactive single mode shows the error alone, outside the lines.
    if (!error_text.empty() && error_line < 0)
      report.messages.push_back({error_text, ProgramReport::Kind::kError, error_finding});
    result.reports.push_back(std::move(report));
  };
  ++result.programs;
  try {
    // Steps reached by checks made ahead show now, in their turn.
    for (const std::string& step : checked.steps) Advance(step);
    if (checked.error) std::rethrow_exception(checked.error);
    if (!checked.is_program) {
      --result.programs;
      result.passed_over.push_back(carpeta);
      hooks_.run.Status(carpeta + ": omitida, no es la carpeta de un programa");
      return;
    }
    gStNomPrograma = p.code;
    OrganizeRelease(p, mensajes, escritos, report.archive);
    const int advertencias = mensajes.Count();
    if (ChkEmpMasiva && mensajes.Empty())
      success_line = mensajes.Add("Se organizaron los archivos con exito");
    hooks_.run.Status(p.server + ": correcto" +
           (advertencias ? ", " + std::to_string(advertencias) + " advertencias" : std::string()));
  } catch (const std::exception& e) {
    ++result.failed;
    report.failed = true;
    gStNomPrograma = p.code;
    error_text = e.what();
    if (const Finding* f = FindingOf(e)) error_finding = *f;
    hooks_.run.Status((p.server.empty() ? carpeta : p.server) + ": error: " + e.what());
    if (!ChkEmpMasiva && !gBoEjecParams) {
      // Interactive single mode: the error leaves the run and is shown alone.
      recoger();
      throw;
    }
    // Mass mode keeps the error in the program's lines; unattended single
    // mode does too, so that the report shows why the program failed.
    error_line = error_finding ? mensajes.Add(e.what(), *error_finding) : mensajes.Add(e.what());
  }
  recoger();
}

}  // namespace paquel
