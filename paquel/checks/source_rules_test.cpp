// The validator reads Windows-1252 and ASCII files as bytes and passes over
// the form lines that cannot change anything. These tests hold it to the
// rules read plainly: every line of the decoded text judged in turn, every
// pattern matched as UTF-8, as the coding rules state them. Many generated
// units and forms, in both encodings and with every kind of line break.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "paquel/checks/source_checks.h"
#include "base/regex.h"
#include "base/strings.h"
#include "base/text.h"
#include "testsupport/temp_dir.h"

namespace paquel {

// gtest finds this overload by argument-dependent lookup, so EXPECT_EQ failures on SourceResult
// values print through it.
void PrintTo(SourceResult r, std::ostream* os);  // in source_checks_test.cpp

namespace {

using enum SourceResult;
using Lines = std::vector<std::string>;

// Case-sensitive, so callers compare against text they have already upper- or lower-cased.
bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The first occurrence of word (any case) taken out of s.
std::string Without(const std::string& s, const std::string& word) {
  // The search runs on an upper-cased copy, so word must be given in upper case and matches s in
  // any case. The match may sit inside a longer word: Without("CdsItems: TLabel", "ITEM") gives
  // "Cdss: TLabel".
  const size_t at = base::UpperCase(s).find(word);
  return at == std::string::npos ? s : s.substr(0, at) + s.substr(at + word.size());
}

// The rules, plainly. text: the file decoded, its lines joined with CR LF.
class PlainRules {
 public:
  // Client files are skipped whole when the program is server-only. Any name containing ".pas" is
  // judged as a unit and yields kNothing, because unit rules only add warnings. Every other name
  // is judged as a form.
  SourceResult Check(const std::string& text, const std::string& kind, const std::string& name,
                     Lines& out, SourceCheckState& st) const {
    if (kind == "Cliente" && st.gBoSoloServ) return kNothing;
    if (Contains(name, ".pas")) {
      Unit(text, kind, name, out, st);
      return kNothing;
    }
    return Form(text, kind, name, out, st);
  }

 private:
  // Each pattern compiled once, as UTF-8.
  static bool Search(const char* pattern, const std::string& s) {
    // Compiled on first use and kept for every later call from any PlainRules, keyed by the
    // pattern's text.
    static std::map<std::string, base::Regex> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end()) it = compiled.emplace(pattern, base::Regex(pattern)).first;
    return it->second.Search(s);
  }

  void Unit(const std::string& text, const std::string& kind, const std::string& name, Lines& out,
            SourceCheckState& st) const {
    // The plain substring checks run on this lower-cased copy, so they ignore case. The regex
    // searches run on the text itself.
    const std::string lower = base::LowerCase(text);
    // Each rule's text starts with a space, which separates it from the file name.
    auto warn = [&](const std::string& rule) { out.push_back("El Arhivo " + name + rule); };
    if (kind == "Cliente") {
      // Warns when designreport appears anywhere but no "//" comment is followed by an optional
      // name, a dot and DesignReport. One commented call therefore silences the warning for the
      // whole file. \s also spans line breaks, so "//" then blank lines then "frxRpt.DesignReport"
      // counts as commented. A brace comment such as "{ frxRpt.DesignReport }" does not.
      if (Contains(lower, "designreport") &&
          !Search(R"(//\s*+\w*+\s*+[.]\s*+(?:designreport\b|\w*+\s*+[.]\s*+designreport\b))", text))
        warn(" esta llamando la funcion DesignReport y es posible que no este comentareada, verifique ...");
      if (Contains(lower, "ghandletareas")) warn(" tiene aun el handle(gHandleTareas) , verifique...");
      // Once true, the flag stays set for later files. It is only looked for after some earlier
      // client form set gBoExistFrx, so the order in which files are judged matters.
      if (!st.gBoExistFunctDRpt && st.gBoExistFrx) st.gBoExistFunctDRpt = Search("CvAsignarRptPreview", text);
      if (Search("DNMLIBRE", text))
        warn(" esta usando la DNmLibre en el cliente es posible que no le funcione los llamados a esa "
             "libreria, verifique ...");
      if (Search("URERRLQ2", text) || Search("QRCtrls", text) || Search("QuickRpt", text) ||
          Search("QRExport", text))
        warn(" esta haciendo uso de QuickReport, verifique ...");
    }
    // The unescaped dot matches any one character, not just a period.
    if (kind == "Servidor" && Search("Application.Tag", text))
      warn(" esta usando la variable global Application.Tag verifique que se este asignando o Cambielo ...");
    if (Contains(lower, "dbtables")) warn(" tiene entre los uses la libreria DBTables, verifique...");
    // Only a call with a single word argument matches. "ValorEscrito(X)" warns; "ValorEscrito(X,
    // Y)" does not.
    if (Search(R"(ValorEscrito\(\w+\))", text))
      warn(" el llamando a la funcion ValorEscrito es obsoleto, se deben agregar mas parametros, verifique ...");
    if (Search(R"(\{\s*TODO.*\bcQuemado\b)", text))
      warn(" tiene un TO-DO con la constante \"cQuemado\", verifique ...");
  }

