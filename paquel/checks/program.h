// One program of the product as the packager sees it: the names derived from
// its folder, where its compiled files are, and where they go in the release.
#pragma once

#include <string>

namespace paquel {

struct Programa {
  std::string carpeta;   // {P}
  std::string codigo;    // {K}, the last 7 characters of the folder path
  std::string modulo;    // first 2 characters of the code, case as found
  std::string servidor;  // "M" + code
  std::string cliente;   // "C" + code
  std::string rel_cliente, rel_servidor, rel_host;  // release folders, empty when none
  std::string version_cliente;  // file version of the compiled client program
  std::string sdml;             // the compiled client program
  std::string exe;              // the compiled server
  std::string destino_sdml;     // client destination folder
  std::string destino_serv;     // server destination folder
  bool incluye_servicio = false;
};

}  // namespace paquel
