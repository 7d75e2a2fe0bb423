#include "tornel/driver/unit_folders.h"

#include <algorithm>
#include <exception>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/strings.h"

namespace tornel {
namespace {

std::string XmlText(std::string text) {
  for (const auto& [escaped, plain] : {std::pair<const char*, const char*>{"&lt;", "<"},
                                       {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}})
    text = platform::ReplaceAll(text, escaped, plain, false);
  return text;
}

bool IsAbsolute(const std::string& path) {
  return (!path.empty() && platform::IsPathDelimiter(path[0])) || (path.size() > 1 && path[1] == ':');
}

}  // namespace

std::vector<std::string> UnitFolders(const std::string& dproj_path) {
  std::string text;
  try {
    text = platform::ReadFileBytes(dproj_path);
  } catch (const std::exception&) {
    return {""};
  }
  const std::string open = "<DCC_DcuOutput>", close = "</DCC_DcuOutput>";
  const std::string project_dir = platform::ExtractFilePath(dproj_path);
  std::vector<std::string> folders;
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    at += open.size();
    const size_t end = text.find(close, at);
    if (end == std::string::npos) break;
    std::string value = platform::Trim(XmlText(text.substr(at, end - at)));
    at = end;
    if (value.empty()) continue;
    value = platform::ReplaceAll(value, "$(Platform)", "Win32", true);
    value = platform::ReplaceAll(value, "$(Config)", "Release", true);
    value = platform::NativePath(value);
    if (!IsAbsolute(value)) value = platform::JoinPath(project_dir, value);
    folders.push_back(platform::UpperCase(platform::ExcludeTrailingPathDelimiter(platform::ExpandFileName(value))));
  }
  if (folders.empty()) return {""};
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  return folders;
}

}  // namespace tornel
