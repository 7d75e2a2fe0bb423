// The assembly of one checked program's release, in its order: the compiled
// files laid out in the destination tree by module, the service delivered,
// the whole destination compressed into the release archive and what went
// into it deleted, the sources copied to the repository, and last the
// version checks. A folder, copy or deletion that fails is no error of the
// program: the file is simply missing from the release. An archive that
// cannot be written or read back throws, which ends the program. Every write
// goes through the WriteRecorder the assembly is given.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "paquel/checks/pq_string_list.h"
#include "paquel/checks/program.h"
#include "paquel/packaging/paquel_settings.h"
#include "paquel/packaging/program_report.h"
#include "paquel/packaging/write_recorder.h"
#include "platform/ini_file.h"

namespace paquel {

// What the assemblies of a run share. The settings are read as each step
// comes.
struct AssemblySetup {
  const PaquelSettings& settings;  // the destination, the switches, the repository
  const platform::IniFile& ini;    // the sections of further client program names
  const ArchiveWriter& write_archive;
  const std::function<void()>& pump;  // keeps a window live; may be empty
};

class ReleaseAssembly {
 public:
  // server_only: the program has no client program.
  ReleaseAssembly(const AssemblySetup& setup, const Program& p, bool server_only,
                  WriteRecorder& writes);

  // Every step in its order; warnings go to messages. archive receives what
  // verifies the release archive as soon as it is made, so that a later
  // step's error leaves it known.
  void Organize(TPqStringList& messages, std::optional<ProgramReport::Archive>& archive);

  // Copies everything inside one folder into another; failures are the
  // user's to see in the result, not errors of the program.
  void CopiarDirectorio(const std::string& pStDirOrigen, const std::string& pStDirDestino);

 private:
  struct Listing;

  void MakeFolders();
  void CopyPrograms();
  void CopyServiceHost();
  void CopyFurtherNames();
  void DeliverService();
  Listing Compress(const std::string& server_version, std::optional<ProgramReport::Archive>& archive);
  void DeleteArchived(const Listing& listing);
  void CopySources(TPqStringList& messages);
  void CheckVersions(TPqStringList& messages) const;
  // Into a folder that may still be missing.
  void CopyInto(const std::string& from, const std::string& to);

  const AssemblySetup setup_;
  const Program& p_;
  const bool server_only_;
  WriteRecorder& writes_;
  const std::string destination_;   // as typed, without a delimiter at the end
  const std::string services_;      // where the service endpoint goes
  const std::string services_bin_;  // where the service library goes
  const std::string server_target_;  // the compiled server in the release
  const std::string client_target_;  // the compiled client program in the release
};

}  // namespace paquel