  SourceResult Form(const std::string& text, const std::string& kind, const std::string& name, Lines& out,
           SourceCheckState& st) const {
    // The text is split at CR LF only, as Compare joined it. The loop runs while i <= size, so an
    // empty text still gives one empty line and lines[0] always exists. For "a\r\nb": end=1 pushes
    // "a" and sets i=3; then end=4 pushes "b" and sets i=6, which stops the loop.
    Lines lines;
    for (size_t i = 0; i <= text.size();) {
      const size_t end = std::min(text.find("\r\n", i), text.size());
      lines.push_back(text.substr(i, end - i));
      i = end + 2;
    }
    // Any line holding OBJECT or INHERIT anywhere counts as a header. So a property line like
    // "Hint = 'Inheritance'" also starts a new object: it has an empty name, and its type is the
    // whole line.
    auto header = [](const std::string& line) {
      const std::string up = base::UpperCase(base::Trim(line));
      return Contains(up, "OBJECT") || Contains(up, "INHERIT");
    };
    // A form whose first line is not a header, such as a binary one, gets only this message. It
    // leaves the state and the PDF and report flags untouched.
    if (!header(lines[0])) {
      out.push_back("No se puedo validar el archivo!, en el " + kind + " el archivo " + name +
                    ", No se encuentre como texto, valide la propiedad Text Dfm");
      return kNothing;
    }
    SourceResult result = kNothing;
    std::string object, type, last_report;
    // Lines are judged only while the latest header's type is one of the listed ones. The header
    // line itself is judged too.
    bool checked = false;
    for (const std::string& line : lines) {
      const std::string up = base::UpperCase(base::Trim(line));
      if (header(line)) {
        std::string s = base::Trim(Without(base::Trim(line), "OBJECT"));
        s = base::Trim(Without(s, "INHERITED"));
        s = base::Trim(Without(s, "ITEM"));
        // "object FrmA: TFrmA" gives object "FrmA" and type "TFrmA". Without a colon, object is
        // empty and type is the whole trimmed line.
        object = s.find(':') == std::string::npos ? "" : base::Trim(s.substr(0, s.find(':')));
        type = base::Trim(line.find(':') == std::string::npos ? line : line.substr(line.find(':') + 1));
        const std::string t = base::UpperCase(type);
        // Any type containing TFRM is checked, so TFrmAbc is but TForm is not.
        checked = t == "SQUERY" || t == "TSTRINGFIELD" || t == "SDCOMCONNECTION" || t == "SDATABASE" ||
                  t == "TMNOTAS" || t == "TFRXREPORT" || t == "SCLIENTDATASET" || t == "TCLIENTDATASET" ||
                  Contains(t, "TFRM");
      }
      if (!checked) continue;
      // The spacing must match exactly, so "Connected=True" does not match. Every kind stops here
      // with kOpenConnection; the client flags after the loop are still set.
      if (Contains(up, "CONNECTED = TRUE")) {
        result = kOpenConnection;
        break;
      }
      // Server forms get only the field-kind warnings and this object list; continue keeps them
      // out of the client rules below.
      if (kind == "Servidor") {
        if (Contains(up, "FKLOOKUP")) out.push_back("El campo " + object + " tipo fkLookup existe en el servidor Verifique...");
        if (Contains(up, "FKCALCULATED"))
          out.push_back("El campo " + object + " tipo fkCalculated existe en el servidor Verifique...");
        if (Contains(up, "MDMRANCESTRODMR")) st.gSlObjCone.push_back(object);
        continue;
      }
      // Kinds other than client and server are held only to the connection rule.
      if (kind != "Cliente") continue;
      // Until some client form's TMNotas object shows a TituloForma line, every checked line sets
      // kUntitledNotes. That leaves the data-set rules below unreached. Once the flag is set it
      // holds for the rest of the program's files.
      if (!st.gBoTituloNota) {
        st.gBoTituloNota = base::SameText(type, "TMNotas") && Contains(up, "TITULOFORMA");
        result = st.gBoTituloNota ? kNothing : kUntitledNotes;
      }
      if (result == kNothing || result == kActiveDataSet) {
        // The line must begin with the word active followed by whitespace. "Active=True" and
        // "ReadOnlyActive = True" do not match. The property's value is not read, so "Active =
        // False" matches too.
        if (base::SameText(type, "SClientDataSet") && Search(R"(^\s*active\s)", line)) {
          st.gSlObjCone.push_back(object);
          result = kActiveDataSet;
        }
        // The object name is compared exactly, so "cdsGnEmpre" does not count. This result ends
        // the data-set checks for the rest of the form, because the block runs only on kNothing or
        // kActiveDataSet.
        if (base::SameText(type, "TClientDataSet") && object == "CdsGnEmpre" &&
            Search(R"(^\s*active\s)", line))
          result = kCdsGnEmpreActive;
      }
      // "OnCreateX = 1" does not match. A value of nil in any case gives kOnCreateNil; any other
      // value gives kOnCreateHandler. Either way judging stops.
      if (Search(R"(OnCreate\s)", line)) {
        const size_t eq = line.find('=');
        result = base::UpperCase(base::Trim(eq == std::string::npos ? line : line.substr(eq + 1))) == "NIL" ? kOnCreateNil : kOnCreateHandler;
        break;
      }
      // Only the first PreviewOptions line after a change of report object is looked at.
      // "PreviewOptions.Buttons" first warns even if an AllowEdit line follows it. Only the
      // presence of AllowEdit counts, not its value.
      if (base::SameText(type, "TfrxReport") && Search("PreviewOptions[.]", line) && object != last_report) {
        last_report = object;
        if (!Search("AllowEdit", line))
          out.push_back("En el arhivo " + name + " el objeto " + object +
                        " en la propiedad PreviewOptions no tiene en false la opción AllowEdit, verifique...");
      }
    }
    // The whole text is searched, including lines after an early break and lines under unchecked
    // objects.
    if (kind == "Cliente") {
      if (!st.gBoExistPDF) st.gBoExistPDF = Search("TfrxPDFExport", text);
      if (!st.gBoExistFrx) st.gBoExistFrx = Search("TfrxReport", text);
    }
    return result;
  }
};

// Deterministic pseudo-random choices.
class Dice {
 public:
  // A linear congruential step from seed 2024. It yields 15 bits taken mod n, and n must not be
  // zero. Each test gets a fresh fixture, so each test replays the same sequence.
  uint32_t Roll(uint32_t n) { return (seed_ = seed_ * 1103515245u + 12345u, (seed_ >> 16) & 0x7FFF) % n; }
  template <size_t N>
  const char* Pick(const char* const (&items)[N]) { return items[Roll(N)]; }

