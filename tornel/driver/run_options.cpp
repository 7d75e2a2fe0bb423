/*
 * Reads and writes the run parameters kept in section INIC of the settings file. It also gives a
 * run's copy its filter check and its unit folders from the project-properties rows.
 */
#include "tornel/driver/run_options.h"

#include <algorithm>

#include "base/delimited_text.h"
#include "tornel/dataset/table_file.h"
#include "tornel/driver/program_filter.h"

namespace tornel {
namespace {

constexpr const char* kSection = "INIC";

// The value of the first row with code, when that row is active.
std::string ActiveProperty(const MemTable& props, std::string_view code) {
  // A field that does not hold a string reads as empty.
  auto text = [&](int row, const char* field) {
    const auto* v = std::get_if<std::string>(&props.Value(row, props.FieldIndex(field)));
    return v ? *v : std::string();
  };
  // Only the first row with the code decides. When that row is inactive the answer is empty, even
  // if a later row with the same code is active.
  for (int row = 0; row < props.RecordCount(); ++row) {
    if (text(row, "COD_PROP") != code) continue;
    if (PrimeraLetraMayuscula(text(row, "ACT_PROP")) != 'S') return {};
    return text(row, "VAL_PROP");
  }
  return {};
}

}  // namespace

TornelOptions ReadOptions(const TMXmlIniFile& ini, int version_min, int version_max) {
  TornelOptions o;
  o.source_folder = ini.ReadString(kSection, "RUTPROJ", "");
  // Splits with the loose comma rule, the same rule WriteOptions joins with.
  o.program_filter =
      base::SplitDelimited(ini.ReadString(kSection, "FILTPROJ", ""), ',', base::Delimiting::kLoose);
  // Out-of-range values are clamped: VERBUILD 1234567 reads as 999999, COMPSIMUL 0 as 1 and
  // COMPSIMUL 100 as 64. A missing VERPROD gives version_min.
  o.product_version = std::clamp(ini.ReadInteger(kSection, "VERPROD", version_min), version_min, version_max);
  o.increment_release = ini.ReadBool(kSection, "CHKRELEASE", true);
  o.fixed_build = ini.ReadBool(kSection, "CHKBUILD", false);
  o.build_number = std::clamp(ini.ReadInteger(kSection, "VERBUILD", 99), 0, 999999);
  o.simultaneous_builds =
      std::clamp(ini.ReadInteger(kSection, "COMPSIMUL", 1), 1, TornelOptions::kMaxSimultaneousBuilds);
  o.show_properties = ini.ReadBool(kSection, "VER_PROJ_PROP", false);
  return o;
}

// VER_PROJ_PROP is read but is not among the keys written here.
void WriteOptions(TMXmlIniFile& ini, const TornelOptions& o) {
  ini.WriteString(kSection, "RUTPROJ", o.source_folder);
  ini.WriteString(kSection, "FILTPROJ",
                  base::JoinDelimited(o.program_filter, ',', base::Delimiting::kLoose));
  ini.WriteInteger(kSection, "VERPROD", o.product_version);
  ini.WriteBool(kSection, "CHKRELEASE", o.increment_release);
  ini.WriteBool(kSection, "CHKBUILD", o.fixed_build);
  ini.WriteInteger(kSection, "VERBUILD", o.build_number);
  ini.WriteInteger(kSection, "COMPSIMUL", o.simultaneous_builds);
}

RunOptions::RunOptions(const TornelOptions& saved) : TornelOptions(saved) {}

// simultaneous_builds is a public field that need not come from ReadOptions, so it is clamped
// again here.
int RunOptions::Simultaneous() const {
  return std::clamp(simultaneous_builds, 1, kMaxSimultaneousBuilds);
}

bool RunOptions::ProyectoEnFiltro(std::string_view code) const {
  return tornel::ProyectoEnFiltro(FBoFiltProj, program_filter, code);
}

void RunOptions::TakeProperties(const MemTable& cdsProjProp) {
  client_unit_folder = ActiveProperty(cdsProjProp, "DCU_OUTPUT_CLI");
  server_unit_folder = ActiveProperty(cdsProjProp, "DCU_OUTPUT_SRV");
}

}  // namespace tornel
