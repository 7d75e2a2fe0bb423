/*
 * Loads one project file so that it can be read and saved back byte for byte apart from the values
 * it changes. The constructor strips and remembers a UTF-8 or UTF-16 byte-order mark, parses the
 * text as a raw fragment, rejects texts that are not a single-root document, and then prepares
 * empty elements and quoted attributes so that saving reproduces them. GetInfo reads
 * configuration, output, namespace, icon, version and package data from the PropertyGroup children
 * of the project element. ChangeVersion and SetXMLPropertyValue edit through ChangeAndSave, which
 * writes the file only when something changed. Every write goes through Serialize, which restores
 * the original mark and encoding.
 */
#include "tornel/projectfile/dproj_parser.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "base/error.h"
#include "base/regex.h"
#include "base/strings.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tornel/projectfile/key_list.h"
#include "tornel/projectfile/xml_text.h"

namespace tornel {
namespace {

using base::Regex;

// Raw loading keeps every byte that the document does not change.
constexpr unsigned kParseFlags = pugi::parse_pi | pugi::parse_comments | pugi::parse_cdata |
                                 pugi::parse_ws_pcdata | pugi::parse_declaration |
                                 pugi::parse_doctype | pugi::parse_fragment;
// format_raw adds no indentation and format_no_escapes writes text as stored. Because parsing
// leaves entities unexpanded, this puts them back as they were read. The declaration is kept as a
// node, so pugixml must not add its own.
constexpr unsigned kSaveFlags =
    pugi::format_raw | pugi::format_no_declaration | pugi::format_no_escapes;

// Caseless, with "." also matching line breaks. Every pattern is searched anywhere in a condition,
// not matched against the whole of it.
constexpr unsigned kMatch = Regex::kCaseless | Regex::kDotAll;

// Groups whose condition names an OSX platform are skipped by both passes of GetInfo.
const Regex& OsxPattern() {
  static const Regex r("OSX\\d*", kMatch);
  return r;
}
// "Cfg_" followed by any digits, such as in '$(Cfg_2)'!=''.
const Regex& CfgPattern() {
  static const Regex r("Cfg\\_\\d*", kMatch);
  return r;
}
// Any condition containing "Base", including platform groups such as '$(Base_Win32)'!=''.
const Regex& BasePattern() {
  static const Regex r("Base", kMatch);
  return r;
}

bool IsPropertyGroup(pugi::xml_node n) {
  return n.type() == pugi::node_element && std::string_view(n.name()) == "PropertyGroup";
}

std::string ConditionOf(pugi::xml_node n) { return VariantToText(AttributeText(n, "Condition")); }

// Configuration name from a condition such as '$(Cfg_2)'!='': the text
// between the first "(" and the next ")".
std::string ConfigNameFromCondition(const std::string& cond) {
  std::string t = base::Trim(cond);
  size_t open = t.find('(');
  std::string rest = open == std::string::npos ? t : t.substr(open + 1);
  size_t close = rest.find(')');
  return close == std::string::npos ? std::string() : rest.substr(0, close);
}

std::string LineColumn(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
  size_t line_start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  size_t column = offset - (line_start == std::string_view::npos || offset == 0 ? 0 : line_start + 1) + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Fragment parsing keeps the whitespace around the project element, but also
// accepts texts that are no XML document; refuse those as the reader would.
void CheckDocumentShape(const pugi::xml_document& doc, const std::string& file) {
  // Whitespace text, comments, processing instructions and the declaration may surround the root.
  // Non-blank text, CDATA, no element, or several elements throw.
  int elements = 0;
  for (pugi::xml_node n : doc.children()) {
    if (n.type() == pugi::node_element) {
      ++elements;
    } else if (n.type() == pugi::node_cdata ||
               (n.type() == pugi::node_pcdata && !base::Trim(n.value()).empty())) {
      throw base::EDOMParseError("Error in \"" + file +
                                     "\": text is not allowed outside the root element");
    }
  }
  if (elements == 0)
    throw base::EDOMParseError("Error in \"" + file + "\": the document has no root element");
  if (elements > 1)
    throw base::EDOMParseError("Error in \"" + file +
                                   "\": only one top-level element is allowed");
}

// Prepares a raw document so that saving it writes what was read:
// - an element written as <X></X> has no children once parsed and would be
//   saved as <X/>; an empty text child keeps its original form;
// - attribute values are saved between double quotes, so a double quote
//   inside a value written between single quotes must become a reference
//   or the saved file would not be XML.
void KeepOriginalForms(pugi::xml_node root, std::string_view source) {
  struct Walker : pugi::xml_tree_walker {
    std::string_view src;
    bool for_each(pugi::xml_node& node) override {
      if (node.type() != pugi::node_element) return true;
      for (pugi::xml_attribute attr : node.attributes()) {
        std::string_view value = attr.value();
        // Only values that contain a double quote need rewriting. Because saving does not escape,
        // the inserted "&quot;" reaches the file as written. For example, 'a"b' is saved as
        // "a&quot;b".
        if (value.find('"') == std::string_view::npos) continue;
        std::string quoted;
        for (char c : value) quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
        attr.set_value(quoted.c_str());
      }
      // Only childless elements can have been written as <X></X>.
      if (node.first_child()) return true;
      // offset_debug points at the name just after "<". If the source does not hold "<" plus the
      // name there, the element is left alone.
      ptrdiff_t off = node.offset_debug();
      std::string_view name = node.name();
      if (off <= 0 || static_cast<size_t>(off) + name.size() > src.size() || src[off - 1] != '<' ||
          src.substr(static_cast<size_t>(off), name.size()) != name)
        return true;
      char quote = 0;
      // Scans the start tag up to its closing ">", skipping quoted attribute values that may
      // contain ">".
      for (size_t i = static_cast<size_t>(off) + name.size(); i < src.size(); ++i) {
        char c = src[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          // ">" not preceded by "/" means the source had a separate end tag. An empty text child
          // then makes the save write <X></X> rather than <X/>.
          if (src[i - 1] != '/') node.append_child(pugi::node_pcdata);
          break;
        }
      }
      return true;
    }
  } walker;
  walker.src = source;
  root.traverse(walker);
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

}  // namespace

TDprojParser::TDprojParser(std::string pStDprojFile) : FDprojFile(std::move(pStDprojFile)) {
  std::string bytes = platform::ReadFileBytes(FDprojFile);
  std::string text;
  // A UTF-8 mark is removed before parsing and remembered, so that Serialize writes it again.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    had_bom_ = true;
    text = bytes.substr(3);
  } else if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
    had_bom_ = true;
    encoding_ = bytes[0] == '\xFF' ? Encoding::kUtf16Le : Encoding::kUtf16Be;
    text = base::DecodeText(bytes).text;
  } else {
    // Bytes kept as they are, even when they are not UTF-8: the reader does
    // not need them decoded to give them back unchanged.
    text = std::move(bytes);
  }
  pugi::xml_parse_result result =
      FXMLDocument.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
  // The position is computed on the text that was parsed, so it does not count a removed mark.
  if (!result) {
    throw base::EDOMParseError("Error in \"" + FDprojFile + "\" at " +
                                   LineColumn(text, static_cast<size_t>(result.offset)) + ": " +
                                   result.description());
  }
  // The shape is checked first, so ProjectNode below always finds an element. KeepOriginalForms
  // needs the same text the offsets were taken from.
  CheckDocumentShape(FXMLDocument, FDprojFile);
  KeepOriginalForms(FXMLDocument, text);
}

std::string TDprojParser::FileName() const { return platform::ExtractFileName(FDprojFile); }

// Returns an empty node when there is no element.
pugi::xml_node TDprojParser::ProjectNode() const {
  // Whitespace, a declaration, comments or processing instructions may come
  // first; they are passed over here and saved back as they were.
  for (pugi::xml_node n : FXMLDocument.children())
    if (n.type() == pugi::node_element) return n;
  return {};
}

// Empty when the named child is missing; only the first child with that name is read.
std::string TDprojParser::ChildNodeValue(pugi::xml_node pParentNode,
                                         std::string_view pNodeName) const {
  pugi::xml_node child = pParentNode.child(std::string(pNodeName).c_str());
  if (!child) return {};
  return VariantToText(ElementText(child));
}

// Depth-first and in document order: every element with the name, at any depth.
std::vector<std::string> TDprojParser::ElementValues(std::string_view name) const {
  std::vector<std::string> values;
  const std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node node) {
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      if (name == child.name()) values.push_back(VariantToText(ElementText(child)));
      walk(child);
    }
  };
  walk(FXMLDocument);
  return values;
}

