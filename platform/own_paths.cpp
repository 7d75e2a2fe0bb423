/*
 * Derives the executable's folder and sibling file names from ExecutablePath.
 */
#include "platform/own_paths.h"

#include "platform/paths.h"

namespace platform {

std::string ExecutableDir() { return ExtractFilePath(ExecutablePath()); }

std::string SiblingFile(std::string_view ext) { return ChangeFileExt(ExecutablePath(), ext); }

}  // namespace platform
