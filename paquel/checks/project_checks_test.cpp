/*
 * Tests the project-file reading and the version checks against project files and small
 * executables built in temporary folders. XML is assembled from Group, Prop and ProjectXml, and
 * ClientXml gives a client project whose numbered configuration groups follow its base group.
 * MessageOf turns a thrown EPaquel into its text, so table-driven cases can compare the first
 * failure, and it lets every other exception through. Executables come from WritePeFile, with a
 * chosen file version or with none.
 */
#include "paquel/checks/project_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "testsupport/dproj_fixture.h"
#include "testsupport/pe_file.h"
#include "testsupport/temp_dir.h"

namespace paquel {
namespace {

using testsupport::DprojSpec;
using testsupport::DprojText;
using testsupport::PeFileSpec;
using testsupport::TempDir;
using testsupport::WritePeFile;

// These are the same conditions the checks use. The groups built here must carry them character
// for character, because conditions are compared exactly.
constexpr char kBase[] = "'$(Base)'!=''";
constexpr char kCfg1[] = "'$(Cfg_1)'!=''";
// This differs in case from the release marker the checks compare against, but the search
// upper-cases the trimmed text, so both read the same.
constexpr char kRelease[] = "RELEASE;$(DCC_Define)";
constexpr char kDebug[] = "DEBUG;$(DCC_Define)";
// VersionDproj accepts this key list: every examined key is present, and FileDescription has nine
// characters, above the minimum of five.
constexpr char kKeys[] =
    "CompanyName=Morvel S.A.C.;FileDescription=Planillas;FileVersion=24.0.3.1;"
    "LegalCopyright=Morvel;LegalTrademarks=Morvel;ProductVersion=24.0.0.0;Comments=Prueba";

// Condition of numbered group cfg: Cond(3) gives '$(Cfg_3)'!=''. The release search answers with
// this text when group 3 holds the marker.
std::string Cond(int cfg) { return "'$(Cfg_" + std::to_string(cfg) + ")'!=''"; }

// A property group; condition nullopt leaves the attribute out.
std::string Group(std::optional<std::string> condition, const std::string& properties) {
  std::string open = condition ? "<PropertyGroup Condition=\"" + *condition + "\">"
                               : std::string("<PropertyGroup>");
  // The line break and indentation become whitespace text nodes, which the reader keeps and skips
  // over when looking for elements.
  return "\r\n    " + open + properties + "\r\n    </PropertyGroup>";
}
std::string Prop(const std::string& name, const std::string& value) {
  return "\r\n        <" + name + ">" + value + "</" + name + ">";
}
// The namespace attribute does not change the plain names by which groups and properties are
// found.
std::string ProjectXml(const std::string& groups) {
  return "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">" + groups +
         "\r\n</Project>\r\n";
}

// A client project: base group with icon, keys and packages switched off,
// then the numbered configuration groups in order.
struct Cfg {
  // A field left nullopt leaves that property out of its group, unlike an empty string, which
  // writes an element with no text.
  std::optional<std::string> define;
  std::optional<std::string> use_packages;
};
// The base group's UsePackages defaults to false, so a passing package check can only come from
// the release group itself. Entry i of cfgs becomes the group with Cond(i + 1).
std::string ClientXml(const std::vector<Cfg>& cfgs, const std::string& keys = kKeys,
                      const std::string& base_packages = "false") {
  std::string groups = Group(kBase, Prop("Icon_MainIcon", "C:\\Morvel\\morvel.ico") +
                                        Prop("UsePackages", base_packages) +
                                        Prop("VerInfo_Keys", keys));
  for (size_t i = 0; i < cfgs.size(); ++i) {
    std::string props;
    if (cfgs[i].define) props += Prop("DCC_Define", *cfgs[i].define);
    if (cfgs[i].use_packages) props += Prop("UsePackages", *cfgs[i].use_packages);
    groups += Group(Cond(static_cast<int>(i) + 1), props);
  }
  return ProjectXml(groups);
}

// The EPaquel message of a call; empty when it passes.
std::string MessageOf(const std::function<void()>& call) {
  // Only EPaquel is caught. Conversion, open and parse errors propagate, and EXPECT_THROW relies
  // on that through RunProjectCase.
  try {
    call();
  } catch (const EPaquel& e) {
    return e.what();
  }
  return {};
}

// Same wording as VersionDproj's empty-key message, so whole texts can be compared.
std::string Vacio(const std::string& tipo, const std::string& key) {
  return "En la version del " + tipo + " el \"" + key + "\" se encuentra vacio, verifique...";
}
std::string Incompleto(const std::string& tipo) {
  return "En la version del " + tipo +
         " el \"FileDescription\" se encuentra vacio o el valor no esta completo, verifique...";
}

// --- ValidarDproj ---------------------------------------------------------

TEST(ValidarDproj, ReadsFromGroupWithExactCondition) {
  TempDir t;
  DprojSpec proyecto;
  proyecto.icon = "C:\\Morvel\\Iconos\\MGNABCDE.ico";
  const std::string file = t.Write("p.dproj", DprojText(proyecto));
  // Every case reads with pBoPropEspec false. The answer is the element's text, "1" or "0" when a
  // pattern is given, or "0" when no group with that exact condition has the element.
  struct Case {
    std::string nodo, condicion, expresion, expected;
  } cases[] = {
      {"Icon_MainIcon", kBase, "", proyecto.icon},
      {"Icon_MainIcon", kBase, "(morvel|MGNABCDE)", "1"},
      {"Icon_MainIcon", kBase, "mgnabcde\\.ICO$", "1"},
      {"Icon_MainIcon", kBase, "projecticon", "0"},
      {"OutputExt", kBase, "", "exe"},
      {"DCC_Define", "'$(Cfg_2)'!=''", "", "RELEASE;$(DCC_Define)"},
      {"Cfg_2", "'$(Config)'=='Release' or '$(Cfg_2)'!=''", "", "true"},
      {"UsePackages", "'$(Cfg_2)'!=''", "", "0"},        // not in that group
      {"Icon_MainIcon", "'$(base)'!=''", "", "0"},       // condition case differs
      {"Icon_MainIcon", " '$(Base)'!=''", "", "0"},      // not trimmed
      {"icon_mainicon", kBase, "", "0"},                 // element names respect case
      {"Config", "", "", "0"},                           // no attribute never qualifies
      {"Nada", kBase, "", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodo + " in " + c.condicion + " ~ " + c.expresion);
    EXPECT_EQ(ValidarDproj(file, c.nodo, c.condicion, c.expresion, false, 0), c.expected);
  }
}

TEST(ValidarDproj, FirstGroupHoldingTheElementDecides) {
  TempDir t;
  // Three groups share the base condition. The first lacks the icon, the second has a comment node
  // and then two icon elements, and the third has a matching icon.
  const std::string file = t.Write(
      "p.dproj", ProjectXml(Group(kBase, Prop("OutputExt", "exe")) +
                            Group("'$(Base)'!=''", "\r\n        <!-- icono -->" +
                                                       Prop("Icon_MainIcon", "primero.ico") +
                                                       Prop("Icon_MainIcon", "morvel2.ico")) +
                            Group(kBase, Prop("Icon_MainIcon", "morvel.ico"))));
  // The first icon element of the first group that holds one is taken, primero.ico, and the later
  // ones are never judged.
  EXPECT_EQ(ValidarDproj(file, "Icon_MainIcon", kBase, "", false, 0), "primero.ico");
  // The first group with the element is the only one judged.
  EXPECT_EQ(ValidarDproj(file, "Icon_MainIcon", kBase, "morvel", false, 0), "0");
}

TEST(ValidarDproj, WhatPrecedesTheProjectElementIsPassedOver) {
  TempDir t;
  const std::string body = ProjectXml(Group(kBase, Prop("OutputExt", "exe")));
  // Nothing, a blank, a UTF-8 mark, an XML declaration and a comment each come before the project
  // element. The mark is stripped on load, and the rest are nodes that the search for the first
  // element skips.
  for (const std::string& lead :
       {std::string(), std::string("\r\n"), std::string(" "), std::string("\xEF\xBB\xBF\r\n"),
        std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"), std::string("<!-- c -->")}) {
    const std::string file = t.Write("p.dproj", lead + body);
    EXPECT_EQ(ValidarDproj(file, "OutputExt", kBase, "", false, 0), "exe") << lead;
  }
}

TEST(ValidarDproj, TextReadThroughTheCodePage) {
  TempDir t;
  struct Case {
    std::string raw, expected;
  } cases[] = {
      {"Compa\xF1\xED" "a", "Compañía"},     // Windows-1252 bytes
      {"Compañía", "Compañía"},               // UTF-8 stays
      {"A &amp; B &lt;x&gt;", "A & B <x>"},   // references resolved
      {"<![CDATA[a<b]]>", "a<b"},
      {" ", " "},                             // a blank is text
  };
  for (const auto& c : cases) {
    // Windows-1252 bytes carry no mark, so they reach the parser unchanged and are made valid
    // UTF-8 only when the value is taken. Entity references and CDATA come back resolved.
    const std::string file =
        t.Write("p.dproj", ProjectXml(Group(kBase, Prop("Icon_MainIcon", c.raw))));
    EXPECT_EQ(ValidarDproj(file, "Icon_MainIcon", kBase, "", false, 0), c.expected) << c.raw;
  }
  // A project file with a UTF-16 byte-order mark reads the same.
  const std::string utf8 = ProjectXml(Group(kBase, Prop("Icon_MainIcon", "morvel.ico")));
  // Builds a UTF-16LE text: the mark, then each ASCII byte followed by a zero byte. The loader
  // decodes this before parsing.
  std::string utf16 = "\xFF\xFE";
  for (char ch : utf8) utf16 += std::string{ch, '\0'};
  const std::string file = t.Write("u.dproj", utf16);
  EXPECT_EQ(ValidarDproj(file, "Icon_MainIcon", kBase, "", false, 0), "morvel.ico");
}

TEST(ValidarDproj, ElementWithoutTextIsAConversionError) {
  TempDir t;
  // The empty, self-closing and comment-only elements have no text node. The nested element is
  // refused even though it holds text inside.
  for (const std::string& element :
       {std::string("<Icon_MainIcon></Icon_MainIcon>"), std::string("<Icon_MainIcon/>"),
        std::string("<Icon_MainIcon><!-- nada --></Icon_MainIcon>"),
        std::string("<Icon_MainIcon><Ruta>x</Ruta></Icon_MainIcon>")}) {
    const std::string file =
        t.Write("p.dproj", ProjectXml(Group(kBase, "\r\n        " + element)));
    SCOPED_TRACE(element);
    try {
      // The pattern is never reached: the error comes from taking the value, and its message names
      // both the element and the file.
      ValidarDproj(file, "Icon_MainIcon", kBase, "morvel", false, 0);
      ADD_FAILURE() << "no error";
    } catch (const base::EConvertError& e) {
      EXPECT_NE(std::string(e.what()).find("Icon_MainIcon"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
}

TEST(ValidarDproj, MissingOrMalformedFileFailsNamingIt) {
  TempDir t;
  const std::string missing = t.Path("MGNABCDE.dproj");
  // The missing, malformed and empty files each fail with an error whose text contains the path.
  const std::string broken = t.Write("broken.dproj", "<Project>\r\n  <PropertyGroup>\r\n</Project>");
  const std::string empty = t.Write("empty.dproj", "");
  for (const std::string& file : {missing, broken, empty}) {
    try {
      ValidarDproj(file, "Icon_MainIcon", kBase, "", false, 0);
      ADD_FAILURE() << "no error for " << file;
    } catch (const base::Error& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
  // The error class tells a parse failure apart from a file that could not be opened.
  EXPECT_THROW(ValidarDproj(broken, "x", kBase, "", false, 0), base::EDOMParseError);
  EXPECT_THROW(ValidarDproj(missing, "x", kBase, "", false, 0), base::EFOpenError);
}

TEST(ValidarDproj, ReleaseConfigurationSearch) {
  TempDir t;
  struct Case {
    const char* name;
    std::vector<Cfg> cfgs;
    std::string expected;
  } cases[] = {
      {"first", {{kRelease, {}}}, Cond(1)},
      {"third", {{kDebug, {}}, {"TEST", {}}, {kRelease, {}}}, Cond(3)},
      {"marker any case, blanks around", {{kDebug, {}}, {"  release;$(dcc_define)\t", {}}}, Cond(2)},
      {"Cfg_1 without define", {{{}, "true"}, {kRelease, {}}}, "0"},
      {"a gap ends the search", {{kDebug, {}}, {{}, {}}, {kRelease, {}}}, "0"},
      {"marker with more defines is not it", {{"RELEASE;X;$(DCC_Define)", {}}}, "0"},
      {"no release at all", {{kDebug, {}}, {kDebug, {}}}, "0"},
  };
  for (const auto& c : cases) {
    // Each client project goes through the release search from Cfg_1 with the counter at 0. A
    // group whose trimmed, upper-cased DCC_Define equals the marker ends the search with its
    // condition. A group without DCC_Define, as in the gap case and the Cfg_1 case, ends it with
    // "0".
    const std::string file = t.Write("p.dproj", ClientXml(c.cfgs));
    // "marker with more defines" fails because the whole text must equal the marker, not merely
    // begin with it.
    EXPECT_EQ(ValidarDproj(file, "DCC_Define", kCfg1, "", true, 0), c.expected) << c.name;
  }
}

TEST(ValidarDproj, ReleaseSearchCountsUpToTwenty) {
  TempDir t;
  for (int release : {9, 10, 11, 20, 21}) {
    // Every group is DEBUG except the last. Each read raises the counter first, and the
    // condition's number is replaced as text, so 9 becomes 10 and 10 becomes 11. Group 20 is still
    // compared, but the 21st is refused before its text is compared.
    std::vector<Cfg> cfgs(static_cast<size_t>(release), Cfg{kDebug, {}});
    cfgs.back().define = kRelease;
    const std::string file = t.Write("p.dproj", ClientXml(cfgs));
    EXPECT_EQ(ValidarDproj(file, "DCC_Define", kCfg1, "", true, 0),
              release <= 20 ? Cond(release) : "0")
        << release;
  }
}

// --- VersionDproj ----------------------------------------------------------

TEST(VersionDproj, FirstFailingKeyInOrder) {
  // FileDescription is measured in characters: Núñez has five characters in seven bytes and
  // passes, while Peña has four and fails. An unquoted ab;cd splits into ab and a keyless cd.
  struct Case {
    std::string keys, tipo, expected;
  } cases[] = {
      {kKeys, "servidor", ""},
      {"CompanyName=M;FileDescription=12345;LegalCopyright=C;LegalTrademarks=T;"
       "ProductVersion=1;Comments=x",
       "servidor", ""},
      {"CompanyName=M;FileDescription=1234;LegalCopyright=C;LegalTrademarks=T;"
       "ProductVersion=1;Comments=x",
       "servidor", Incompleto("servidor")},
      // Characters are counted, not bytes.
      {"CompanyName=M;FileDescription=Núñez;LegalCopyright=C;LegalTrademarks=T;"
       "ProductVersion=1;Comments=x",
       "cliente", ""},
      {"CompanyName=M;FileDescription=Peña;LegalCopyright=C;LegalTrademarks=T;"
       "ProductVersion=1;Comments=x",
       "cliente", Incompleto("cliente")},
      {"CompanyName=;FileDescription=Planillas;LegalCopyright=C;LegalTrademarks=T;"
       "ProductVersion=1;Comments=",
       "servidor", Vacio("servidor", "CompanyName")},
      {"FileDescription=Planillas;LegalCopyright=C;LegalTrademarks=T;ProductVersion=1;Comments=x",
       "cliente", Vacio("cliente", "CompanyName")},
      {"CompanyName=M;FileDescription=Planillas;LegalCopyright=C;ProductVersion=1;Comments=x",
       "servidor", Vacio("servidor", "LegalTrademarks")},
      {"CompanyName=M;FileDescription=Planillas;LegalCopyright=;LegalTrademarks=;"
       "ProductVersion=1;Comments=x",
       "servidor", Vacio("servidor", "LegalCopyright")},
      {"CompanyName=M;FileDescription=Planillas;LegalCopyright=C;LegalTrademarks=T;"
       "ProductVersion=;Comments=x",
       "cliente", Vacio("cliente", "ProductVersion")},
      {"CompanyName=M;FileDescription=Planillas;LegalCopyright=C;LegalTrademarks=T;"
       "ProductVersion=1",
       "cliente", Vacio("cliente", "Comments")},
      // Keys without regard to case; a blank is a value; FileVersion is not examined.
      {"companyname=M;FILEDESCRIPTION=Planillas;legalcopyright= ;LegalTradeMarks=T;"
       "productversion=1;comments=x;FileVersion=",
       "servidor", ""},
      // Blanks belong to keys and values alike.
      {" CompanyName=M;FileDescription=Planillas;LegalCopyright=C;LegalTrademarks=T;"
       "ProductVersion=1;Comments=x",
       "servidor", Vacio("servidor", "CompanyName")},
      {"CompanyName=M;FileDescription= abc;LegalCopyright=C;LegalTrademarks=T;"
       "ProductVersion=1;Comments=x",
       "servidor", Incompleto("servidor")},
      // The first item with the key decides.
      {"CompanyName=;CompanyName=M;FileDescription=Planillas;LegalCopyright=C;"
       "LegalTrademarks=T;ProductVersion=1;Comments=x",
       "servidor", Vacio("servidor", "CompanyName")},
      // Quoted items may hold ";".
      {"CompanyName=M;\"FileDescription=ab;cd\";LegalCopyright=C;LegalTrademarks=T;"
       "ProductVersion=1;\"Comments=a;b\"",
       "servidor", ""},
      {"CompanyName=M;FileDescription=ab;cd;LegalCopyright=C;LegalTrademarks=T;"
       "ProductVersion=1;Comments=x",
       "servidor", Incompleto("servidor")},
      {"CompanyName=M;FileDescription=Planillas;LegalCopyright=C;LegalTrademarks=T;"
       "ProductVersion=1;\"Comments=\"",
       "servidor", Vacio("servidor", "Comments")},
      // What ValidarDproj answers when the base group has no key list.
      {"0", "servidor", Vacio("servidor", "CompanyName")},
      {"", "cliente", Vacio("cliente", "CompanyName")},
  };
  // No file is given, so each error carries an empty place; only its text is compared here.
  for (const auto& c : cases) {
    EXPECT_EQ(MessageOf([&] { VersionDproj(c.keys, c.tipo); }), c.expected) << c.keys;
  }
}

TEST(VersionDproj, MessageAsTheUserReadsIt) {
  // LegalTrademarks is the first key missing from this list, so the keys after it are never
  // reached.
  EXPECT_EQ(MessageOf([] {
              VersionDproj("CompanyName=M;FileDescription=Planillas;LegalCopyright=C", "servidor");
            }),
            "En la version del servidor el \"LegalTrademarks\" se encuentra vacio, verifique...");
}

// --- TraducirNum -----------------------------------------------------------

TEST(TraducirNum, MessagesPerCode) {
  // The data set names appear only in the message for code 3.
  const std::vector<std::string> objetos = {"CdsGnEmpre", "CdsPlPlani"};
  struct Case {
    int16_t code;
    std::string expected;
  } cases[] = {
      {0, ""},
      {2, ""},
      {4, ""},
      {7, ""},
      {9, ""},
      {-1, ""},
      {-3, ""},
      {32767, ""},
      {1, "La SDML tiene la conexion Abierta, en la unidad UPlPlani.pas Verifique..."},
      {3, "La Unidad UPlPlani.pas tiene los siguientes SclientDataSet conectados "
          "CdsGnEmpre\r\nCdsPlPlani\r\n\r\n Verifique..."},
      {5, "No se encontro componente de exportacion a WORD en la unidad UPlPlani.pas"},
      {6, "En la unidad UPlPlani.pas se encuentra asociado el evento OnCreate como Nil, esto "
          "puede ocasionar errores con el ancestro, Revise el DFM..."},
      {8, "En la unidad UPlPlani.pas el CdsGnEmpre se encuentra activo"},
  };
  // Codes 1, 3, 5, 6 and 8 throw. Every other value, whether negative or at the int16 limit,
  // returns without a message.
  for (const auto& c : cases) {
    EXPECT_EQ(MessageOf([&] { TraducirNum(c.code, "UPlPlani.pas", objetos); }), c.expected)
        << c.code;
  }
  // With no data sets the list part is empty, which leaves only the CRLF and the closing words.
  EXPECT_EQ(MessageOf([] { TraducirNum(3, "U.pas", {}); }),
            "La Unidad U.pas tiene los siguientes SclientDataSet conectados \r\n Verifique...");
}

// --- GetFileVersion / GetProductVersion ------------------------------------

TEST(GetFileVersion, FromTheFixedRecordsFileVersion) {
  TempDir t;
  // Both the 32-bit and the 64-bit PE layouts are read. The product version record holds other
  // numbers, which shows it is never consulted.
  for (bool pe32plus : {false, true}) {
    PeFileSpec shape;
    shape.file_version = {24, 3, 1, 70};
    shape.product_version = {99, 98, 97, 96};  // never used
    shape.pe32plus = pe32plus;
    const std::string file = WritePeFile(t.Path(pe32plus ? "a/CGNABCDE.sdml" : "MGNABCDE.exe"), shape);
    SCOPED_TRACE(file);
    EXPECT_EQ(GetFileVersion(file), "24.3.1.70");
    // "N" selects the minor number 3; "M", the empty string or any other text selects the major
    // number 24.
    EXPECT_EQ(GetProductVersion(file, "M"), 24);
    EXPECT_EQ(GetProductVersion(file, "N"), 3);
    EXPECT_EQ(GetProductVersion(file, ""), 24);
  }
}

TEST(GetFileVersion, NothingWithoutVersionInformation) {
  TempDir t;
  PeFileSpec shape;
  shape.with_version = false;
  const std::string without = WritePeFile(t.Path("MGNABCDE.exe"), shape);
  const std::string text = t.Write("texto.exe", "MZ no es un programa");
  // A PE without version information, a text beginning with MZ and a missing file all read as no
  // version: empty text and 0.
  for (const std::string& file : {without, text, t.Path("falta.exe")}) {
    EXPECT_EQ(GetFileVersion(file), "") << file;
    EXPECT_EQ(GetProductVersion(file, "M"), 0) << file;
    EXPECT_EQ(GetProductVersion(file, "N"), 0) << file;
  }
}

// --- ValidarPropiedadesProyecto --------------------------------------------

std::string ServerXml(const std::optional<std::string>& icon, const std::string& keys = kKeys) {
  // The server project has an unconditioned group, which no condition ever matches, followed by
  // the base group with an optional icon and the key list.
  std::string props;
  if (icon) props += Prop("Icon_MainIcon", *icon);
  props += Prop("VerInfo_Keys", keys);
  return ProjectXml(Group(std::nullopt, Prop("Config", "Release")) + Group(kBase, props));
}

// The defaults let a case name only its server and client, and the flags and expected message when
// needed.
struct ProjectCase {
  const char* name;
  std::string server;
  std::optional<std::string> client;  // nullopt: no client project file
  bool solo_servidor = false;
  bool chk_package = true;
  std::string expected{};  // empty: the checks pass
};

std::string RunProjectCase(const ProjectCase& c) {
  TempDir t;
  // Lays out the projects as the checks look for them, folder/name/name.dproj under GNABCDE, in a
  // fresh temporary folder for each case.
  t.Write("GNABCDE/MGNABCDE/MGNABCDE.dproj", c.server);
  if (c.client) t.Write("GNABCDE/CGNABCDE/CGNABCDE.dproj", *c.client);
  return MessageOf([&] {
    // The fields are in ProjectToCheck order: source folder, program name, server_only,
    // ChkPackage.
    ValidarPropiedadesProyecto({t.Path("GNABCDE"), "GNABCDE", c.solo_servidor, c.chk_package});
  });
}

const std::string kIconMsg = "El servidor no tiene el Icono de MORVEL asignado, Verifique...";
const std::string kPackMsg = "No tiene chequeado los pakages en el proyecto, Verifique...";
// DEBUG sits in Cfg_1 and RELEASE in Cfg_2 with packages on, so the search answers Cond(2) and its
// UsePackages text matches "true".
const std::vector<Cfg> kGoodCfgs = {{kDebug, {}}, {kRelease, "true"}};

TEST(ValidarPropiedadesProyecto, Icon) {
  const std::string good_client = ClientXml(kGoodCfgs);
  // The server icon passes when its text holds the product's icon name or MGNABCDE in any case. An
  // icon only in a group with another condition counts as none. The icon is judged before the
  // keys, so x.ico with bad keys reports the icon.
  const ProjectCase cases[] = {
      {"morvel icon", ServerXml("C:\\Morvel\\Iconos\\MORVEL.ico"), good_client},
      {"server name in lower case", ServerXml("c:\\iconos\\mgnabcde.ico"), good_client},
      {"the default icon", ServerXml(DprojSpec{}.icon), good_client, false, true,
       kIconMsg},
      {"no icon", ServerXml(std::nullopt), good_client, false, true, kIconMsg},
      {"icon only in the platform group",
       ProjectXml(Group("'$(Base_Win32)'!=''", Prop("Icon_MainIcon", "morvel.ico")) +
                  Group(kBase, Prop("VerInfo_Keys", kKeys))),
       good_client, false, true, kIconMsg},
      {"icon checked before the keys", ServerXml("x.ico", "CompanyName="), good_client, false,
       true, kIconMsg},
  };
  for (const auto& c : cases) EXPECT_EQ(RunProjectCase(c), c.expected) << c.name;
}

TEST(ValidarPropiedadesProyecto, EmptyIconIsAConversionErrorNotTheIconMessage) {
  // An empty icon element has no text, so reading it throws a conversion error. MessageOf lets
  // that through instead of returning the icon message.
  const ProjectCase c{"empty icon", ServerXml(""), ClientXml(kGoodCfgs)};
  EXPECT_THROW(RunProjectCase(c), base::EConvertError);
}

TEST(ValidarPropiedadesProyecto, VersionKeys) {
  const std::string server = ServerXml("morvel.ico");
  // A base group without VerInfo_Keys gives the key list "0", which holds no key, so CompanyName
  // is reported first. Client key faults are reported before any package check.
  const ProjectCase cases[] = {
      {"server without LegalTrademarks",
       ServerXml("morvel.ico", "CompanyName=M;FileDescription=Planillas;LegalCopyright=C"),
       ClientXml(kGoodCfgs), false, true, Vacio("servidor", "LegalTrademarks")},
      {"server base group without key list",
       ProjectXml(Group(kBase, Prop("Icon_MainIcon", "morvel.ico")) +
                  Group("'$(Base_Win32)'!=''", Prop("VerInfo_Keys", kKeys))),
       ClientXml(kGoodCfgs), false, true, Vacio("servidor", "CompanyName")},
      {"client description short", server,
       ClientXml(kGoodCfgs, "CompanyName=M;FileDescription=Abc"), false, true,
       Incompleto("cliente")},
      {"client keys before packages", server,
       ClientXml({{kRelease, "false"}}, "CompanyName="), false, true,
       Vacio("cliente", "CompanyName")},
  };
  for (const auto& c : cases) EXPECT_EQ(RunProjectCase(c), c.expected) << c.name;
}

TEST(ValidarPropiedadesProyecto, PackagesOfTheReleaseConfiguration) {
  const std::string server = ServerXml("morvel.ico");
  // Packages are judged in the group that the release search names: True and TRUE match the
  // caseless pattern, and a true in Cfg_1 or in the base group does not count. A failed search
  // answers "0", a condition no group has, so UsePackages reads as "0" and the message follows.
  const ProjectCase cases[] = {
      {"release Cfg_2", server, ClientXml(kGoodCfgs)},
      {"True", server, ClientXml({{kRelease, "True"}})},
      {"TRUE", server, ClientXml({{kRelease, "TRUE"}})},
      {"false", server, ClientXml({{kRelease, "false"}}), false, true, kPackMsg},
      {"release Cfg_3", server, ClientXml({{kDebug, "false"}, {"TEST", {}}, {kRelease, "true"}})},
      {"Cfg_3 is read, not Cfg_1", server,
       ClientXml({{kDebug, "true"}, {"TEST", "true"}, {kRelease, {}}}), false, true, kPackMsg},
      {"missing in the release group though the base says true", server,
       ClientXml({{kRelease, {}}}, kKeys, "true"), false, true, kPackMsg},
      {"Cfg_1 without DCC_Define", server, ClientXml({{{}, "true"}, {kRelease, "true"}}), false,
       true, kPackMsg},
      {"no release configuration", server, ClientXml({{kDebug, "true"}}), false, true, kPackMsg},
      {"not asked for", server, ClientXml({{kRelease, "false"}}), false, false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RunProjectCase(c), c.expected) << c.name;
}

TEST(ValidarPropiedadesProyecto, ServerOnlySkipsTheClient) {
  // With solo servidor the checks stop after the server's keys, so the client file may be missing
  // or faulty.
  const ProjectCase cases[] = {
      {"no client project at all", ServerXml("morvel.ico"), std::nullopt, true, true, ""},
      {"client faults ignored", ServerXml("morvel.ico"),
       ClientXml({{kRelease, "false"}}, "CompanyName="), true, true, ""},
      {"icon still checked", ServerXml("x.ico"), std::nullopt, true, true, kIconMsg},
      {"server keys still checked", ServerXml("morvel.ico", "CompanyName=M"), std::nullopt, true,
       true, Incompleto("servidor")},
  };
  for (const auto& c : cases) EXPECT_EQ(RunProjectCase(c), c.expected) << c.name;
}

TEST(ValidarPropiedadesProyecto, ProjectFilesFoundWithoutRegardToCase) {
  TempDir t;
  // These stored names differ in case from the names built from GNABCDE, yet both project files
  // are found.
  t.Write("gnabcde/mgnabcde/Mgnabcde.DPROJ", ServerXml("morvel.ico"));
  t.Write("gnabcde/cgnabcde/cgnabcde.dproj", ClientXml(kGoodCfgs));
  EXPECT_EQ(MessageOf([&] {
              ValidarPropiedadesProyecto({t.Path("gnabcde"), "GNABCDE", false, true});
            }),
            "");
}

TEST(ValidarPropiedadesProyecto, MissingClientProjectFailsNamingIt) {
  TempDir t;
  t.Write("GNABCDE/MGNABCDE/MGNABCDE.dproj", ServerXml("morvel.ico"));
  // The server passes, so the first failure is opening the client project, and that open error
  // names its file.
  try {
    ValidarPropiedadesProyecto({t.Path("GNABCDE"), "GNABCDE", false, true});
    ADD_FAILURE() << "no error";
  } catch (const base::EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("CGNABCDE.dproj"), std::string::npos) << e.what();
  }
}

// Each failure is placed at the project file it was found in, by rule; a
// file that cannot be read keeps its reader's error class.
TEST(ValidarPropiedadesProyecto, FailuresArePlacedAtTheirProjectFile) {
  const std::string server = ServerXml("morvel.ico");
  struct Case {
    const char* name;
    std::string server;
    std::optional<std::string> client;
    Rule rule;
    const char* file;
  } cases[] = {
      {"icon", ServerXml("x.ico"), ClientXml(kGoodCfgs), Rule::kServerIcon, "MGNABCDE"},
      {"server key", ServerXml("morvel.ico", "CompanyName="), ClientXml(kGoodCfgs), Rule::kVersionKeyEmpty,
       "MGNABCDE"},
      {"client description", server, ClientXml(kGoodCfgs, "CompanyName=M;FileDescription=Abc"),
       Rule::kFileDescriptionShort, "CGNABCDE"},
      {"packages", server, ClientXml({{kRelease, "false"}}), Rule::kPackagesUnchecked, "CGNABCDE"},
      {"client project missing", server, std::nullopt, Rule::kProjectUnreadable, "CGNABCDE"},
      {"server project broken", "<Project><PropertyGroup></Project>", ClientXml(kGoodCfgs),
       Rule::kProjectUnreadable, "MGNABCDE"},
  };
  // Each case gets a fresh folder. FindingOf reads the rule and file that the error carries, and
  // unreadable projects keep the reader's exception class instead of becoming EPaquel.
  for (const Case& c : cases) {
    TempDir t;
    t.Write("GNABCDE/MGNABCDE/MGNABCDE.dproj", c.server);
    if (c.client) t.Write("GNABCDE/CGNABCDE/CGNABCDE.dproj", *c.client);
    try {
      ValidarPropiedadesProyecto({t.Path("GNABCDE"), "GNABCDE", false, true});
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::exception& e) {
      const Finding* f = FindingOf(e);
      ASSERT_NE(f, nullptr) << c.name;
      EXPECT_EQ(f->rule, c.rule) << c.name;
      const std::string name = std::string(c.file);
      EXPECT_EQ(f->file, t.Path("GNABCDE/" + name + "/" + name + ".dproj")) << c.name;
      if (c.rule == Rule::kProjectUnreadable)
        EXPECT_NE(std::string(base::ClassNameOf(e)), "EPaquel") << c.name;
      else
        EXPECT_EQ(std::string(base::ClassNameOf(e)), "EPaquel") << c.name;
    }
  }
}

// --- ValidarVersionPrograma ------------------------------------------------

TEST(ValidarVersionPrograma, EqualityAndYearWarnings) {
  const std::string kDiferente = "las Version de la SDML es Diferente a la del Servidor";
  const auto year = [](int v, int y) {
    return "las Version programa es " + std::to_string(v) + " estamos en el año " +
           std::to_string(y) + " la version deberia ser " + std::to_string(y % 100) +
           ", Verifique...";
  };
  // The year rule compares year % 100 with the server's major number: 29 in 2030 warns, 30 and 31
  // do not, and major 5 in 2105 does not. The version comparison comes first and is skipped with
  // solo. No version information reads as empty text, equal only to an empty client version, and
  // as major 0.
  struct Case {
    std::optional<std::array<uint16_t, 4>> server;  // nullopt: no version information
    std::string client;
    bool solo;
    int year;
    std::vector<std::string> expected;
  } cases[] = {
      {{{29, 0, 3, 1}}, "29.0.3.1", false, 2030, {year(29, 2030)}},
      {{{30, 0, 3, 1}}, "30.0.3.1", false, 2030, {}},
      {{{31, 0, 3, 1}}, "31.0.3.1", false, 2030, {}},
      {{{23, 0, 3, 1}}, "23.0.3.1", false, 2024, {year(23, 2024)}},
      {{{5, 0, 0, 0}}, "5.0.0.0", false, 2105, {}},
      {{{24, 0, 3, 1}}, "24.0.3.2", false, 2024, {kDiferente}},
      {{{24, 0, 3, 1}}, "", false, 2024, {kDiferente}},
      {{{23, 0, 3, 1}}, "24.0.3.1", false, 2024, {kDiferente, year(23, 2024)}},
      {{{23, 0, 3, 1}}, "24.0.3.1", true, 2024, {year(23, 2024)}},
      {std::nullopt, "24.0.3.1", false, 2024, {kDiferente, year(0, 2024)}},
      {std::nullopt, "", false, 2024, {year(0, 2024)}},
  };
  TempDir t;
  for (const auto& c : cases) {
    // Every case rewrites the same file, so the version read is always that case's own.
    const std::string exe = t.Path("MGNABCDE.exe");
    PeFileSpec shape;
    shape.with_version = c.server.has_value();
    if (c.server) shape.file_version = *c.server;
    shape.product_version = {99, 0, 0, 0};  // never used
    WritePeFile(exe, shape);
    TPqStringList mensajes;
    ValidarVersionPrograma(exe, c.client, c.solo, mensajes, c.year);
    EXPECT_EQ(mensajes.Lines(), c.expected) << c.client << " " << c.year;
  }
}

TEST(ValidarVersionPrograma, MissingServerProgramWarnsAndLinesCarryThePrefix) {
  TempDir t;
  TPqStringList mensajes;
  // The list adds the code prefix "MGNABCDE : " to each line.
  mensajes.SetCodProg("MGNABCDE");
  // The missing exe gives an empty version, which differs from the client's, and major 0, which
  // lies behind 24.
  ValidarVersionPrograma(t.Path("MGNABCDE.exe"), "24.0.3.1", false, mensajes, 2024);
  EXPECT_EQ(mensajes.Lines(),
            (std::vector<std::string>{
                "MGNABCDE : las Version de la SDML es Diferente a la del Servidor",
                "MGNABCDE : las Version programa es 0 estamos en el año 2024 la version deberia "
                "ser 24, Verifique..."}));
}

TEST(CheckBuiltVersion, WarnsOnlyWhenBothVersionsAreKnownAndDiffer) {
  // Project text from the fixture, with only its FileVersion chosen.
  const auto proyecto = [](const std::string& file_version) {
    DprojSpec shape;
    shape.file_version = file_version;
    return DprojText(shape);
  };
  const auto aviso = [](const std::string& compilada, const std::string& proyecto) {
    return std::vector<std::string>{"La version compilada de CGNABCDE.sdml (" + compilada +
                                    ") es diferente a la del proyecto (" + proyecto +
                                    "), verifique la compilacion..."};
  };
  // No warning is given when the built file has no version, when the project's FileVersion is
  // empty or absent, or when the project cannot be read. 24.0.3 fills its missing part with 0 and
  // equals the built 24.0.3.0.
  struct Case {
    std::optional<std::array<uint16_t, 4>> built;  // nullopt: no version information
    std::optional<std::string> project;            // the dproj file; nullopt: none
    std::vector<std::string> expected;
  } cases[] = {
      {{{24, 0, 3, 1}}, proyecto("24.0.3.1"), {}},
      {{{24, 0, 2, 1}}, proyecto("24.0.3.1"), aviso("24.0.2.1", "24.0.3.1")},
      {{{24, 0, 3, 0}}, proyecto("24.0.3"), {}},  // read as 24.0.3.0
      {std::nullopt, proyecto("24.0.3.1"), {}},
      {{{24, 0, 3, 1}}, proyecto(""), {}},
      {{{24, 0, 3, 1}}, ProjectXml(Group(kBase, Prop("OutputExt", "exe"))), {}},  // no key list
      {{{24, 0, 3, 1}}, std::string("<Project><PropertyGroup></Project>"), {}},  // not XML
      {{{24, 0, 3, 1}}, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    TempDir t;
    PeFileSpec pe;
    pe.with_version = c.built.has_value();
    if (c.built) pe.file_version = *c.built;
    // Only the file name of this path appears in the warning.
    const std::string built = t.Path("CGNABCDE/Win32/Release/CGNABCDE.sdml");
    WritePeFile(built, pe);
    // The key list as the project checks read it; none from a file they
    // cannot read.
    ProjectVersion project{t.Path("CGNABCDE/CGNABCDE.dproj"), ""};
    if (c.project) {
      t.Write("CGNABCDE/CGNABCDE.dproj", *c.project);
      try {
        // keys holds "0" when the base group has no key list, and that list has no FileVersion
        // item either.
        project.keys = ValidarDproj(project.dproj, "VerInfo_Keys", kBase, "", false, 0);
      } catch (const std::exception&) {
      }
    }
    TPqStringList mensajes;
    CheckBuiltVersion(project, built, mensajes);
    // The trace shows the first 40 characters of the project text.
    EXPECT_EQ(mensajes.Lines(), c.expected) << c.project.value_or("(none)").substr(0, 40);
  }
}

}  // namespace
}  // namespace paquel
