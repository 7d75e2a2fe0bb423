#include "paquel/checks/project_checks.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

#include <pugixml.hpp>

#include "base/delimited_text.h"
#include "base/error.h"
#include "base/regex.h"
#include "base/strings.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"
#include "platform/pe_version_file.h"

namespace paquel {
namespace {

// Whitespace and comments are kept as nodes; the project element is the
// first top-level element, whatever comes before it.
constexpr unsigned kParseFlags = pugi::parse_full | pugi::parse_ws_pcdata;

constexpr int kMaxConfiguraciones = 20;
constexpr std::string_view kMarcaRelease = "RELEASE;$(DCC_DEFINE)";
constexpr char kCondicionBase[] = "'$(Base)'!=''";
constexpr char kCondicionCfg1[] = "'$(Cfg_1)'!=''";

std::string LineColumn(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  const auto before = text.substr(0, offset);
  const size_t line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  const size_t last_break = before.rfind('\n');
  const size_t column = offset - (last_break == std::string_view::npos ? 0 : last_break + 1) + 1;
  return "línea " + std::to_string(line) + ", columna " + std::to_string(column);
}

void LoadProject(const std::string& path, pugi::xml_document& doc) {
  const std::string bytes = platform::ReadFileBytes(path);
  std::string text;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    text = base::DecodeText(bytes).text;
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    text = bytes.substr(3);
  } else {
    // Without a mark the bytes stay as they are: each value read is decoded
    // on its own, so one Windows-1252 value does not change how the others
    // read.
    text = bytes;
  }
  const pugi::xml_parse_result result =
      doc.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
  if (!result) {
    throw base::EDOMParseError("Error en \"" + path + "\", " +
                                   LineColumn(text, static_cast<size_t>(result.offset)) + ": " +
                                   result.description());
  }
}

pugi::xml_node FirstChildElement(pugi::xml_node parent, const std::string& name) {
  for (pugi::xml_node n : parent.children())
    if (n.type() == pugi::node_element && name == n.name()) return n;
  return {};
}

// The text of a property element, as a value converted to text: an element
// without text (or holding other elements) has no value to give.
std::string ElementValue(pugi::xml_node element, const std::string& path) {
  std::optional<std::string> text;
  for (pugi::xml_node n : element.children()) {
    if (n.type() == pugi::node_element) {
      throw base::EConvertError("No se pudo leer el valor de " + std::string(element.name()) +
                                    " en " + path + ": el elemento contiene otros elementos");
    }
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
      text = text.value_or("") + n.value();
  }
  if (!text) {
    throw base::EConvertError("No se pudo leer el valor de " + std::string(element.name()) +
                                  " en " + path + ": el elemento no tiene texto");
  }
  return base::ToValidUtf8(*text);
}

// The text of pStNodo in the first group with exactly this condition that
// has it; nullopt when none has.
std::optional<std::string> PropertyText(const pugi::xml_document& doc, const std::string& path,
                                        const std::string& nodo, const std::string& condicion) {
  const pugi::xml_node project = doc.find_child(
      [](pugi::xml_node n) { return n.type() == pugi::node_element; });
  if (!project) return std::nullopt;
  for (pugi::xml_node group : project.children()) {
    if (group.type() != pugi::node_element || std::string_view(group.name()) != "PropertyGroup")
      continue;
    const pugi::xml_attribute attr = group.attribute("Condition");
    if (!attr || base::ToValidUtf8(attr.value()) != condicion) continue;
    const pugi::xml_node element = FirstChildElement(group, nodo);
    if (!element) continue;
    return ElementValue(element, path);
  }
  return std::nullopt;
}

// The value of a key in a "Key=Value;..." list: the first item whose key
// equals it without regard to case; an item without "=" has no key.
std::optional<std::string> KeyValue(const std::vector<std::string>& items, std::string_view key) {
  for (const std::string& item : items) {
    const size_t eq = item.find('=');
    if (eq != std::string::npos && base::SameText(std::string_view(item).substr(0, eq), key))
      return item.substr(eq + 1);
  }
  return std::nullopt;
}

std::string Join(const std::string& folder, const std::string& name) {
  return platform::IncludeTrailingPathDelimiter(folder) + name;
}

// A project lies in a folder of its own name: {P}/<name>/<name>.dproj.
std::string ProjectFile(const std::string& folder, const std::string& name) {
  return platform::ResolveCase(Join(Join(folder, name), name + ".dproj"));
}

}  // namespace

