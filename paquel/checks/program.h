// One program of the product as the packager sees it: the names derived from
// its folder, where its compiled files are, and where they go in the release.
#pragma once

#include <string>

namespace paquel {

// A project file as the project checks found it: its path as on the disk and
// its version key list (VerInfo_Keys); empty when it was not read.
struct ProjectVersion {
  std::string dproj;
  std::string keys;
};

struct Program {
  std::string folder;  // {P}
  std::string code;    // {K}, the last 7 characters of the folder path
  std::string module;  // first 2 characters of the code, case as found
  std::string server;  // "M" + code
  std::string client;  // "C" + code
  // Release folders of the client, the server and the service host; empty
  // when there is none.
  std::string client_release, server_release, host_release;
  std::string client_version;      // file version of the compiled client program
  std::string client_program;      // the compiled client program ({R1}/{C}.sdml)
  std::string server_program;      // the compiled server ({R2}/{S}.exe)
  std::string client_destination;  // client destination folder
  std::string server_destination;  // server destination folder
  bool with_service = false;       // the service is checked and delivered
  // The project files, read once by the checks for the packaging's version
  // checks.
  ProjectVersion client_project, server_project;
};

}  // namespace paquel
