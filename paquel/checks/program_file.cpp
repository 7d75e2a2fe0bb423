/*
 * Lists the source files that a program file's uses clause pulls in, or, for the server's program
 * file, only requires that it set the application title. The file is read whole and split into
 * lines. For a client program, each quoted path in the clause gives a unit path and its
 * lower-cased form twin. Both are joined to the program file's folder and appended to the caller's
 * list in clause order.
 */
#include "paquel/checks/program_file.h"

#include "base/regex.h"
#include "base/strings.h"
#include "paquel/checks/check_rules.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace paquel {
namespace {

constexpr const char* kUrerrlq2 = "URERRLQ2.pas";

// Splits on LF, CR or CRLF and drops the breaks. A text that ends with a break gives no empty last
// line, and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The file name of a path written in the sources: after the last "\" or ":".
std::string FileNameInSource(const std::string& path) {
  size_t cut = path.find_last_of("\\:/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Paths in the sources are Windows paths: "\" separates folders.
std::string PathLocal(std::string path) {
  for (char& c : path)
    if (c == '\\') c = platform::kPathDelim;
  return path;
}

}  // namespace

void DesglosarDpr(const std::string& pStRutaDpr, const std::string& pStNomProg,
                  std::vector<std::string>& pSlObjDpr) {
  const std::vector<std::string> lines = Lines(platform::ReadTextFile(pStRutaDpr).text);
  // The server's program file is told apart from the client's by its name alone, compared without
  // regard to case: for program GNABCDE, mgnabcde.DPR qualifies.
  if (base::LowerCase(platform::ExtractFileName(pStRutaDpr)) ==
      base::LowerCase("M" + pStNomProg + ".dpr")) {
    static const base::Regex kTitulo("Application.Title\\s", base::Regex::kCaseless);
    std::string text;
    // Rejoined with CRLF so that a title assignment ending its line still has the whitespace that
    // the pattern needs after Title.
    for (const std::string& line : lines) text += line + "\r\n";
    if (!kTitulo.Search(text))
      Fail("En el servidor, en la configuracion del proyecto no ha asignado la propiedad "
           "appearance -> title",
           {Rule::kServerWithoutTitle, pStRutaDpr, 0});
    return;
  }

  // The clause runs from the line after a line that is exactly "uses" up to
  // the first line that holds ";".
  std::string clause;
  // Zero means no uses line has been seen yet, so a uses on the very first line never opens the
  // clause.
  size_t marker = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (marker > 0) {
      clause += lines[i];
      if (lines[i].find(';') != std::string::npos) break;
    }
    if (lines[i] == "uses") marker = i;
  }

  const std::string folder = platform::ExtractFileDir(pStRutaDpr);
  size_t start = 0;
  // The clause lines are joined without separators and cut at commas. Items without a quote, such
  // as a bare unit name, add nothing, and an unclosed quote runs to the item's end.
  while (start <= clause.size() && !clause.empty()) {
    size_t comma = clause.find(',', start);
    std::string item = clause.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? clause.size() + 1 : comma + 1;
    size_t open = item.find('\'');
    if (open == std::string::npos) continue;
    size_t close = item.find('\'', open + 1);
    std::string unit = item.substr(open + 1, close == std::string::npos ? std::string::npos
                                                                       : close - open - 1);
    const std::string name = FileNameInSource(unit);
    // A path on drive M or m is skipped unless its name is exactly URERRLQ2.pas. That unit is
    // listed as written but gets no form twin.
    const bool drive_m = unit.size() >= 2 && unit[1] == ':' && (unit[0] == 'M' || unit[0] == 'm');
    if (drive_m && name != kUrerrlq2) continue;
    pSlObjDpr.push_back(folder + platform::kPathDelim + PathLocal(unit));
    if (name != kUrerrlq2)
      pSlObjDpr.push_back(folder + platform::kPathDelim +
                          platform::ChangeFileExt(PathLocal(base::LowerCase(unit)), ".dfm"));
  }
}

}  // namespace paquel
