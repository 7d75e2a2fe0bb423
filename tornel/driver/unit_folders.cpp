/*
 * Turns a project file into a key of unit output folders for comparison between builds. It
 * collects the non-blank DCC_DcuOutput values with $(Platform) and $(Config) filled in, makes each
 * one absolute against the project's folder, normalizes and upper-cases them, then sorts them and
 * drops duplicates. A parse exception, or no usable value, gives the single empty string.
 */
#include "tornel/driver/unit_folders.h"

#include <algorithm>
#include <exception>

#include "base/strings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tornel/projectfile/dproj_parser.h"

namespace tornel {
namespace {

bool IsAbsolute(const std::string& path) {
  // A path is absolute when it starts with a delimiter, such as "/x", or has a drive colon second,
  // such as "C:x".
  return (!path.empty() && platform::IsPathDelimiter(path[0])) || (path.size() > 1 && path[1] == ':');
}

}  // namespace

std::vector<std::string> UnitFolders(const std::string& dproj_path) {
  std::vector<std::string> values;
  try {
    values = TDprojParser(dproj_path).ElementValues("DCC_DcuOutput");
  } catch (const std::exception&) {
    return {""};
  }
  const std::string project_dir = platform::ExtractFilePath(dproj_path);
  std::vector<std::string> folders;
  for (std::string value : values) {
    value = base::Trim(value);
    if (value.empty()) continue;
    value = base::ReplaceAll(value, "$(Platform)", "Win32", true);
    value = base::ReplaceAll(value, "$(Config)", "Release", true);
    value = platform::NativePath(value);
    if (!IsAbsolute(value)) value = platform::JoinPath(project_dir, value);
    // For example, "dcu/$(Config)" in a project under /src/CX becomes "/SRC/CX/DCU/RELEASE". The
    // trailing delimiter is stripped so that "dcu/" and "dcu" give the same key.
    folders.push_back(base::UpperCase(platform::ExcludeTrailingPathDelimiter(platform::ExpandFileName(value))));
  }
  if (folders.empty()) return {""};
  // std::unique removes only adjacent repeats, so the sort must come first.
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  return folders;
}

}  // namespace tornel
