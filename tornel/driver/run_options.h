// What a compile run is started with. TornelOptions are the parameters the
// main window shows and the settings file keeps; the core owns them. A run
// takes a copy (RunOptions) at its start, adds how it was started, and
// reads nothing else: a window edited during the run, or an unattended run
// that overrides a value for itself, changes no run under way and no saved
// setting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tornel/dataset/mem_table.h"
#include "tornel/settings/xml_ini_file.h"

namespace tornel {

struct TornelOptions {
  static constexpr int kMaxSimultaneousBuilds = 64;

  std::string source_folder;
  std::vector<std::string> program_filter;  // its lines, as the user typed them
  int product_version = 0;                  // the two-digit year of the new versions
  bool increment_release = true;            // "Inc. Release"
  bool fixed_build = false;                 // "Build": new versions take build_number
  int build_number = 99;                    // 0 to 999999
  int simultaneous_builds = 1;              // 1 builds one project after the other
  bool show_properties = false;             // the project-properties page is shown
};

// Section INIC of the settings file; a value out of its range is brought
// within it, the product version within [version_min, version_max].
TornelOptions ReadOptions(const TMXmlIniFile& ini, int version_min, int version_max);
// Writes the keys a closing window writes, in their order.
void WriteOptions(TMXmlIniFile& ini, const TornelOptions& options);

struct RunOptions : TornelOptions {
  // The copy a run takes; the product version may be the run's own.
  explicit RunOptions(const TornelOptions& saved = {});

  bool gBoMostrarProgreso = false;  // started from the window: progress windows shown
  bool FModVersion = false;         // write the new versions into the project files
  bool FBoFiltProj = false;         // the program filter applies
  // The unit folders of the project-properties rows that apply
  // (DCU_OUTPUT_CLI, DCU_OUTPUT_SRV); empty when the row is inactive.
  std::string client_unit_folder;
  std::string server_unit_folder;
  // Tornel's folder with a trailing delimiter, where the build script lies.
  std::string gStCompilador;
  // Built in: the packages a client may use, and the projects never analysed.
  std::vector<std::string> FValidPackages{"SMORVELOPR", "SMGNREGLAOP", "SMGNTAREAOP",
                                          "SMGNNMSRVOP", "SMGNPSX60OP", "SMINFORMEOP"};
  std::vector<std::string> FIgnoreProjs{"TORNEL", "CGNACCES", "MGNACCES", "CGNMENUX", "MGNMENUX"};

  int32_t gSmVerProduct() const { return product_version; }
  // Builds at once, within 1 and the maximum.
  int Simultaneous() const;
  bool ProyectoEnFiltro(std::string_view code) const;
  // Takes the unit folders from the rows of cdsProjProp that apply.
  void TakeProperties(const MemTable& cdsProjProp);
};

}  // namespace tornel