namespace {

// ValidarDproj over a project already loaded from pStRutaDproj.
std::string PropertyOf(const pugi::xml_document& doc, const std::string& pStRutaDproj,
                       const std::string& pStNodo, const std::string& pStCondicion,
                       const std::string& pStExpresion, bool pBoPropEspec, int pInContador) {
  // The release-configuration search walks the numbered groups in one
  // loaded document instead of loading the file once per group.
  std::string condicion = pStCondicion;
  int contador = pInContador;
  while (true) {
    const std::optional<std::string> text = PropertyText(doc, pStRutaDproj, pStNodo, condicion);
    if (!text) return "0";
    if (!pBoPropEspec) {
      if (pStExpresion.empty()) return *text;
      const base::Regex regex(pStExpresion, base::Regex::kCaseless | base::Regex::kDotAll);
      return regex.Search(*text) ? "1" : "0";
    }
    if (++contador > kMaxConfiguraciones) return "0";
    if (base::UpperCase(base::Trim(*text)) == kMarcaRelease) return condicion;
    condicion = base::ReplaceAll(condicion, std::to_string(contador),
                                     std::to_string(contador + 1), false);
  }
}

}  // namespace

std::string ValidarDproj(const std::string& pStRutaDproj, const std::string& pStNodo,
                         const std::string& pStCondicion, const std::string& pStExpresion,
                         bool pBoPropEspec, int pInContador) {
  pugi::xml_document doc;
  LoadProject(pStRutaDproj, doc);
  return PropertyOf(doc, pStRutaDproj, pStNodo, pStCondicion, pStExpresion, pBoPropEspec, pInContador);
}

constexpr std::string_view kVacio = " se encuentra vacio, verifique...";
constexpr std::string_view kIncompleto = " se encuentra vacio o el valor no esta completo, verifique...";

void VersionDproj(const std::string& pStVersion, const std::string& pStTipArch,
                  const std::string& archivo) {
  const std::vector<std::string> items =
      base::SplitDelimited(pStVersion, ';', base::Delimiting::kStrict);
  const auto vacio = [&](std::string_view key, std::string_view ending) {
    Fail("En la version del " + pStTipArch + " el \"" + std::string(key) + "\"" + std::string(ending),
         {ending == kIncompleto ? Rule::kFileDescriptionShort : Rule::kVersionKeyEmpty, archivo, 0});
  };
  constexpr size_t kMinDescripcion = 5;

  for (const std::string_view key :
       {"CompanyName", "FileDescription", "LegalCopyright", "LegalTrademarks", "ProductVersion",
        "Comments"}) {
    const std::string value = KeyValue(items, key).value_or("");
    if (key == "FileDescription") {
      if (base::Utf8Length(value) < kMinDescripcion) vacio(key, kIncompleto);
    } else if (value.empty()) {
      vacio(key, kVacio);
    }
  }
}

void TraducirNum(int16_t pSmResult, const std::string& pStNomUnidad,
                 const std::vector<std::string>& gSlObjCone, const std::string& archivo, int linea) {
  switch (pSmResult) {
    case 1:
      Fail("La SDML tiene la conexion Abierta, en la unidad " + pStNomUnidad + " Verifique...",
           {Rule::kClientConnectionOpen, archivo, linea});
    case 3: {
      std::string objetos;
      for (const std::string& objeto : gSlObjCone) objetos += objeto + "\r\n";
      Fail("La Unidad " + pStNomUnidad + " tiene los siguientes SclientDataSet conectados " + objetos +
               "\r\n" + " Verifique...",
           {Rule::kDataSetConnected, archivo, linea});
    }
    case 5:
      Fail("No se encontro componente de exportacion a WORD en la unidad " + pStNomUnidad,
           {Rule::kNoWordExport, archivo, linea});
    case 6:
      Fail("En la unidad " + pStNomUnidad + " se encuentra asociado el evento OnCreate como Nil," +
               " esto puede ocasionar errores con el ancestro, Revise el DFM...",
           {Rule::kOnCreateNil, archivo, linea});
    case 8:
      Fail("En la unidad " + pStNomUnidad + " el CdsGnEmpre se encuentra activo",
           {Rule::kCdsGnEmpreActive, archivo, linea});
    default:
      return;
  }
}

std::string GetFileVersion(const std::string& AFileName) {
  const std::optional<base::PeVersion> version = platform::ReadPeVersion(AFileName);
  return version ? base::VersionText(version->file) : std::string();
}

uint16_t GetProductVersion(const std::string& AFileName, const std::string& pStTipVersion) {
  const std::optional<base::PeVersion> version = platform::ReadPeVersion(AFileName);
  if (!version) return 0;  // the year rule then warns, as for a very old program
  return pStTipVersion == "N" ? version->file[1] : version->file[0];
}

namespace {

// The project files one check reads, each loaded once for all the
// properties read from it (a project file is tens of kilobytes of XML).
class LoadedProjects {
 public:
  const pugi::xml_document& Of(const std::string& dproj) {
    auto it = docs_.find(dproj);
    if (it != docs_.end()) return it->second;
    pugi::xml_document doc;
    LoadProject(dproj, doc);  // a file that fails is not kept: it fails again
    return docs_.emplace(dproj, std::move(doc)).first->second;
  }

