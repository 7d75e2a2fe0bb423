// The checks of one program folder, in the run's order: structure, program
// files, units and forms, project files. They read and judge and write
// nothing, so in a mass run they may be made on a worker thread ahead of the
// program's turn: what they found (messages, flags, progress steps, the
// error that ended them) is handed over whole and given out in its order
// when the program's turn comes.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "paquel/checks/pq_string_list.h"
#include "paquel/checks/program.h"
#include "paquel/checks/source_checks.h"
#include "paquel/checks/source_state.h"
#include "paquel/packaging/paquel_options.h"
#include "paquel/packaging/path_set.h"
#include "platform/ini_file.h"

namespace paquel {

// What the checks take from the run: its switches and shared objects (read
// only, and safe to share between threads).
struct CheckSettings {
  std::string destination;
  bool mass_mode = false;
  bool include_service = false;
  bool connections = false;  // the unit and form checks
  bool packages = false;     // the check of the client's runtime packages
  const platform::IniFile* ini = nullptr;
  const SourceValidator* validator = nullptr;
};

// What the checks take from a run's options; ini and validator are lent for
// the run.
CheckSettings CheckSettingsFor(const PaquelOptions& options, const platform::IniFile& ini,
                               const SourceValidator& validator);

struct ProgramCheck {
  Program p;
  SourceCheckState state;
  TPqStringList messages;
  // The progress steps reached, when they were kept rather than shown.
  std::vector<std::string> steps;
  bool is_program = true;  // false: a mass-mode folder that is no program folder
  std::exception_ptr error;  // what ended the checks, if anything
  PathSet read;            // where the checks looked, when asked to note it
  double seconds = 0;      // the checks took
};

struct CheckHooks {
  // Shows one progress step; empty: the steps are kept in ProgramCheck::steps.
  std::function<void(const std::string&)> advance;
  // Keeps a window live between files; may be empty.
  std::function<void()> pump;
  bool note_reads = false;  // fill ProgramCheck::read
  // Follows the links on the way to what the checks read (see PathSet).
  std::shared_ptr<platform::LinkResolver> links;
};

// Never throws: an error of the checks is kept in the result.
ProgramCheck CheckProgram(const std::string& folder, const CheckSettings& settings,
                          const CheckHooks& hooks);

}  // namespace paquel