// Leaves RInfProj unchanged when the group has no VerInfo_Keys, but throws when the element exists
// and is empty. A missing FileVersion or ProductVersion key is parsed from an empty string.
void TDprojParser::GetVersion(pugi::xml_node pNode, TInfProj& RInfProj) const {
  pugi::xml_node keys = pNode.child("VerInfo_Keys");
  if (!keys) return;
  std::optional<std::string> raw = ElementText(keys);
  if (!raw || raw->empty())
    throw base::EXMLDocError("The element VerInfo_Keys has no text");
  std::string text = base::ToValidUtf8(*raw);
  RInfProj.Nombre = KeyListDisplayName(text);
  auto items = SplitKeyList(text, KeyListSplit::kAtSemicolonsAndBlanks);
  RInfProj.FileVersion = TInfVersion::Parse(KeyListValue(items, "FileVersion").value_or(""));
  RInfProj.ProductVersion =
      TInfVersion::Parse(KeyListValue(items, "ProductVersion").value_or(""));
}

TInfProj TDprojParser::GetInfo() const {
  TInfProj r;
  try {
    pugi::xml_node project = ProjectNode();

    // The release configuration first: the package groups below depend on it.
    for (pugi::xml_node child : project.children()) {
      std::string cond = ConditionOf(child);
      if (OsxPattern().Search(cond)) continue;
      if (IsPropertyGroup(child) && !cond.empty() && CfgPattern().Search(cond) &&
          base::UpperCase(base::Trim(ChildNodeValue(child, "DCC_Define"))) ==
              "RELEASE;$(DCC_DEFINE)")
        r.ConfigRelease = ConfigNameFromCondition(cond);
    }
    std::optional<Regex> release;
    // The release name becomes a pattern used to select package groups in the second pass.
    if (!base::Trim(r.ConfigRelease).empty()) release.emplace(r.ConfigRelease, kMatch);

    std::vector<std::string> packages;
    for (pugi::xml_node child : project.children()) {
      std::string cond = ConditionOf(child);
      if (OsxPattern().Search(cond)) continue;
      if (!IsPropertyGroup(child)) continue;
      // The unconditioned group gives Config and Platform. They must come before the Base group,
      // whose ExeOutput and platform lookup use them. For example, Win32 and Release give
      // ".\Win32\Release".
      if (!child.attribute("Condition")) {
        r.Config = ChildNodeValue(child, "Config");
        r.ProjPlatform = ChildNodeValue(child, "Platform");
      }
      if (cond == "'$(Base)'!=''") {
        r.OutputExt = ChildNodeValue(child, "OutputExt");
        std::string platform_dir = r.ProjPlatform;
        // A project-relative path for the Windows build, so "\" whatever the host.
        if (platform_dir.empty() || platform_dir.back() != '\\') platform_dir += '\\';
        r.ExeOutput = ".\\" + platform_dir + r.Config;
        r.DcuOutput = ChildNodeValue(child, "DCC_DcuOutput");
        r.NameSpace =
            base::ReplaceAll(ChildNodeValue(child, "DCC_Namespace"), "$(DCC_Namespace)", "", true);
        r.MainIcon = ChildNodeValue(child, "Icon_MainIcon");
        GetVersion(child, r);
      }
      // The platform's own base group puts its namespaces in front of those of the Base group.
      if (cond == "'$(Base_" + r.ProjPlatform + ")'!=''") {
        r.NameSpace = base::ReplaceAll(ChildNodeValue(child, "DCC_Namespace") + r.NameSpace,
                                           "$(DCC_Namespace)", "", true);
      }
      if (cond.empty()) continue;
      // Packages are read only from groups whose condition mentions Base or the release
      // configuration.
      if (!BasePattern().Search(cond) && !(release && release->Search(cond))) continue;
      // The first non-empty UsePackages decides whether packages are used.
      if (!r.BoUsaPackage) {
        std::string use = base::Trim(ChildNodeValue(child, "UsePackages"));
        if (!use.empty()) r.BoUsaPackage = base::UpperCase(use) == "TRUE";
      }
      std::string list = base::Trim(ChildNodeValue(child, "DCC_UsePackage"));
      if (list.empty()) continue;
      list = base::ReplaceAll(list, ";$(DCC_UsePackage)", "", true);
      for (const std::string& item : SplitKeyList(list, KeyListSplit::kAtSemicolons)) {
        // When ValidPackages is not empty it filters the list. Duplicates are dropped and
        // first-seen order is kept.
        if (!ValidPackages.empty() && !base::ContainsText(ValidPackages, item)) continue;
        if (!base::ContainsText(packages, item)) packages.push_back(item);
      }
    }
    if (!packages.empty()) r.Package = JoinKeyList(packages);
  } catch (const std::exception& e) {
    // Any failure reaches the caller as base::Error, with the exception's class name prepended.
    throw base::Error(std::string(base::ClassNameOf(e)) + ": " + e.what());
  }
  return r;
}

