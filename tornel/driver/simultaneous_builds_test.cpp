// Simultaneous builds against one build at a time, over the same tree: the
// same project files, error table, report, status lines and per-project log
// text; builds that share a unit folder never overlap; a cancelled run
// builds whole pairs only, a prefix of the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "base/strings.h"
#include "platform/files.h"
#include "platform/find_files.h"
#include "platform/paths.h"
#include "testsupport/dproj_fixture.h"
#include "testsupport/fake_tools.h"
#include "testsupport/scripted_dialogs.h"
#include "testsupport/temp_dir.h"
#include "tornel/driver/tornel_core.h"

namespace tornel {
namespace {

using testsupport::DprojSpec;
using testsupport::DprojText;
using testsupport::ReadAll;
using testsupport::TempDir;

struct Interval {
  long long start = 0;
  long long end = 0;
};

// What a run leaves, with the tree's own folder written as "<src>".
struct RunResult {
  std::vector<std::string> status;
  std::vector<std::string> errors;
  std::string report;                             // Tornel.txt
  std::map<std::string, std::string> log;          // per project file: its log text
  std::map<std::string, std::string> files;        // project files' bytes, by path below src
  std::map<std::string, Interval> ran;             // per project name: when its build ran
};

class SimultaneousBuilds : public ::testing::Test {
 protected:
  SimultaneousBuilds() {
    bin_ = root_.MakeDir("bin");
    testsupport::WriteSlowBuildScript(bin_);
  }

  // A project whose build takes delay_ms and prints lines of its own.
  void Project(const std::string& rel, const DprojSpec& shape, int delay_ms, const std::string& extra = "") {
    const std::string path = root_.Write("tree/" + rel, DprojText(shape));
    const std::string name = platform::FileBaseName(path);
    root_.Write("tree/" + rel + ".demora", std::to_string(delay_ms));
    std::string out;
    for (int i = 1; i <= 4; ++i) out += "Compilando " + name + " paso " + std::to_string(i) + "\r\n";
    root_.Write("tree/" + rel + ".salida", out + extra);
  }

  static DprojSpec Shape(const std::string& version, const std::string& dcu) {
    DprojSpec shape;
    shape.file_version = version;
    shape.dcu_output = dcu;
    return shape;
  }

  RunResult Run(int simultaneous, const std::string& copy,
                const std::function<void(TornelCore&, const std::string&)>& on_status = {}) {
    const std::string src = root_.Path(copy);
    EXPECT_TRUE(platform::CopyDirectoryTree(root_.Path("tree"), src).ok());
    RunResult result;
    testsupport::ScriptedDialogs dialogs;
    app::RunHooks hooks;
    hooks.dialogs = &dialogs;
    TornelCore* core_ptr = nullptr;
    hooks.status = [&](const std::string& line) {
      result.status.push_back(base::ReplaceAll(line, src, "<src>", false));
      if (on_status) on_status(*core_ptr, line);
    };
    TornelCore core(platform::JoinPath(bin_, "Tornel"), hooks);
    core_ptr = &core;
    core.options.simultaneous_builds = simultaneous;
    core.CompilarParametros(src, 19, "S");

    const MemTable& t = core.run.errores.CdsErrores;
    for (int r = 0; r < t.RecordCount(); ++r)
      result.errors.push_back(
          base::ReplaceAll(std::get<std::string>(t.Value(r, t.FieldIndex("TXT_ERRO"))), src, "<src>", false));
    if (platform::FileExists(core.ReportFile()))
      result.report = base::ReplaceAll(ReadAll(core.ReportFile()), src, "<src>", false);
    // The log file, cut at its section lines.
    std::istringstream log(ReadAll(core.LogFile()));
    std::string title;
    for (std::string line; std::getline(log, line);) {
      if (line.starts_with("==== ")) {
        title = base::ReplaceAll(line.substr(5), src, "<src>", false);
        EXPECT_EQ(result.log.count(title), 0u) << title << " built twice";
        result.log[title];
        continue;
      }
      result.log[title] += line + "\n";
    }
    for (const std::string& f : platform::FindFiles(src, "*.dproj", true)) {
      const std::string rel = f.substr(src.size());
      result.files[rel] = ReadAll(f);
      const std::string record = platform::FileExists(f + ".corrida") ? ReadAll(f + ".corrida") : "";
      if (record.empty()) continue;
      std::istringstream in(record.substr(record.find('\n') + 1));
      Interval when;
      in >> when.start >> when.end;
      result.ran[platform::FileBaseName(f)] = when;
    }
    return result;
  }

