/*
 * Turns a run's RunInfo and its per-program ProgramReports into three result texts: JSON with the
 * run and each program, a SARIF 2.1.0 log of the findings, and JUnit XML with one case per
 * program. All three judge the run's own failure through RunError, which prefers the start-up
 * error over the run's no_program text. Finding files are placed by PlaceOf: relative with "/"
 * inside the program folder, else by full path; SARIF turns them into percent-encoded URIs against
 * a base per program. WriteResultFiles builds all three texts before it writes any, then writes
 * each and reports a failed write without stopping the rest.
 */
#include "paquel/packaging/run_results.h"

#include <exception>
#include <map>
#include <set>
#include <tuple>

#include "app/command_line.h"
#include "app/json_writer.h"
#include "app/junit.h"
#include "base/dates.h"
#include "base/strings.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace paquel {
namespace {

using Kind = ProgramReport::Kind;

// kWarning breaks out to the shared return below, so any value other than kError or kInfo reads
// "warning".
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kError: return "error";
    case Kind::kInfo: return "info";
    case Kind::kWarning: break;
  }
  return "warning";
}

// Only kWarning counts: a report whose lines are all errors or info returns false here.
bool HasWarnings(const ProgramReport& p) {
  for (const ProgramReport::Message& m : p.messages)
    if (m.kind == Kind::kWarning) return true;
  return false;
}

// failed wins over warnings, so a failed program with warnings is "failed", never
// "packaged_with_warnings".
const char* Outcome(const ProgramReport& p) {
  if (p.failed) return "failed";
  return HasWarnings(p) ? "packaged_with_warnings" : "packaged";
}

// Why the run failed as a whole: it could not start, or it found no program
// to package. Empty when it ran its programs.
const std::string& RunError(const RunInfo& info, const PaquelCore::RunResult& run) {
  // The start-up error takes precedence over no_program; both empty means the programs ran.
  return info.error.empty() ? run.no_program : info.error;
}

// Checked from the worst down: a run error gives "failed" before any program is looked at, then
// one failed program gives "with_errors", then any warning in any report gives "with_warnings".
std::string RunResultName(const RunInfo& info, const PaquelCore::RunResult& run) {
  if (!RunError(info, run).empty()) return "failed";
  if (run.failed() > 0) return "with_errors";
  for (const ProgramReport& p : run.reports)
    if (HasWarnings(p)) return "with_warnings";
  return "succeeded";
}

// A line of the report without the program's prefix that mass mode puts
// in front of it.
std::string WithoutPrefix(const ProgramReport& p, const std::string& line) {
  // With server "MGNAAAAA" the line "MGNAAAAA : No Existe la Sdml " becomes "No Existe la Sdml ";
  // the empty check keeps a report without names from stripping a bare " : ".
  const std::string prefix = p.server + " : ";
  return !p.server.empty() && line.starts_with(prefix) ? line.substr(prefix.size()) : line;
}

// Whether path lies below folder, and where its part inside begins.
std::optional<size_t> InsideFrom(const std::string& folder, const std::string& path) {
  // The trailing delimiter keeps "/f/GNAAAAAB/U.pas" out of "/f/GNAAAAA": its head "/f/GNAAAAAB"
  // is not "/f/GNAAAAA/". A path no longer than the base, the folder itself included, is never
  // inside.
  const std::string base = platform::IncludeTrailingPathDelimiter(folder);
  if (path.size() <= base.size()) return std::nullopt;
  const std::string_view head(path.data(), base.size());
  // Windows names folders without regard to case.
  const bool same = platform::kPathDelim == '\\' ? base::SameText(head, base) : head == base;
  // For "/f/GNAAAAA" and "/f/GNAAAAA/C/U.pas" this returns 11, where "C/U.pas" begins.
  return same ? std::optional<size_t>(base.size()) : std::nullopt;
}

std::string Slashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// A path as a URI's path: every byte but letters, digits, "-._~", "/"
// and a drive's ":" percent-encoded, in UTF-8.
std::string UriPath(const std::string& path) {
  // Backslashes become "/" first, so Windows separators survive unescaped; each other byte is
  // split into its high and low four bits, e.g. a space 0x20 gives "%20" and "ñ" (UTF-8 C3 B1)
  // gives "%C3%B1".
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : base::ToValidUtf8(Slashes(path))) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
        std::string_view("-._~/:").find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// A full path as a file URI: "file:///srv/x/" or "file:///C:/x/".