 private:
  uint32_t seed_ = 2024;
};

// Lines in Windows-1252.
const char* const kUnitLines[] = {
    "frxRpt.DesignReport;", "// frxRpt.DesignReport", "//  Self . frxRpt.DesignReport;",
    "//\r\n\r\n  frxRpt.DesignReport", "{ frxRpt.DesignReport }", "x := gHandleTareas;",
    "CvAsignarRptPreview(frxRpt);", "uses DNmLibre;", "uses QuickRpt, Forms;", "URERRLQ2.Run;",
    "uses qrexport;", "x := Application.Tag;", "x := Application\xF1Tag;", "x := Application\r\nTag;",
    "uses DBTables;", "s := ValorEscrito(X);", "s := ValorEscrito(X, Y);", "s := ValorEscrito(Se\xF1" "al);",
    "{ TODO quitar cQuemado }", "{ TODO \r\n cQuemado }", "{ TODO: a\xF1o cQuemado }", "{ todo cQuemado\xE9 }",
    "// Calcula la remuneraci\xF3n del per\xEDodo", "procedure TFrmA.Calcular;", "begin", "end;",
    "ShowMessage('\xBF" "Desea continuar?');"};
// Case variants and non-ASCII letters exercise exact-name and case-free comparisons in both
// encodings.
const char* const kNames[] = {"CdsGnEmpre", "cdsGnEmpre", "CdsUno", "CdsItems", "CdsA\xF1o", "frxRpt",
                              "Notas", "DmCon", "FrmA", "ObjetoA"};
const char* const kTypes[] = {"SQuery", "TStringField", "SDCOMConnection", "SDatabase", "TMNotas", "tmnotas",
                              "TfrxReport", "SClientDataSet", "TClientDataSet", "TFrmAbc", "TForm", "TLabel",
                              "TImage", "TfrxPDFExport", "TPanel"};
// Near misses sit beside the real rules: spacing variants, "ReadOnlyActive", "OnCreateX", and a
// Hint that header() takes for an object.
const char* const kProperties[] = {
    "Active = True", "Active = False", "active\t= true", "ReadOnlyActive = True", "Active=True",
    "Connected = True", "Connected = False", "Connected=True", "FieldKind = fkLookup",
    "FieldKind = fkCalculated", "SQL.Strings = ( 'select * from mdmrancestrodmr' )",
    "TituloForma = 'A\xF1o 2024'", "OnCreate = nil", "OnCreate = FormCreate", "OnCreateX = 1",
    "PreviewOptions.AllowEdit = False", "PreviewOptions.Buttons = [pbPrint]", "PreviewOptions.Zoom = 1",
    "Caption = 'Per\xEDodo de c\xE1lculo'", "Hint = 'Objeto heredado'", "Hint = 'Inheritance'",
    "DataSet = CdsObjetos", "Picture.Data = {", "0A1B2C3D4E5F60718293A4B5C6D7E8F9", "end", "Left = 10",
    "Caption = 'TfrxPDFExport'", "Tag = 0 // TfrxReport", "  item", "inline FraDatos: TFraDatos"};

// Two in three headers use "object", one in three "inherited". One in eight have no colon, so name
// and type run together.
std::string Header(Dice& d) {
  std::string h = d.Roll(3) ? "object " : "inherited ";
  h += d.Pick(kNames);
  if (d.Roll(8)) h += d.Roll(2) ? ": " : ":";
  return h + d.Pick(kTypes);
}

std::string Form(Dice& d) {
  // One form in ten starts with a non-header line, to reach the binary-form message. Three in four
  // forms break with CR LF; the rest draw from breaks, which again favours CR LF.
  std::string text = d.Roll(10) ? Header(d) : std::string("TPF0 binario");
  const char* breaks[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
  const char* brk = d.Roll(4) ? "\r\n" : breaks[d.Roll(5)];
  for (uint32_t n = d.Roll(30); n > 0; --n) {
    text += brk;
    text += std::string(d.Roll(6), ' ');
    // One line in four is a nested header. c_str() gives both branches one type; the temporary
    // lives until the statement ends.
    text += d.Roll(4) ? d.Pick(kProperties) : Header(d).c_str();
  }
  if (d.Roll(2)) text += brk;
  return text;
}

// Units mix LF into CR LF breaks, one in five.
std::string Unit(Dice& d) {
  std::string text = "unit UGnA;";
  for (uint32_t n = d.Roll(12); n > 0; --n) {
    text += d.Roll(5) ? "\r\n" : "\n";
    text += d.Pick(kUnitLines);
  }
  return text;
}

struct Outcome {
  SourceResult result;
  Lines lines;
  SourceCheckState state;
};

// gBoSoloServ is not compared. RandomState never sets it, so it stays false on both sides.
void ExpectSame(const Outcome& got, const Outcome& want, const std::string& what) {
  EXPECT_EQ(got.result, want.result) << what;
  EXPECT_EQ(got.lines, want.lines) << what;
  EXPECT_EQ(got.state.gBoExistPDF, want.state.gBoExistPDF) << what;
  EXPECT_EQ(got.state.gBoExistFrx, want.state.gBoExistFrx) << what;
  EXPECT_EQ(got.state.gBoExistFunctDRpt, want.state.gBoExistFunctDRpt) << what;
  EXPECT_EQ(got.state.gBoTituloNota, want.state.gBoTituloNota) << what;
  EXPECT_EQ(got.state.gSlObjCone, want.state.gSlObjCone) << what;
}

class SourceRules : public ::testing::Test {
 protected:
  // The validator on the file's bytes, the plain rules on its decoded text.
  void Compare(const std::string& file, const std::string& bytes, const std::string& kind,
               const SourceCheckState& before) {
    // Both sides start from the same copy of the state, so flags carried from earlier files affect
    // them equally.
    Outcome got{kNothing, {}, before};
    TPqStringList list;
    // The validator reads the bytes back from a temporary file under the given name.
    got.result = validator_.ValidarConexion(dir_.Write(file, bytes), kind, list, got.state);
    got.lines = list.Lines();

    Outcome want{kNothing, {}, before};
    std::string text;  // decoded, lines joined with CR LF
    // The text is re-joined as the rules expect it: a final break is dropped. For example,
    // "a\nb\r" becomes "a\r\nb".
    const std::string decoded = base::DecodeText(bytes).text;
    for (size_t i = 0; i < decoded.size();) {
      const size_t fin = decoded.find_first_of("\r\n", i);
      text += decoded.substr(i, fin == std::string::npos ? std::string::npos : fin - i);
      if (fin == std::string::npos) break;
      i = fin + (decoded[fin] == '\r' && fin + 1 < decoded.size() && decoded[fin + 1] == '\n' ? 2 : 1);
      if (i < decoded.size()) text += "\r\n";
    }
    want.result = plain_.Check(text, kind, file, want.lines, want.state);
    // The raw bytes go into the failure message, so a failing case can be rebuilt.
    ExpectSame(got, want, kind + " " + file + ":\n" + bytes);
  }

  SourceCheckState RandomState() {
    SourceCheckState s;
    s.gBoExistPDF = dice_.Roll(2);
    s.gBoExistFrx = dice_.Roll(2);
    // gBoExistFunctDRpt starts true in about one case in three; the other flags in about one in
    // two.
    s.gBoExistFunctDRpt = dice_.Roll(3) == 0;
    s.gBoTituloNota = dice_.Roll(2);
    return s;
  }

  testsupport::TempDir dir_;
  const SourceValidator validator_;
  const PlainRules plain_{};
  Dice dice_;
};

const char* const kKinds[] = {"Cliente", "Servidor", "Otro"};

TEST_F(SourceRules, FormsAreJudgedAsEveryLineWouldBe) {
  // Each form is compared twice, in its original bytes and converted to UTF-8, with the same kind
  // and starting state. The loop stops at the first failure so a bad rule reports once.
  for (int round = 0; round < 1000; ++round) {
    const std::string cp1252 = Form(dice_);
    const std::string kind = dice_.Pick(kKinds);
    const SourceCheckState before = RandomState();
    Compare("UGnA.dfm", cp1252, kind, before);
    // The same form in UTF-8, matched as such where it holds more than ASCII.
    Compare("UGnA.dfm", base::Windows1252ToUtf8(cp1252), kind, before);
    if (HasFatalFailure() || HasNonfatalFailure()) break;
  }
}

TEST_F(SourceRules, UnitsGetTheWarningsOfTheirRules) {
  for (int round = 0; round < 1000; ++round) {
    const std::string cp1252 = Unit(dice_);
    const std::string kind = dice_.Pick(kKinds);
    const SourceCheckState before = RandomState();
    Compare("UGnA.pas", cp1252, kind, before);
    Compare("UGnA.pas", base::Windows1252ToUtf8(cp1252), kind, before);
    if (HasFatalFailure() || HasNonfatalFailure()) break;
  }
}

// Matched as UTF-8, the patterns' k and s also take the Kelvin sign and the
// long s; the validator matches such a file as UTF-8, as the rules say.
TEST_F(SourceRules, UnitsInUtf8WithLettersThatFoldIntoAscii) {
  // Each of these holds a UTF-8 letter that folds to k or s, so validator and rules must agree on
  // matching it as the plain letter.
  const char* const units[] = {
      "uses Quic\xE2\x84\xAARpt;",   // Kelvin sign for k
      "uses QRCtrl\xC5\xBF;",        // long s
      "s := ValorE\xC5\xBF" "crito(X);",
      "frxRpt.De\xC5\xBFignReport;",
  };
  for (const char* u : units)
    for (const char* kind : kKinds) Compare("UGnA.pas", u, kind, SourceCheckState{});
  // The long s sits in PreviewOptions under a TfrxReport, so the AllowEdit warning depends on how
  // "PreviewOptions[.]" treats it.
  Compare("UGnA.dfm",
          "object FrmA: TFrmA\r\n  object frxRpt: TfrxReport\r\n    PreviewOption\xC5\xBF.Buttons = []\r\n  end\r\nend",
          "Cliente", SourceCheckState{});
}

}  // namespace
}  // namespace paquel