  TempDir root_;
  std::string bin_;
};

bool Overlap(const Interval& a, const Interval& b) { return a.start < b.end && b.start < a.end; }

// The largest number of builds that ran at one moment.
int MostAtOnce(const std::map<std::string, Interval>& ran) {
  int most = 0;
  for (const auto& [name, at] : ran) {
    int now = 0;
    for (const auto& [other, span] : ran)
      if (span.start <= at.start && at.start < span.end) ++now;
    most = std::max(most, now);
  }
  return most;
}

TEST_F(SimultaneousBuilds, GiveWhatOneAtATimeGives) {
  const std::string own = ".\\$(Platform)\\$(Config)";
  const std::string shared = root_.MakeDir("dcu/compartida");
  // Two pairs whose clients share a unit folder; one failing client; a pair
  // refused for its versions; more pairs; two projects without a client,
  // one of them failing.
  Project("GN/CGNAAA/CGNAAA.dproj", Shape("19.0.1.1", shared), 300);
  Project("GN/MGNAAA/MGNAAA.dproj", Shape("19.0.1.1", own), 100);
  Project("GN/CGNBBB/CGNBBB.dproj", Shape("19.0.1.1", shared), 300);
  Project("GN/MGNBBB/MGNBBB.dproj", Shape("19.0.1.1", own), 100);
  Project("GN/CGNCCC/CGNCCC.dproj", Shape("19.0.1.1", own), 200,
          "UGNCCC.pas(7): error E2003: Undeclared identifier: 'X'\r\nUGNCCC.pas(8): error E2003: otra\r\n");
  Project("GN/MGNCCC/MGNCCC.dproj", Shape("19.0.1.1", own), 200);
  Project("GN/CGNDDD/CGNDDD.dproj", Shape("19.0.3.7", own), 100);
  Project("GN/MGNDDD/MGNDDD.dproj", Shape("19.0.4.7", own), 100);
  for (const char* code : {"EEE", "FFF", "GGG"}) {
    Project(std::string("GN/CGN") + code + "/CGN" + code + ".dproj", Shape("19.0.1.1", own), 200);
    Project(std::string("GN/MGN") + code + "/MGN" + code + ".dproj", Shape("19.0.1.1", own), 200);
  }
  Project("RH/MRHHHH/MRHHHH.dproj", Shape("19.0.2.1", own), 200);
  Project("RH/MRHIII/MRHIII.dproj", Shape("19.0.2.1", own), 200, "URHIII.pas(1): error F2613: falta\r\n");

  const RunResult one = Run(1, "uno");
  const RunResult three = Run(3, "tres");

  EXPECT_EQ(three.status, one.status);
  EXPECT_EQ(three.errors, one.errors);
  EXPECT_EQ(three.report, one.report);
  EXPECT_EQ(three.log, one.log);
  EXPECT_EQ(three.files, one.files);
  // The comparison means something: builds ran, failed, and were refused.
  EXPECT_EQ(one.ran.size(), 14u);
  EXPECT_EQ(one.ran.count("CGNDDD"), 0u);
  EXPECT_NE(one.report.find("CGNCCC  No realizó compilación: UGNCCC.pas(7)"), std::string::npos) << one.report;
  EXPECT_NE(one.report.find("MRHIII  No realizó compilación: URHIII.pas(1)"), std::string::npos) << one.report;
  EXPECT_EQ(one.log.at("<src>" + platform::NativePath("/GN/CGNBBB/CGNBBB.dproj")),
            "Compilando CGNBBB paso 1\r\nCompilando CGNBBB paso 2\r\nCompilando CGNBBB paso 3\r\n"
            "Compilando CGNBBB paso 4\r\n");

  // One at a time is one at a time; three at a time overlap, except where a
  // unit folder is shared, and a pair's server follows its client.
  EXPECT_EQ(MostAtOnce(one.ran), 1);
  EXPECT_GE(MostAtOnce(three.ran), 2);
  EXPECT_LE(MostAtOnce(three.ran), 3);
  EXPECT_FALSE(Overlap(three.ran.at("CGNAAA"), three.ran.at("CGNBBB")));
  for (const char* code : {"AAA", "BBB", "CCC", "EEE", "FFF", "GGG"})
    EXPECT_LE(three.ran.at(std::string("CGN") + code).end, three.ran.at(std::string("MGN") + code).start) << code;
}

// Cancel lets the builds under way end and starts no other: a pair whose
// client was building keeps its server unbuilt and is reported cancelled.
TEST_F(SimultaneousBuilds, ACancelledRunStartsNoFurtherBuild) {
  const std::string own = ".\\$(Platform)\\$(Config)";
  const std::vector<std::string> codes = {"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG", "HHH"};
  // Milliseconds of each pair's client and server build. AAA and BBB's
  // clients run together; AAA's quick server makes room for CCC's client,
  // which still builds when BBB's slow server ends.
  const std::map<std::string, std::pair<int, int>> pauses = {
      {"AAA", {150, 30}}, {"BBB", {150, 300}}, {"CCC", {700, 10}}};
  for (const std::string& code : codes) {
    const auto [client, server] = pauses.count(code) ? pauses.at(code) : std::pair{150, 150};
    Project("GN/CGN" + code + "/CGN" + code + ".dproj", Shape("19.0.1.1", own), client);
    Project("GN/MGN" + code + "/MGN" + code + ".dproj", Shape("19.0.1.1", own), server);
  }
  Project("RH/MRHZZZ/MRHZZZ.dproj", Shape("19.0.2.1", own), 10);
  // Cancel as the second pair's builds are reported.
  const RunResult run = Run(2, "cancelada", [](TornelCore& core, const std::string& line) {
    if (line.starts_with("compilación: GGNBBB")) core.SetCancelProc(true);
  });

  size_t ran = 0;  // pairs whose client ran: the walk's start
  while (ran < codes.size() && run.ran.count("CGN" + codes[ran])) ++ran;
  EXPECT_GE(ran, 2u);
  EXPECT_LT(ran, codes.size()) << "the cancel stopped nothing";
  for (size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(run.ran.count("CGN" + codes[i]), i < ran ? 1u : 0u) << codes[i];
    if (i < 2) {
      EXPECT_EQ(run.ran.count("MGN" + codes[i]), 1u) << codes[i];  // built whole before the cancel
    } else if (i >= ran) {
      EXPECT_EQ(run.ran.count("MGN" + codes[i]), 0u) << codes[i];
    }
  }
  EXPECT_EQ(run.ran.count("MRHZZZ"), 0u);  // the stage after a cancel does not start
  // One status line per pair taken up, in walk order: built whole, or
  // cancelled with its server (and maybe its client) not built.
  std::vector<std::string> pair_lines;
  for (const std::string& line : run.status)
    if (line.starts_with("compilación: ")) pair_lines.push_back(line);
  ASSERT_GE(pair_lines.size(), ran);
  EXPECT_EQ(pair_lines.back(), "compilación: GGNCCC: cancelado");
  for (size_t i = 0; i < pair_lines.size(); ++i) {
    const bool whole = run.ran.count("MGN" + codes[i]) == 1;
    EXPECT_EQ(pair_lines[i], "compilación: GGN" + codes[i] + (whole ? ": correcto" : ": cancelado"));
  }
  EXPECT_EQ(run.log.size(), run.ran.size());
}

}  // namespace
}  // namespace tornel