std::string FileUri(const std::string& full) {
  const std::string path = UriPath(full);
  return "file://" + (path.starts_with("/") ? path : "/" + path);
}

// Without a finding all three fields are null; an empty file or a line of zero or less is written
// as null too.
void FindingFields(app::JsonWriter& w, const ProgramReport& p, const std::optional<paquel::Finding>& f) {
  w.Key("rule").StringOrNull(f ? InfoOf(f->rule).id : "");
  w.Key("file").StringOrNull(f && !f->file.empty() ? FindingPath(p.folder, f->file) : "");
  w.Key("line").NumberOrNull(f && f->line > 0 ? std::optional<int64_t>(f->line) : std::nullopt);
}

}  // namespace

namespace {

// A finding's file as FindingPath gives it, and whether it lies inside the
// program folder.
struct FilePlace {
  std::string path;
  bool inside = false;
};

FilePlace PlaceOf(const std::string& folder, const std::string& file) {
  // Both sides are expanded so "." and ".." are resolved before comparing:
  // "/f/GNAAAAA/C/../Comun/./U.pas" becomes "Comun/U.pas", while "../../Comun/U.pas" leaves the
  // folder and keeps its full path.
  const std::string full = platform::ExpandFileName(file);
  const std::optional<size_t> inside = InsideFrom(platform::ExpandFileName(folder), full);
  return inside ? FilePlace{Slashes(full.substr(*inside)), true} : FilePlace{full, false};
}

}  // namespace

std::string FindingPath(const std::string& folder, const std::string& file) { return PlaceOf(folder, file).path; }

RunInfo RunInfoFor(const PaquelOptions& options, std::time_t start) {
  // Only what the options know is filled; end, exit_status, error and report_file stay at their
  // defaults for the caller to set.
  RunInfo info;
  info.window = !options.unattended;
  info.program_path = options.saved.RUTAPROG;
  info.destination = options.saved.RUTADEST;
  info.mass_mode = options.saved.EMPMASIVO;
  info.start = start;
  return info;
}

