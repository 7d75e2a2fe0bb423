/*
 * Lays out one program's folder tree on disk for tests. BuildProgram derives the client folder
 * name (C plus the code) and the server folder name (M plus the code) and writes the same project
 * file into both. As the spec's flags ask, it then adds small source files, a group project, and
 * PE files whose versions Pe takes from the spec. WriteText creates the folders above each file it
 * writes, so the writes need no order among themselves.
 */
#include "testsupport/program_fixture.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "base/dates.h"
#include "platform/paths.h"
#include "testsupport/dproj_fixture.h"
#include "testsupport/pe_file.h"
#include "testsupport/temp_dir.h"

namespace testsupport {
namespace {

// Takes a "/"-separated path, converts it to the system's form, creates any missing folders above
// it and replaces the file; a failed open or write leaves the stream failed and throws
// runtime_error naming the native path.
void WriteText(const std::string& slashed, const std::string& text) {
  const std::string path = platform::NativePath(slashed);
  std::filesystem::create_directories(FsPath(path).parent_path());
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The file version is the spec's four numbers while the product version keeps only the first, so
// version {26, 0, 1, 1} gives product version 26.0.0.0.
PeFileSpec Pe(const ProgramSpec& shape) {
  PeFileSpec pe;
  pe.file_version = shape.version;
  pe.product_version = {shape.version[0], 0, 0, 0};
  return pe;
}

}  // namespace

// For a current two-digit year of 26 this gives {26, 0, 1, 1}.
std::array<uint16_t, 4> ThisYearsVersion() {
  return {static_cast<uint16_t>(base::CurrentTwoDigitYear()), 0, 1, 1};
}

std::string BuildProgram(const std::string& parent, const ProgramSpec& shape) {
  const std::string p = platform::NativePath(parent + "/" + shape.code);
  const std::string c = "C" + shape.code, s = "M" + shape.code;
  DprojSpec dproj;
  dproj.icon = "M:\\ICONOS Y LOGOS\\Nuevos Logos Morvel\\Morvel.ico";
  dproj.release_use_packages = "true";
  dproj.file_version = std::to_string(shape.version[0]) + "." + std::to_string(shape.version[1]) +
                       "." + std::to_string(shape.version[2]) + "." + std::to_string(shape.version[3]);
  WriteText(p + "/" + c + "/" + c + ".dproj", DprojText(dproj));
  WriteText(p + "/" + s + "/" + s + ".dproj", DprojText(dproj));
  // The client program uses one unit with its form, and the server program has its data module;
  // every line ends in CR LF.
  if (shape.sources) {
    const std::string u = "U" + shape.code;
    WriteText(p + "/" + c + "/" + c + ".dpr",
              "program " + c + ";\r\n\r\nuses\r\n  Forms,\r\n  " + u + " in '" + u +
                  ".pas' {Frm" + shape.code + "};\r\n\r\nbegin\r\n  Application.Run;\r\nend.\r\n");
    WriteText(p + "/" + c + "/" + u + ".pas",
              "unit " + u + ";\r\n\r\ninterface\r\n\r\nuses Forms;\r\n\r\nimplementation\r\n\r\nend.\r\n");
    WriteText(p + "/" + c + "/" + u + ".dfm",
              "inherited Frm" + shape.code + ": TFrm" + shape.code + "\r\n  Caption = 'Programa'\r\n"
              "  object MNotas1: TMNotas\r\n    TituloForma = 'Programa'\r\n  end\r\n"
              "  object frxPDFExport1: TfrxPDFExport\r\n    UseFileCache = True\r\n  end\r\nend\r\n");
    WriteText(p + "/" + s + "/" + s + ".dpr",
              "program " + s + ";\r\n\r\nbegin\r\n  Application.Title := 'Servidor';\r\n"
              "  Application.Run;\r\nend.\r\n");
    WriteText(p + "/" + s + "/" + s + "DmrImp.pas", "unit " + s + "DmrImp;\r\n\r\ninterface\r\n\r\nend.\r\n");
    WriteText(p + "/" + s + "/" + s + "DmrImp.dfm",
              "object DmrImp: TDmrImp\r\n  object SDatabase1: SDatabase\r\n    Connected = False\r\n"
              "  end\r\nend\r\n");
  }
  if (shape.group_project) WriteText(p + "/G" + shape.code + ".groupproj", "<Project/>\r\n");
  // Compiled files go under <folder>/<release>/Release/, for example
  // CGNABCDE/Win32/Release/CGNABCDE.sdml, while the service host has its own folder named after
  // the server folder plus S.
  const std::string rel = "/" + shape.release + "/Release/";
  if (shape.client_program) WritePeFile(p + "/" + c + rel + c + ".sdml", Pe(shape));
  if (shape.server) WritePeFile(p + "/" + s + rel + s + ".exe", Pe(shape));
  if (shape.service_host) WritePeFile(p + "/" + s + "S" + rel + s + "S.exe", Pe(shape));
  // The service folder lies inside the server folder and holds two libraries, a .svc file naming
  // the server, and a C# source with InicializaServer() repeated inicializa_server times; a count
  // of zero or less leaves the namespace empty.
  if (shape.service) {
    const std::string w = p + "/" + s + "/" + s + "Service/";
    WritePeFile(w + s + "BD/bin/Release/" + s + "BD.dll", Pe(shape));
    WritePeFile(w + s + "WCF/bin/Release/" + s + "WCF.dll", Pe(shape));
    WriteText(w + s + "WCF/" + s + ".svc", "<%@ ServiceHost Service=\"" + s + "\" %>\r\n");
    std::string source = "namespace " + s + "BD {\r\n";
    for (int i = 0; i < shape.inicializa_server; ++i) source += "  InicializaServer();\r\n";
    WriteText(w + s + "BD/" + s + "BD.cs", source + "}\r\n");
  }
  return p;
}

}  // namespace testsupport
