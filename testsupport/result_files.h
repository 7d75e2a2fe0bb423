// The result files for build jobs, read back as the jobs' tools read them:
// JSON checked against the schema kept in docs/schemas by Python's
// jsonschema, JUnit XML through Python's xml.etree. POSIX test machines
// only, where Python is.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// "" when json_file is valid against docs/schemas/<schema>; otherwise what
// the validator says.
std::string SchemaErrors(const std::string& json_file, const std::string& schema);

// What a Python script prints with the parsed document in `doc`.
std::string QueryJson(const std::string& json_file, const std::string& script);

// A JUnit file's test cases as a build server lists them, one line each:
// "<classname>|<name>|passed", "...|failed|<message>" or
// "...|skipped|<message>", then "|out" when the case has output. A file that
// does not parse gives one line "unreadable: <why>".
std::vector<std::string> JUnitCases(const std::string& path);

// What the format's own validator (the SARIF Multitool's validate command)
// finds wrong in a SARIF file, one line per error; "" when it finds none (it
// may still suggest things). nullopt when this build was configured without
// the validator (SARIF_MULTITOOL; scripts/test.sh installs it).
std::optional<std::string> SarifErrors(const std::string& sarif_file);

}  // namespace testsupport