std::string PaquelJson(const RunInfo& info, const PaquelCore::RunResult& run) {
  app::JsonWriter w;
  w.BeginObject();
  w.Key("tool").String("Paquel");
  w.Key("version").String(app::BuildVersion());
  // The "run" object is closed before "programs" opens, so both sit at the top level.
  w.Key("run").BeginObject();
  w.Key("mode").String(info.window ? "window" : "unattended");
  w.Key("program_path").String(info.program_path);
  w.Key("destination").String(info.destination);
  w.Key("mass_mode").Bool(info.mass_mode);
  w.Key("start").String(base::IsoLocalTime(info.start));
  w.Key("end").String(base::IsoLocalTime(info.end));
  w.Key("exit_status").NumberOrNull(info.exit_status);
  w.Key("result").String(RunResultName(info, run));
  w.Key("error").StringOrNull(RunError(info, run));
  w.Key("report_file").StringOrNull(info.report_file);
  w.Key("passed_over").BeginArray();
  for (const std::string& folder : run.passed_over) w.String(folder);
  w.EndArray();
  w.EndObject();
  w.Key("programs").BeginArray();
  for (const ProgramReport& p : run.reports) {
    w.BeginObject();
    w.Key("folder").String(p.folder);
    w.Key("code").StringOrNull(p.code);
    w.Key("server").StringOrNull(p.server);
    w.Key("client").StringOrNull(p.client);
    w.Key("server_version").StringOrNull(p.server_version);
    w.Key("client_version").StringOrNull(p.client_version);
    w.Key("archive");
    // Null when no archive was made, or when it could not be read back after writing.
    if (p.archive) {
      w.BeginObject();
      w.Key("path").String(p.archive->path);
      w.Key("entries").Number(static_cast<int64_t>(p.archive->entries));
      w.Key("size").Number(static_cast<int64_t>(p.archive->size));
      w.Key("sha256").String(p.archive->sha256);
      w.EndObject();
    } else {
      w.Null();
    }
    w.Key("outcome").String(Outcome(p));
    w.Key("seconds").Decimal(p.seconds);
    w.Key("messages").BeginArray();
    for (const ProgramReport::Message& m : p.messages) {
      w.BeginObject();
      w.Key("text").String(m.text);
      w.Key("kind").String(KindName(m.kind));
      FindingFields(w, p, m.finding);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return w.Text();
}

namespace {

// Each program folder is a base the findings inside it are relative to,
// named after its code (made unique should two folders share one).
std::vector<std::string> SarifBases(const PaquelCore::RunResult& run) {
  // Example: two reports coded "GNAAAAA" give "PROGRAMA_GNAAAAA" and "PROGRAMA_GNAAAAA_2"; a third
  // tries "_2", is taken, and appends again to "PROGRAMA_GNAAAAA_2_3". A report without a code
  // uses its 1-based position.
  std::vector<std::string> bases(run.reports.size());
  std::set<std::string> taken;
  for (size_t i = 0; i < run.reports.size(); ++i) {
    const ProgramReport& p = run.reports[i];
    std::string base = "PROGRAMA_" + (p.code.empty() ? std::to_string(i + 1) : UriPath(p.code));
    for (int n = 2; !taken.insert(base).second; ++n) base += "_" + std::to_string(n);
    bases[i] = base;
  }
  return bases;
}

void WriteSarifTool(app::JsonWriter& w) {
  w.Key("tool").BeginObject().Key("driver").BeginObject();
  w.Key("name").String("Paquel");
  w.Key("version").String(app::BuildVersion());
  w.Key("semanticVersion").String(app::BuildVersion());
  w.Key("rules").BeginArray();
  // One entry per rule; ruleIndex in the results is the Rule value itself, so it points at the
  // right entry only while AllRules lists rules in Rule order.
  for (const RuleInfo& r : AllRules()) {
    w.BeginObject();
    w.Key("id").String(r.id);
    w.Key("name").String(r.name);
    w.Key("shortDescription").BeginObject().Key("text").String(r.text).EndObject();
    w.Key("fullDescription").BeginObject().Key("text").String(r.text).EndObject();
    w.Key("defaultConfiguration").BeginObject().Key("level").String(r.stops ? "error" : "warning").EndObject();
    w.EndObject();
  }
  w.EndArray();
  w.EndObject().EndObject();  // driver, tool
}

void WriteSarifInvocation(app::JsonWriter& w, const RunInfo& info, const PaquelCore::RunResult& run) {
  w.Key("invocations").BeginArray().BeginObject();
  const std::string& error = RunError(info, run);
  w.Key("executionSuccessful").Bool(error.empty());
  w.Key("startTimeUtc").String(base::IsoUtcTime(info.start));
  w.Key("endTimeUtc").String(base::IsoUtcTime(info.end));
  // exitCode is left out rather than null when the run has none.
  if (info.exit_status) w.Key("exitCode").Number(*info.exit_status);
  if (!error.empty()) {
    w.Key("toolExecutionNotifications").BeginArray().BeginObject();
    w.Key("level").String("error");
    w.Key("message").BeginObject().Key("text").String(error).EndObject();
    w.EndObject().EndArray();
  }
  w.EndObject().EndArray();
}

// Where a finding is: inside its program's folder relative to the folder's
// base, elsewhere by its whole path.
void WriteSarifLocation(app::JsonWriter& w, const ProgramReport& p, const Finding& f, const std::string& base) {
  const FilePlace place = PlaceOf(p.folder, f.file);
  w.Key("locations").BeginArray().BeginObject();
  w.Key("physicalLocation").BeginObject();
  w.Key("artifactLocation").BeginObject();
  // Inside the folder the URI is relative and resolved against the program's base in
  // originalUriBaseIds; elsewhere it is an absolute file URI.
  if (place.inside) {
    w.Key("uri").String(UriPath(place.path));
    w.Key("uriBaseId").String(base);
  } else {
    w.Key("uri").String(FileUri(place.path));
  }
  w.EndObject();
  // A line of zero means the finding has no line, and the region is left out.
  if (f.line > 0) w.Key("region").BeginObject().Key("startLine").Number(f.line).EndObject();
  w.EndObject();  // physicalLocation
  w.EndObject().EndArray();
}

void WriteSarifResults(app::JsonWriter& w, const ProgramReport& p, const std::string& base) {
  // The client's main form is scanned twice, and its findings come twice
  // in the report; a code-review tool needs each once.
  std::set<std::tuple<Rule, std::string, int, std::string>> seen;
  // Lines without a finding stay out of SARIF. The key uses the text without the prefix, so the
  // same finding reported twice under mass mode still matches. Info lines come out as "warning",
  // since only kError maps to "error".
  for (const ProgramReport::Message& m : p.messages) {
    if (!m.finding) continue;
    const Finding& f = *m.finding;
    const std::string text = WithoutPrefix(p, m.text);
    if (!seen.emplace(f.rule, f.file, f.line, text).second) continue;
    const RuleInfo& rule = InfoOf(f.rule);
    w.BeginObject();
    w.Key("ruleId").String(rule.id);
    w.Key("ruleIndex").Number(static_cast<int64_t>(f.rule));
    w.Key("level").String(m.kind == Kind::kError ? "error" : "warning");
    w.Key("message").BeginObject().Key("text").String(text).EndObject();
    if (!f.file.empty()) WriteSarifLocation(w, p, f, base);
    w.EndObject();
  }
}

}  // namespace

std::string PaquelSarif(const RunInfo& info, const PaquelCore::RunResult& run) {
  const std::vector<std::string> bases = SarifBases(run);
  app::JsonWriter w;
  w.BeginObject();
  w.Key("$schema").String("https://json.schemastore.org/sarif-2.1.0.json");
  w.Key("version").String("2.1.0");
  w.Key("runs").BeginArray().BeginObject();
  WriteSarifTool(w);
  WriteSarifInvocation(w, info, run);
  w.Key("originalUriBaseIds").BeginObject();
  for (size_t i = 0; i < run.reports.size(); ++i) {
    w.Key(bases[i]).BeginObject();
    // The base ends with a delimiter so that relative URIs resolve inside the folder, not beside
    // it.
    w.Key("uri").String(FileUri(platform::IncludeTrailingPathDelimiter(platform::ExpandFileName(run.reports[i].folder))));
    w.EndObject();
  }
  w.EndObject();
  w.Key("results").BeginArray();
  for (size_t i = 0; i < run.reports.size(); ++i) WriteSarifResults(w, run.reports[i], bases[i]);
  w.EndArray();
  w.EndObject().EndArray();  // the run, runs
  w.EndObject();
  return w.Text();
}

std::string PaquelJUnit(const RunInfo& info, const PaquelCore::RunResult& run) {
  std::vector<app::JUnitCase> cases;
  double total = 0;
  for (const ProgramReport& p : run.reports) {
    app::JUnitCase c;
    // The first two letters of the code group the cases, e.g. "GNAAAAA" gives "Paquel.GN"; a
    // shorter code falls back to "Paquel".
    c.classname = p.code.size() >= 2 ? "Paquel." + p.code.substr(0, 2) : std::string("Paquel");
    c.name = p.server.empty() ? p.folder : p.server;
    c.seconds = p.seconds;
    total += p.seconds;
    std::string lines;
    for (const ProgramReport::Message& m : p.messages) {
      lines += m.text + "\n";
      // The first error line, without its prefix, is the failure; a program marked failed without
      // any kError line gets no failure here.
      if (m.kind == Kind::kError && !c.failure) c.failure = WithoutPrefix(p, m.text);
    }
    // failure_text takes every line, not only the error, so the job shows the whole report.
    if (c.failure) c.failure_text = lines;
    c.output = lines;
    cases.push_back(std::move(c));
  }
  if (const std::string& error = RunError(info, run); !error.empty()) {
    // A run that could not start, or found nothing to package, is a failed
    // step of the job too.
    app::JUnitCase c;
    c.classname = "Paquel";
    // With no program path the case is named "Paquel".
    c.name = info.program_path.empty() ? std::string("Paquel") : info.program_path;
    c.failure = error;
    c.failure_text = error;
    cases.push_back(std::move(c));
  }
  return app::JUnitXml("Paquel", total, cases);
}

void WriteResultFiles(const std::string& exe_path, const RunInfo& info, const PaquelCore::RunResult& run,
                      const std::function<void(const std::string&)>& failed) {
  // All three texts are built before any file is written; each path is the executable's with its
  // extension replaced.
  const std::pair<std::string, std::string> files[] = {
      {platform::ChangeFileExt(exe_path, ".json"), PaquelJson(info, run)},
      {platform::ChangeFileExt(exe_path, ".sarif"), PaquelSarif(info, run)},
      {platform::ChangeFileExt(exe_path, ".junit.xml"), PaquelJUnit(info, run)},
  };
  for (const auto& [path, text] : files) {
    try {
      platform::WriteFileAtomic(path, text);
    } catch (const std::exception& e) {
      // failed may be empty, and the loop goes on either way.
      if (failed) failed(e.what());
    }
  }
}

}  // namespace paquel
