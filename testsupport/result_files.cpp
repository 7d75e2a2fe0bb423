/*
 * Checks result files by running short Python scripts through python3 at a fixed path and
 * returning what they print. Python is the shared helper: each public function passes its script
 * and file paths, which the script reads from sys.argv. Schema checks use jsonschema's 2020-12
 * validator, and JUnit files are flattened to one line per case. SARIF files go through the
 * configured Multitool, after which Python reads the Multitool's validation log for errors.
 */
#include "testsupport/result_files.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/process.h"

namespace testsupport {
namespace {

// The script runs with -c, and the extra arguments follow it, so the script sees them as
// sys.argv[1] onward. When python3 cannot start, the text begins "python3: " so that a caller
// expecting "" still sees a failure.
std::string Python(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-c", script};
  all.insert(all.end(), args.begin(), args.end());
  std::string out;
  const platform::CaptureResult r =
      platform::RunCaptured("/usr/bin/python3", all, "", [&](std::string_view b) { out.append(b); }, {});
  if (!r.start.ok()) return "python3: " + r.start.message();
  return out;
}

}  // namespace

// The schema itself is checked before the document. Errors are sorted by their text so that the
// output is the same from run to run, and each prints as the path into the document, as a list,
// then the message.
std::string SchemaErrors(const std::string& json_file, const std::string& schema) {
  return Python(
      "import json, sys, jsonschema\n"
      "doc = json.load(open(sys.argv[1], encoding='utf-8'))\n"
      "schema = json.load(open(sys.argv[2], encoding='utf-8'))\n"
      "jsonschema.Draft202012Validator.check_schema(schema)\n"
      "errors = sorted(jsonschema.Draft202012Validator(schema).iter_errors(doc), key=str)\n"
      "for e in errors: print(list(e.absolute_path), e.message)\n",
      {json_file, std::string(SCHEMAS_DIR) + "/" + schema});
}

// The caller's script is appended after the load, so it can use doc and sys.argv[1].
std::string QueryJson(const std::string& json_file, const std::string& script) {
  return Python("import json, sys\ndoc = json.load(open(sys.argv[1], encoding='utf-8'))\n" + script, {json_file});
}

// A root tagged testsuite is read as the only suite; otherwise its direct testsuite children are.
// Converting each case's time to float makes a case without a numeric time stop the script, and no
// further lines are printed.
std::vector<std::string> JUnitCases(const std::string& path) {
  const std::string out = Python(
      "import sys, xml.etree.ElementTree as ET\n"
      "try:\n"
      "    root = ET.parse(sys.argv[1]).getroot()\n"
      "except Exception as e:\n"
      "    print('unreadable:', e); sys.exit()\n"
      "suites = [root] if root.tag == 'testsuite' else root.findall('testsuite')\n"
      "for suite in suites:\n"
      "    for case in suite.findall('testcase'):\n"
      "        f, s = case.find('failure'), case.find('skipped')\n"
      "        line = case.get('classname') + '|' + case.get('name') + '|'\n"
      "        line += 'failed|' + f.get('message') if f is not None else "
      "('skipped|' + s.get('message') if s is not None else 'passed')\n"
      "        float(case.get('time'))\n"
      "        if case.find('system-out') is not None: line += '|out'\n"
      "        print(line)\n",
      {path});
  std::vector<std::string> lines;
  std::istringstream in(out);
  // Splits the output on "\n"; the final newline adds no empty line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HasSarifValidator() {
#ifdef SARIF_MULTITOOL
  return true;
#else
  return false;
#endif
}

std::string SarifErrors(const std::string& sarif_file) {
#ifdef SARIF_MULTITOOL
  // The validator writes what it found as SARIF of its own, and refuses to
  // replace the log of an earlier validation of the same file.
  const std::string log = sarif_file + ".validation.sarif";
  // The earlier log is removed first so that validate can run again on the same file.
  std::remove(log.c_str());
  // A machine without ICU still runs it.
  ::setenv("DOTNET_SYSTEM_GLOBALIZATION_INVARIANT", "1", 0);
  std::string out;
  const platform::CaptureResult r = platform::RunCaptured(
      SARIF_MULTITOOL, {"validate", sarif_file, "--output", log, "--quiet"}, "",
      [&](std::string_view b) { out.append(b); }, {});
  if (!r.start.ok()) return "sarif-multitool: " + r.start.message();
  // Error notifications from the first invocation are printed, and so are results of level error;
  // a result without a level counts as a warning and is skipped. Reading as utf-8-sig accepts a
  // byte-order mark at the start.
  const std::string errors = Python(
      "import json, sys\n"
      "try:\n"
      "    doc = json.load(open(sys.argv[1], encoding='utf-8-sig'))\n"
      "except Exception as e:\n"
      "    print('no validation log:', e); sys.exit()\n"
      "for run in doc['runs']:\n"
      "    for n in run.get('invocations', [{}])[0].get('toolExecutionNotifications', []):\n"
      "        if n.get('level') == 'error': print(n['message']['text'])\n"
      "    for res in run.get('results', []):\n"
      "        if res.get('level', 'warning') == 'error':\n"
      "            print(res.get('ruleId'), res['message'].get('text', res['message'].get('arguments')))\n",
      {log});
  // A non-zero exit with no errors in the log answers the tool's own output, so the failure is not
  // reported as "".
  if (r.exit_code != 0 && errors.empty()) return "sarif-multitool ended with " + std::to_string(r.exit_code) + ": " + out;
  return errors;
#else
  (void)sarif_file;
  return kNoSarifValidator;
#endif
}

}  // namespace testsupport