// Runs the change and saves only if it reported a change. If the change throws after something was
// already changed, the partial change is still saved. A failure of that save is appended to the
// message, and the original exception is rethrown with the prefix. A failure inside the first save
// is not retried.
void TDprojParser::ChangeAndSave(std::string_view failure_prefix,
                                 const std::function<void(bool& changed)>& change) {
  bool changed = false, saving = false;
  try {
    change(changed);
    if (changed) {
      saving = true;
      SaveFile();
    }
  } catch (const std::exception& e) {
    std::string message =
        std::string(failure_prefix) + base::ClassNameOf(e) + ". " + e.what();
    // What was changed before the failure still reaches the file.
    if (changed && !saving) {
      try {
        SaveFile();
      } catch (const std::exception& s) {
        message += std::string(" (") + s.what() + ")";
      }
    }
    base::RethrowWithMessage(e, message);
  }
}

void TDprojParser::ChangeVersion(bool pBoModVersion) {
  // False leaves the file untouched.
  if (!pBoModVersion) return;
  ChangeAndSave("Error al cambiar la versión del proyecto: ", [&](bool& changed) {
    for (pugi::xml_node child : ProjectNode().children()) {
      if (pugi::xml_node major = child.child("VerInfo_MajorVer")) {
        std::string text = std::to_string(FFileVersion.MajorVersion);
        if (ElementText(major) != text) {
          SetElementText(major, text);
          changed = true;
        }
      }
      if (pugi::xml_node keys = child.child("VerInfo_Keys")) {
        // Worked on as written, so that the other keys keep their escapes.
        std::optional<std::string> escaped = EscapedElementText(keys);
        if (!escaped || escaped->empty())
          throw base::EXMLDocError("The element VerInfo_Keys has no text");
        std::string text =
            SetEscapedKeyListValues(*escaped, {{"FileVersion", FFileVersion.ToString()},
                                               {"ProductVersion", FProductVersion.ToString()}});
        if (text != *escaped) {
          SetEscapedElementText(keys, text);
          changed = true;
        }
      }
    }
  });
}

