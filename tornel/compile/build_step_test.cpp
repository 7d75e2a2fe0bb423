// One project's build through the runner, without processes: the command it
// runs, the log it leaves, the row it adds and the last pump that shows it.
#include "tornel/compile/build_step.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "testsupport/temp_dir.h"
#include "tornel/compile/fake_build_runner.h"

namespace tornel {
namespace {

using testsupport::ReadAll;
using testsupport::TempDir;

// outcome is keyed on the file name "CGN A.dproj"; rows are the TXT_ERRO texts expected
// afterwards.
struct StepCase {
  std::string title;
  FakeBuildRunner::Outcome outcome;
  std::vector<std::string> rows;  // the error table afterwards
};

// Reads the TXT_ERRO field of each CdsErrores record, in record order.
std::vector<std::string> Rows(const ErrorTable& errors) {
  std::vector<std::string> rows;
  const MemTable& t = errors.CdsErrores;
  for (int r = 0; r < t.RecordCount(); ++r) rows.push_back(std::get<std::string>(t.Value(r, t.FieldIndex("TXT_ERRO"))));
  return rows;
}

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.title; }

class BuildStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(BuildStep, RunsTheScriptAndJudgesIt) {
  const StepCase& c = GetParam();
  TempDir t;
  FakeBuildRunner runner;
  runner.outcomes["CGN A.dproj"] = c.outcome;
  CompileLog log;
  // Earlier text that must be gone once the build starts, since Text() is expected to hold only
  // this build's output.
  log.Append("the previous build");
  ErrorTable errors;
  std::string at_last_pump;
  // The pump records the log text on every call, so at_last_pump holds what the final pump saw.
  BuildTools tools{"/bin/tornel/", &log, &errors, [&] { at_last_pump = log.Text(); }, {}, &runner};
  // The file name has a space and differs from the program name, so the args and the row each show
  // which one they use.
  const CommandRun run = CompilarProyecto(tools, t.Path("proj/CGN A.dproj"), "CGNA", t.Path("CGNA.log"));

  ASSERT_EQ(runner.Commands().size(), 1u);
  EXPECT_EQ(runner.Commands()[0].script, "/bin/tornel/rsvars.bat");
  EXPECT_EQ(runner.Commands()[0].args, (std::vector<std::string>{"Release", "CGN A.dproj"}));
  // The working directory is the project's folder with a trailing delimiter.
  EXPECT_EQ(runner.Commands()[0].working_dir, platform::IncludeTrailingPathDelimiter(t.Path("proj")));
  // A build that could not start leaves nothing in the log or in the project log.
  const std::string output = c.outcome.cannot_start.empty() ? c.outcome.output : "";
  EXPECT_EQ(log.Text(), output);
  EXPECT_EQ(at_last_pump, output);
  EXPECT_EQ(ReadAll(t.Path("CGNA.log")), output);
  // The exit code is -1 when the script never started.
  EXPECT_EQ(run.exit_code, c.outcome.cannot_start.empty() ? c.outcome.exit_code : -1);
  EXPECT_EQ(Rows(errors), c.rows);
}

// An error line wins even with exit 0, and only the first one is reported. Output of blanks alone
// counts as no output. Each row carries the program name, not the file name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildStep,
    ::testing::Values(
        StepCase{"Built", {"Compilando CGN A\r\n", 0, {}}, {}},
        StepCase{"AnErrorLineWhateverTheExitCode",
                 {"Compilando\r\nU.pas(3): error E2029: falta\r\nU.pas(4): error E2029: otra\r\n", 0, {}},
                 {"<b>CGNA</b>  No realizó compilación: U.pas(3): error E2029: falta"}},
        StepCase{"PrintedButEndedBadly",
                 {"Compilando\r\n", 3, {}},
                 {"<b>CGNA</b>  No realizó compilación: el script de compilación terminó con el código 3"}},
        StepCase{"Silent",
                 {" \r\n", 0, {}},
                 {"<b>CGNA</b>  No realizó compilación: el script de compilación no mostró ninguna salida; "
                  "debe compilar el proyecto que recibe"}},
        StepCase{"SilentAndEndedBadly",
                 {"", 2, {}},
                 {"<b>CGNA</b>  No realizó compilación: el script de compilación terminó con el código 2 sin "
                  "mostrar ninguna salida; debe compilar el proyecto que recibe"}},
        StepCase{"CouldNotStart",
                 {"", 0, "Permiso denegado"},
                 {"<b>CGNA</b>  No realizó compilación: Permiso denegado"}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.title; });

}  // namespace
}  // namespace tornel
