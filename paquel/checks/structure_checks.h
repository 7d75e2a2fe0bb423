// The checks that a folder is the source tree of one program of the product,
// laid out as the product lays out its programs, with its compiled client
// program, server and (when asked) service present; and the names and paths
// the later steps take from it.
#pragma once

#include <functional>
#include <string>

#include "paquel/checks/pq_string_list.h"
#include "paquel/checks/program.h"
#include "platform/ini_file.h"

namespace paquel {

// Non-overlapping occurrences of sub in text, with regard to case.
int CountOccurences(const std::string& sub, const std::string& text);

// The release folder of a project folder: its Win64/Release where it
// exists, else its Win32/Release, else empty.
std::string ObtenerRutaRelease(const std::string& carpeta);
// The client, server and service-host release folders of a program.
void ObtenerRutasCompilados(Program& p);
// The file version of the compiled client program ({R1}/{C} without its
// extension), read from the program itself; empty without one.
std::string ObtenerVersionSdml(const std::string& sin_extension);
// A compiled file in a release folder, its letter case as on the disk;
// empty without the release folder. Built from an empty folder, "\" and the
// name would be looked up at the root of the drive, where a file of that
// name is no compiled program of this one.
std::string ReleaseFile(const std::string& release, const std::string& name);
// The client destination folder and, unless pBoSoloSdml, the server's.
void GenerarRutaDestino(const std::string& pStModulo, const std::string& pStRutaDestino,
                        std::string& pStVarSdmlD, std::string& pStVarServD, bool pBoSoloSdml);
// Whether section ProgrSinCli of the settings lists the server program
// (case respected).
bool ListedWithoutClient(const platform::IniFile& ini, const std::string& server);

struct StructureCheck {
  std::string folder;       // the program folder {P}
  std::string destination;  // the release destination, as typed
  bool mass_mode = false;   // a folder that is no program is passed over
  bool include_service = false;  // "Incluir WCF"
};

// The structure checks of one program folder, in their order: fills p,
// sets solo_servidor for a program without a client, adds warnings to
// mensajes (whose prefix it sets in mass mode) and reports its two progress
// steps through advance. Answers false for a mass-mode folder that is no
// program folder; throws EPaquel with the first failure, and the platform's
// error when the service's source cannot be read.
bool CheckStructure(const StructureCheck& check, const platform::IniFile& ini, Program& p,
                       bool& solo_servidor, TPqStringList& mensajes,
                       const std::function<void(const std::string&)>& advance);

}  // namespace paquel
