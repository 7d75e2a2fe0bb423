// What one program's turn in a packaging run came to, as build jobs read
// it: its names and versions, the archive made (with what verifies a copy of
// it), and every line of the report with its kind and, for the checks that
// can place one, its finding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "paquel/checks/check_rules.h"

namespace paquel {

struct ProgramReport {
  std::string folder;
  std::string code;    // empty when the folder gave no names
  std::string server;  // "M" + code
  std::string client;  // "C" + code; empty for a program without a client
  std::string server_version;  // of the compiled server; empty when unknown
  std::string client_version;  // of the compiled client program; empty when unknown

  struct Archive {
    std::string path;
    size_t entries = 0;
    uint64_t size = 0;
    std::string sha256;  // lower-case hexadecimal
  };
  std::optional<Archive> archive;

  bool failed = false;  // an error ended the program's turn
  double seconds = 0;   // its checks and its packaging

  enum class Kind { kError, kWarning, kInfo };
  struct Message {
    std::string text;  // as the report has it (with the prefix in mass mode)
    Kind kind = Kind::kWarning;
    std::optional<Finding> finding;
  };
  std::vector<Message> messages;
};

}  // namespace paquel
