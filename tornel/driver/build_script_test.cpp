// How a compile run judges what the build script did, for the scripts a
// build machine really has: one that builds, one whose compiler is not on
// the PATH, the Delphi installation's own environment script (which prints
// nothing and builds nothing), MSBuild's output of a failed build. Each
// script is a shell script here and a batch file run by cmd.exe on Windows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "testsupport/dproj_fixture.h"
#include "testsupport/scripted_dialogs.h"
#include "testsupport/temp_dir.h"
#include "tornel/driver/run_report.h"
#include "tornel/driver/tornel_core.h"

namespace tornel {
namespace {

// MSBuild building a Delphi project that does not compile, with its closing
// summary, which repeats the error.
constexpr char kMsBuildFailed[] =
    "MSBuild version 17.8.5+b5265ef37 for .NET Framework\r\n"
    "  CARVACAC.dproj -> C:\\f\\CARVACAC.exe\r\n"
    "C:\\f\\UARVACAC.pas(24): error E2003: Undeclared identifier: 'FALLA' [C:\\f\\CARVACAC.dproj]\r\n"
    "C:\\f\\UARVACAC.pas(30): warning W1036: Variable 'i' might not have been initialized "
    "[C:\\f\\CARVACAC.dproj]\r\n"
    "\r\n"
    "Build FAILED.\r\n"
    "\r\n"
    "C:\\f\\UARVACAC.pas(30): warning W1036: Variable 'i' might not have been initialized "
    "[C:\\f\\CARVACAC.dproj]\r\n"
    "C:\\f\\UARVACAC.pas(24): error E2003: Undeclared identifier: 'FALLA' [C:\\f\\CARVACAC.dproj]\r\n"
    "    1 Warning(s)\r\n"
    "    1 Error(s)\r\n"
    "\r\n"
    "Time Elapsed 00:00:01.62\r\n";

// The status of a command the shell does not find.
#ifdef _WIN32
constexpr int kNotFound = 9009;
#else
constexpr int kNotFound = 127;
#endif

struct Case {
  const char* what;
  std::string output;  // what the script prints
  int exit_code;
  std::string row;  // the error row after the program's name; none when empty
  CompilerMessages messages;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"a build that went well", "Compilando MGNAAA.dproj\r\n  MGNAAA.dproj -> C:\\f\\MGNAAA.exe\r\n", 0, "", {}},
      {"warnings do not fail a build", "U.pas(3): warning W1036: Variable 'i'\r\n", 0, "", {0, 0, 1, 0}},
      {"the compiler is not on the PATH",
       "'msbuild' no se reconoce como un comando interno o externo,\r\n"
       "programa o archivo por lotes ejecutable.\r\n",
       kNotFound,
       "No realizó compilación: el script de compilación terminó con el código " + std::to_string(kNotFound),
       {}},
      {"the installation's environment script", "", 0,
       "No realizó compilación: el script de compilación no mostró ninguna salida; debe compilar el "
       "proyecto que recibe",
       {}},
      {"blank lines are no output", "\r\n  \r\n\r\n", 0,
       "No realizó compilación: el script de compilación no mostró ninguna salida; debe compilar el "
       "proyecto que recibe",
       {}},
      {"silent and failing", "", 3,
       "No realizó compilación: el script de compilación terminó con el código 3 sin mostrar ninguna "
       "salida; debe compilar el proyecto que recibe",
       {}},
      {"an error line with status 0", "U.pas(3): error E2029: ';' expected\r\n", 0,
       "No realizó compilación: U.pas(3): error E2029: ';' expected", {1, 0, 0, 0}},
      {"MSBuild's failed build", kMsBuildFailed, 1,
       "No realizó compilación: C:\\f\\UARVACAC.pas(24): error E2003: Undeclared identifier: 'FALLA' "
       "[C:\\f\\CARVACAC.dproj]",
       {1, 0, 1, 0}},
  };
  return cases;
}

class BuildScriptTest : public ::testing::Test {
 protected:
  BuildScriptTest() {
    bin_ = root_.MakeDir("bin");
    root_.Write("src/RH/MGNAAA/MGNAAA.dproj", testsupport::DprojText({}));
  }
  // rsvars.bat that prints its output file and ends with exit_code.
  void WriteScript(const std::string& output, int exit_code) {
    root_.Write("bin/salida.txt", output);
#ifdef _WIN32
    root_.Write("bin/rsvars.bat",
                "@type \"%~dp0salida.txt\"\r\n@exit /b " + std::to_string(exit_code) + "\r\n");
#else
    const std::string script = root_.Write(
        "bin/rsvars.bat", "#!/bin/sh\ncat \"$(dirname \"$0\")/salida.txt\"\nexit " + std::to_string(exit_code) + "\n");
    ::chmod(script.c_str(), 0755);
#endif
  }
  std::unique_ptr<TornelCore> Run(int simultaneous) {
    app::RunHooks hooks;
    hooks.dialogs = &dialogs_;
    auto core = std::make_unique<TornelCore>(bin_ + "/Tornel", hooks);
    core->options.simultaneous_builds = simultaneous;
    core->CompilarParametros(root_.Path("src"), 19, "");
    return core;
  }

  testsupport::TempDir root_;
  std::string bin_;
  testsupport::ScriptedDialogs dialogs_;
};

// One build after the other or several at once, the judgment is the same:
// a build is good only when it printed something, no error line, and ended
// with 0; its exit status is kept in the run's record either way.
TEST_F(BuildScriptTest, ABuildIsGoodOnlyWhenItPrintedNoErrorAndEndedWithZero) {
  for (const Case& c : Cases()) {
    WriteScript(c.output, c.exit_code);
    for (int simultaneous : {1, 2}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(simultaneous) + " at once");
      auto core = Run(simultaneous);
      const RunReport& report = core->run.report;
      if (c.row.empty()) {
        EXPECT_TRUE(report.error_rows.empty()) << testing::PrintToString(report.error_rows);
      } else {
        EXPECT_EQ(report.error_rows, std::vector<std::string>{"MGNAAA  " + c.row});
      }
      ASSERT_EQ(report.projects.size(), 1u);
      const ProjectResult& p = report.projects.front();
      EXPECT_EQ(p.outcome, c.row.empty() ? ProjectResult::Outcome::kBuilt : ProjectResult::Outcome::kFailed);
      EXPECT_EQ(p.exit_code, c.exit_code);
      EXPECT_EQ(p.messages, c.messages);
      const std::string junit = RunJUnit(report);
      EXPECT_EQ(junit.find("<failure") != std::string::npos, !c.row.empty()) << junit;
    }
  }
}

#ifndef _WIN32
// A script that cannot be started has no exit status to keep. (cmd.exe
// starts any batch file.)
TEST_F(BuildScriptTest, AScriptThatCannotStartHasNoExitStatus) {
  ::chmod(root_.Write("bin/rsvars.bat", "no es un programa").c_str(), 0644);
  auto core = Run(1);
  ASSERT_EQ(core->run.report.projects.size(), 1u);
  const ProjectResult& p = core->run.report.projects.front();
  EXPECT_EQ(p.outcome, ProjectResult::Outcome::kFailed);
  EXPECT_EQ(p.exit_code, std::nullopt);
  EXPECT_TRUE(p.reason.starts_with("MGNAAA  No realizó compilación: ")) << p.reason;
}
#endif

}  // namespace
}  // namespace tornel
