// The result files' own rules, on a hand-made run: where findings are
// placed (inside the program folder, outside it, names that a URI must
// escape), each finding once in SARIF though the report has it twice, and
// a result a build job can tell from the others.
#include "paquel/packaging/run_results.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "testsupport/result_files.h"
#include "testsupport/temp_dir.h"

namespace paquel {
namespace {

// The window's run and an unattended one are told apart; the paths and the
// mode are those the run was given.
TEST(RunInfoFor, DescribesTheRunFromItsOptions) {
  for (const bool unattended : {false, true}) {
    PaquelOptions options;
    options.saved.RUTAPROG = "D:\\Fuentes";
    options.saved.RUTADEST = "D:\\Calidad";
    options.saved.EMPMASIVO = true;
    options.unattended = unattended;
    const RunInfo info = RunInfoFor(options, 1797210000);
    EXPECT_EQ(info.window, !unattended);
    EXPECT_EQ(info.program_path, "D:\\Fuentes");
    EXPECT_EQ(info.destination, "D:\\Calidad");
    EXPECT_TRUE(info.mass_mode);
    EXPECT_EQ(info.start, 1797210000);
    EXPECT_EQ(info.end, 0);
    EXPECT_FALSE(info.exit_status.has_value());
  }
}

#ifndef _WIN32
TEST(FindingPath, RelativeInsideTheProgramFolderFullOutside) {
  const struct {
    const char* file;
    const char* want;
  } cases[] = {
      {"/f/GNAAAAA/CGNAAAAA/UGNAAAAA.pas", "CGNAAAAA/UGNAAAAA.pas"},
      {"/f/GNAAAAA/CGNAAAAA/../Comun/./U.pas", "Comun/U.pas"},
      {"/f/GNAAAAA/CGNAAAAA/../../Comun/U.pas", "/f/Comun/U.pas"},
      {"/f/GNAAAAAB/U.pas", "/f/GNAAAAAB/U.pas"},
  };
  for (const auto& c : cases) EXPECT_EQ(FindingPath("/f/GNAAAAA", c.file), c.want) << c.file;
}

// A refused program whose findings lie inside its folder (one of them
// reported twice) and outside it.
PaquelCore::RunResult RunWithFindingsInAndOut(const std::string& folder) {
  PaquelCore::RunResult run;
  ProgramReport p;
  p.folder = folder;
  p.code = "GNAAAAA";
  p.server = "MGNAAAAA";
  const Finding inside{Rule::kPreviewAllowEdit, folder + "/CGN AAAA/U á.dfm", 7};
  const std::string text = "MGNAAAAA : En el arhivo u á.dfm el objeto frxRpt ...";
  p.messages = {{text, ProgramReport::Kind::kWarning, inside},
                {text, ProgramReport::Kind::kWarning, inside},  // the main form, scanned twice
                {"MGNAAAAA : El Arhivo U.pas tiene ...", ProgramReport::Kind::kWarning,
                 Finding{Rule::kDbTables, folder + "/../Comun/U.pas", 0}},
                {"MGNAAAAA : No Existe la Sdml ", ProgramReport::Kind::kError, std::nullopt}};
  p.failed = true;
  run.reports.push_back(p);
  return run;
}

RunInfo RunTimes() {
  RunInfo info;
  info.start = info.end = 1797210000;
  return info;
}

TEST(PaquelSarif, PlacesFindingsOnceWithValidUris) {
  testsupport::TempDir dir;
  const PaquelCore::RunResult run = RunWithFindingsInAndOut(dir.MakeDir("Fuentes ñ/GNAAAAA"));
  const RunInfo info = RunTimes();
  const std::string sarif = dir.Write("Paquel.sarif", PaquelSarif(info, run));

  EXPECT_EQ(testsupport::QueryJson(sarif,
                                   "r = doc['runs'][0]\n"
                                   "print(r['originalUriBaseIds']['PROGRAMA_GNAAAAA']['uri'].endswith("
                                   "'/Fuentes%20%C3%B1/GNAAAAA/'))\n"
                                   "for res in r['results']:\n"
                                   "    a = res['locations'][0]['physicalLocation']['artifactLocation']\n"
                                   "    print(res['ruleId'], a.get('uriBaseId'), a['uri'].replace(sys.argv[1][:-len('/Paquel.sarif')], '<d>'), res['message']['text'])\n"),
            "True\n"
            "PQF004 PROGRAMA_GNAAAAA CGN%20AAAA/U%20%C3%A1.dfm En el arhivo u á.dfm el objeto frxRpt ...\n"
            "PQU006 None file://<d>/Fuentes%20%C3%B1/Comun/U.pas El Arhivo U.pas tiene ...\n");

  const std::string json = dir.Write("Paquel.json", PaquelJson(info, run));
  EXPECT_EQ(testsupport::SchemaErrors(json, "paquel.schema.json"), "");
  EXPECT_EQ(testsupport::QueryJson(json, "print(doc['run']['result'], [m['file'] for m in doc['programs'][0]['messages']])\n"),
            "with_errors ['CGN AAAA/U á.dfm', 'CGN AAAA/U á.dfm', '" + platform::ExpandFileName(dir.Path("Fuentes ñ/Comun/U.pas")) +
                "', None]\n");
}

TEST(PaquelSarif, PassesTheFormatsValidator) {
  if (!testsupport::HasSarifValidator()) GTEST_SKIP() << testsupport::kNoSarifValidator;
  testsupport::TempDir dir;
  const PaquelCore::RunResult run = RunWithFindingsInAndOut(dir.MakeDir("Fuentes ñ/GNAAAAA"));
  EXPECT_EQ(testsupport::SarifErrors(dir.Write("Paquel.sarif", PaquelSarif(RunTimes(), run))), "");
}

// The run's result as a job reads it, from the worst thing that happened.
TEST(PaquelJson, ResultOfTheRun) {
  const auto result_of = [](const RunInfo& info, const PaquelCore::RunResult& run) {
    testsupport::TempDir dir;
    return testsupport::QueryJson(dir.Write("Paquel.json", PaquelJson(info, run)), "print(doc['run']['result'])\n");
  };
  PaquelCore::RunResult run;
  run.reports.emplace_back().messages = {{"Se organizaron los archivos con exito", ProgramReport::Kind::kInfo, {}}};
  EXPECT_EQ(result_of({}, run), "succeeded\n");
  run.reports.emplace_back().messages = {{"las Version ...", ProgramReport::Kind::kWarning, {}}};
  EXPECT_EQ(result_of({}, run), "with_warnings\n");
  run.reports.back().failed = true;
  EXPECT_EQ(result_of({}, run), "with_errors\n");
  RunInfo failed;
  failed.error = "No Ha Selecionado la Ruta del programa";
  EXPECT_EQ(result_of(failed, {}), "failed\n");
  PaquelCore::RunResult none;
  none.no_program = "No se encontró ningún programa para empaquetar en /f";
  EXPECT_EQ(result_of({}, none), "failed\n");
}
#endif

}  // namespace
}  // namespace paquel
