// The packager's source readers: program files, units and forms, project
// files and compiled programs.
#include <exception>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "paquel/checks/program_file.h"
#include "paquel/checks/project_checks.h"
#include "paquel/checks/source_checks.h"
#include "platform/pe_version_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so the validator is built once for the fuzzing process rather than once per input.
  static const paquel::SourceValidator validador;
  std::vector<std::string> list;
  // The same bytes are written under both a C- and an M-prefixed program file name, so each name
  // reaches DesglosarDpr; list gathers entries across both calls.
  for (const char* name : {"/CGNABCDE.dpr", "/MGNABCDE.dpr"}) {
    std::string path = fuzz::ScratchFile(name, data, size);
    try {
      paquel::DesglosarDpr(path, "GNABCDE", list);
    } catch (const std::exception&) {
    }
  }
  // Two extensions times two kinds give four validator calls, each with a fresh message list and
  // state; these calls sit outside any try.
  for (const char* ext : {".pas", ".dfm"}) {
    for (const char* kind : {"Cliente", "Servidor"}) {
      paquel::TPqStringList mensajes;
      paquel::SourceCheckState estado;
      validador.ValidarConexion(fuzz::ScratchFile(ext, data, size), kind, mensajes, estado);
    }
  }
  const std::string dproj = fuzz::ScratchFile(".dproj", data, size);
  try {
    paquel::ValidarDproj(dproj, "DCC_Define", "'$(Cfg_1)'!=''", "", true, 0);
    paquel::ValidarDproj(dproj, "Icon_MainIcon", "'$(Base)'!=''", "(morvel|MGNABCDE)", false, 0);
  } catch (const std::exception&) {
  }
  try {
    // VersionDproj gets the raw bytes as text here rather than a scratch file's path.
    paquel::VersionDproj(std::string(reinterpret_cast<const char*>(data), size), "servidor");
  } catch (const std::exception&) {
  }
  // Called without a try, and its result is discarded.
  platform::ReadPeVersion(fuzz::ScratchFile(".exe", data, size));
  return 0;
}