 private:
  std::map<std::string, pugi::xml_document> docs_;
};

// A property read from a project file; a file that cannot be read fails
// with the reader's own error, placed at the file.
std::string ReadProperty(LoadedProjects& projects, const std::string& dproj, const std::string& nodo,
                         const std::string& condicion, const std::string& expresion, bool especial) {
  const Finding aqui{Rule::kProjectUnreadable, dproj, 0};
  try {
    return PropertyOf(projects.Of(dproj), dproj, nodo, condicion, expresion, especial, 0);
  } catch (const base::EFOpenError& e) {
    throw PlacedError<base::EFOpenError>(e, aqui);
  } catch (const base::EDOMParseError& e) {
    throw PlacedError<base::EDOMParseError>(e, aqui);
  } catch (const base::EConvertError& e) {
    throw PlacedError<base::EConvertError>(e, aqui);
  }
}

}  // namespace

ProjectVersions ValidarPropiedadesProyecto(const ProjectToCheck& project) {
  const std::string servidor = "M" + project.gStNomPrograma;
  const std::string dproj_servidor = ProjectFile(project.folder, servidor);
  LoadedProjects projects;
  ProjectVersions versions;

  if (ReadProperty(projects, dproj_servidor, "Icon_MainIcon", kCondicionBase,
                   "(morvel|" + servidor + ")", false) == "0")
    Fail("El servidor no tiene el Icono de MORVEL asignado, Verifique...",
         {Rule::kServerIcon, dproj_servidor, 0});
  versions.server = {dproj_servidor,
                     ReadProperty(projects, dproj_servidor, "VerInfo_Keys", kCondicionBase, "", false)};
  VersionDproj(versions.server.keys, "servidor", dproj_servidor);
  if (project.server_only) return versions;

  const std::string dproj_cliente = ProjectFile(project.folder, "C" + project.gStNomPrograma);
  versions.client = {dproj_cliente,
                     ReadProperty(projects, dproj_cliente, "VerInfo_Keys", kCondicionBase, "", false)};
  VersionDproj(versions.client.keys, "cliente", dproj_cliente);
  if (!project.ChkPackage) return versions;

  // Only the release configuration's own group counts: a value inherited
  // from the base group is not what the release build is checked against.
  const std::string release =
      ReadProperty(projects, dproj_cliente, "DCC_Define", kCondicionCfg1, "", true);
  if (ReadProperty(projects, dproj_cliente, "UsePackages", release, "true", false) == "0")
    Fail("No tiene chequeado los pakages en el proyecto, Verifique...",
         {Rule::kPackagesUnchecked, dproj_cliente, 0});
  return versions;
}

void ValidarVersionPrograma(const std::string& server_exe, const std::string& client_version,
                            bool solo_servidor, TPqStringList& mensajes, int current_year) {
  const std::string& exe = server_exe;
  if (!solo_servidor && GetFileVersion(exe) != client_version)
    mensajes.Add("las Version de la SDML es Diferente a la del Servidor", {Rule::kClientServerVersions, exe, 0});

  const int anio = current_year % 100;
  const uint16_t mayor = GetProductVersion(exe, "M");
  if (anio > mayor) {
    mensajes.Add("las Version programa es " + std::to_string(mayor) + " estamos en el año " +
                 std::to_string(current_year) + " la version deberia ser " +
                     std::to_string(anio) + ", Verifique...",
                 {Rule::kVersionYear, exe, 0});
  }
}

namespace {

// A version text as the four numbers it stands for, read leniently (missing
// parts are 0); empty when it holds no digit at all.
std::string NormalVersion(const std::string& text) {
  if (text.find_first_of("0123456789") == std::string::npos) return {};
  int32_t parts[4] = {0, 0, 0, 0};
  for (size_t i = 0, start = 0; i < 4; ++i) {
    const size_t dot = text.find('.', start);
    parts[i] = base::LenientToInt(text.substr(start, dot == std::string::npos ? dot : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." +
         std::to_string(parts[2]) + "." + std::to_string(parts[3]);
}

}  // namespace

void CheckBuiltVersion(const ProjectVersion& project, const std::string& built, TPqStringList& messages) {
  const std::string version_compilada = GetFileVersion(built);
  if (version_compilada.empty()) return;
  const std::string version_proyecto = base::Trim(
      KeyValue(base::SplitDelimited(project.keys, ';', base::Delimiting::kStrict), "FileVersion")
          .value_or(""));
  const std::string normal = NormalVersion(version_proyecto);
  if (normal.empty() || normal == version_compilada) return;
  messages.Add("La version compilada de " + platform::ExtractFileName(built) + " (" +
                   version_compilada + ") es diferente a la del proyecto (" + version_proyecto +
                   "), verifique la compilacion...",
               {Rule::kBuiltVersion, project.dproj, 0});
}

}  // namespace paquel
