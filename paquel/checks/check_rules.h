// The checks of units, forms, program files and project files as rules that
// code-review tools know by id: each finding of such a check names its rule,
// the file it was found in and, where the check knows it, the line, so that
// a build job can place the finding beside the code. The report's lines stay
// as they are; findings travel beside them.
#pragma once

#include <span>
#include <string>

#include "paquel/checks/check_error.h"

namespace paquel {

enum class Rule {
  // Units.
  kDesignReport,
  kHandleTareas,
  kDnmLibre,
  kQuickReport,
  kApplicationTag,
  kDbTables,
  kValorEscrito,
  kTodoQuemado,
  // Forms.
  kFormNotText,
  kFkLookup,
  kFkCalculated,
  kPreviewAllowEdit,
  kClientConnectionOpen,
  kDataSetConnected,
  kNoWordExport,
  kOnCreateNil,
  kCdsGnEmpreActive,
  kNotesWithoutTitle,
  kServerConnectionOpen,
  kAncestorReferences,
  kFileNotChecked,
  // A program's sources as a whole.
  kUrerrlq2,
  kNoPdfExport,
  kNoReportPreviewCall,
  // Program files.
  kServerWithoutTitle,
  // Project files and versions.
  kServerIcon,
  kVersionKeyEmpty,
  kFileDescriptionShort,
  kPackagesUnchecked,
  kProjectUnreadable,
  kClientServerVersions,
  kVersionYear,
  kBuiltVersion,
};

struct RuleInfo {
  Rule rule;
  const char* id;    // stable: code-review tools keep findings by it
  const char* name;  // a short name in words run together
  // The check's message, with {0}, {1} where it names a file, an object or
  // a value.
  const char* text;
  bool stops;  // the finding ends the program's packaging (an error)
};

const RuleInfo& InfoOf(Rule rule);
// Every rule, in the order above.
std::span<const RuleInfo> AllRules();

// Where a check found something: the file as read (full path), and its line
// (from 1) when the check knows it, else 0.
struct Finding {
  Rule rule = Rule::kFileNotChecked;
  std::string file;
  int line = 0;
};

// What lets an error of any class carry a finding.
class Placed {
 public:
  explicit Placed(Finding finding) : finding_(std::move(finding)) {}
  virtual ~Placed() = default;
  const Finding& finding() const { return finding_; }

 private:
  Finding finding_;
};

// An error of class E that carries where it was found: whoever catches E
// still catches it, with the same class name and message.
template <class E>
class PlacedError : public E, public Placed {
 public:
  PlacedError(const E& error, Finding finding) : E(error), Placed(std::move(finding)) {}
};

// Ends a program's checks with message, placed at finding.
[[noreturn]] void Fail(const std::string& message, Finding finding);

// The finding an error carries, if it carries one.
const Finding* FindingOf(const std::exception& e);

}  // namespace paquel
