// The result files for build jobs, read back as the jobs' tools read them:
// JSON checked against the schema kept in docs/schemas by Python's
// jsonschema, JUnit XML through Python's xml.etree. POSIX test machines
// only, where Python is.
#pragma once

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

// Whether this build was configured with SARIF's own validator (the SARIF
// Multitool, SARIF_MULTITOOL; scripts/test.sh installs it). A test that
// validates a SARIF file is skipped without it, saying so with this text.
bool HasSarifValidator();
inline constexpr char kNoSarifValidator[] =
    "built without SARIF_MULTITOOL: the SARIF file is not validated "
    "(scripts/install-sarif-validator.sh installs the validator)";

// What the validator's validate command finds wrong in a SARIF file, one
// line per error; "" when it finds none (it may still suggest things).
// Without the validator, kNoSarifValidator: never "" unvalidated.
std::string SarifErrors(const std::string& sarif_file);

}  // namespace testsupport
