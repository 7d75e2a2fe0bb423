#include "testsupport/result_files.h"

#include <sstream>

#include "platform/process.h"

namespace testsupport {
namespace {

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

std::string QueryJson(const std::string& json_file, const std::string& script) {
  return Python("import json, sys\ndoc = json.load(open(sys.argv[1], encoding='utf-8'))\n" + script, {json_file});
}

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
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace testsupport