void TDprojParser::SetXMLPropertyValue(std::string_view ConditionPattern,
                                       std::string_view ChildNodeName, std::string_view Value) {
  // Elements other than PropertyGroup are searched too; a PropertyGroup is searched only when its
  // condition matches the pattern. Every matching child whose text differs is set.
  ChangeAndSave("Error al establecer el icono de la aplicación. ", [&](bool& changed) {
    const Regex pattern(ConditionPattern, kMatch);
    const std::string name(ChildNodeName);
    for (pugi::xml_node child : ProjectNode().children()) {
      if (child.type() != pugi::node_element) continue;
      if (base::UpperCase(base::Trim(child.name())) == "PROPERTYGROUP" &&
          !pattern.Search(ConditionOf(child)))
        continue;
      pugi::xml_node target = child.child(name.c_str());
      if (!target) continue;
      if (ElementText(target).value_or("") != Value) {
        SetElementText(target, Value);
        changed = true;
      }
    }
  });
}

std::string TDprojParser::Serialize() const {
  StringWriter writer;
  // The mark is written only if the file had one, and the text is saved in the encoding it was
  // read in.
  unsigned flags = kSaveFlags | (had_bom_ ? pugi::format_write_bom : 0u);
  pugi::xml_encoding enc = encoding_ == Encoding::kUtf16Le   ? pugi::encoding_utf16_le
                           : encoding_ == Encoding::kUtf16Be ? pugi::encoding_utf16_be
                                                             : pugi::encoding_utf8;
  FXMLDocument.save(writer, "", flags, enc);
  return std::move(writer.out);
}

void TDprojParser::SaveFile() {
  const std::string bytes = Serialize();
  try {
    platform::WriteFileAtomic(FDprojFile, bytes);
  } catch (const base::Error&) {
    // Only a read-only file gets a second attempt. The attribute is cleared first, and a failure
    // on the second attempt propagates.
    if (!FileIsReadOnly(FDprojFile)) throw;
    SetReadOnly(FDprojFile, false);
    platform::WriteFileAtomic(FDprojFile, bytes);
  }
}

}  // namespace tornel
