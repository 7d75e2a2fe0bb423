/*
 * Exercises SourceValidator through ValidarConexion alone: each test writes a text into a
 * temporary directory, checks it as a client or server file, and compares the answer code, the
 * lines added to a shared TPqStringList and the flags and object names left in SourceCheckState.
 * The fixture keeps one validator, one state and one message list for the whole test, so state
 * carries from file to file as it does across one program, and tests wanting a fresh program reset
 * estado themselves. Taken hands back only the lines added since its previous call. The last tests
 * read the structured finding beside a message and the line where a form's answer was reached.
 */
#include "paquel/checks/source_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <initializer_list>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

namespace paquel {

// Failures name an answer by its code.
void PrintTo(SourceResult r, std::ostream* os) { *os << static_cast<int>(r); }

namespace {

using enum SourceResult;
using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

// Form and unit texts written line by line, CR LF between lines as the IDE
// saves them.
std::string Text(std::initializer_list<std::string_view> lines) {
  // Every line, the last included, is followed by CR LF, so Text({"a", "b"}) gives "a\r\nb\r\n"
  // and an empty list gives an empty string.
  std::string out;
  for (std::string_view l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

// Joins the fixed prefix, the file name and the rule text with nothing between them; each rule
// text below starts with a blank. The file is the base name, since messages drop the directory
// (see UnitWarningsComeInRuleOrder).
std::string UnitWarning(const std::string& file, const std::string& rule) {
  return "El Arhivo " + file + rule;
}

// Rule texts, declared in the order unit warnings are emitted.
const std::string kDesign =
    " esta llamando la funcion DesignReport y es posible que no este comentareada, verifique ...";
const std::string kHandle = " tiene aun el handle(gHandleTareas) , verifique...";
const std::string kDnm =
    " esta usando la DNmLibre en el cliente es posible que no le funcione los llamados a esa "
    "libreria, verifique ...";
const std::string kQuick = " esta haciendo uso de QuickReport, verifique ...";
const std::string kAppTag =
    " esta usando la variable global Application.Tag verifique que se este asignando o Cambielo "
    "...";
const std::string kDbTables = " tiene entre los uses la libreria DBTables, verifique...";
const std::string kValorEscrito =
    " el llamando a la funcion ValorEscrito es obsoleto, se deben agregar mas parametros, "
    "verifique ...";
const std::string kQuemado = " tiene un TO-DO con la constante \"cQuemado\", verifique ...";

// True while the state is as a default SourceCheckState leaves it: no per-program flag set and no
// object name collected.
bool Untouched(const SourceCheckState& e) {
  return !e.gBoSoloServ && !e.gBoExistPDF && !e.gBoExistFrx && !e.gBoExistFunctDRpt &&
         !e.gBoTituloNota && e.gSlObjCone.empty();
}

class SourceChecks : public ::testing::Test {
 protected:
  // Writes the bytes under name in the temporary directory and checks the path dir.Write returns;
  // kind defaults to the client program.
  SourceResult Check(const std::string& name, std::string_view bytes, const std::string& kind = "Cliente") {
    return validador.ValidarConexion(dir.Write(name, bytes), kind, mensajes, estado);
  }
  // The messages added since the last call.
  Lines Taken() {
    // Lines() is read twice: once to copy and trim, then again so seen becomes the full count and
    // the next call starts past every line returned so far.
    Lines out = mensajes.Lines();
    out.erase(out.begin(), out.begin() + static_cast<long>(seen));
    seen = mensajes.Lines().size();
    return out;
  }

  // Holds the files written; a name written again replaces its earlier text, which the looping
  // tests rely on.
  testsupport::TempDir dir;
  // Const, since ValidarConexion is const; one validator serves every file of a test as it serves
  // a whole run.
  const SourceValidator validador;
  // Shared by every check in a test, as by every file of one program.
  SourceCheckState estado;
  TPqStringList mensajes;
  size_t seen = 0;
};

// The match is a plain substring test after upper-casing, so property lines holding OBJECT or
// INHERIT inside a value, as in "CdsObjectos" or "Inheritance", count as headers, while "inline"
// and the Spanish "Objeto heredado" do not.
TEST(EsLineaDeObjeto, ObjectOrInheritAnywhereWithoutRegardToCase) {
  struct Case {
    const char* line;
    bool header;
  } cases[] = {
      {"object DmCon: SDCOMConnection", true},
      {"  inherited FrmGnAbcde: TFrmGnAbcde", true},
      {"\tOBJECT", true},
      {"    item", false},
      {"  inline FraDatos: TFraDatos", false},
      {"  DataSet = CdsObjectos", true},  // a property line that names an object
      {"  Caption = 'Objeto heredado'", false},
      {"  Hint = 'Inheritance'", true},
      {"end", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(EsLineaDeObjeto(c.line), c.header) << c.line;
}

TEST_F(SourceChecks, UnitRulesWarnWithTheirTextsAndKinds) {
  struct Case {
    const char* text;
    const char* kind;
    Lines rules;
  } cases[] = {
      {"frxRpt.DesignReport;", "Cliente", {kDesign}},
      {"frxRpt.DesignReport;\r\n// frxRpt.DesignReport", "Cliente", {}},
      {"Self.frxRpt.designreport;\r\n//  Self . frxRpt.DesignReport;", "Cliente", {}},
      {"frxRpt.DesignReport;\r\n//.DesignReport", "Cliente", {}},
      {"frxRpt.DesignReport;\r\n// DesignReport", "Cliente", {kDesign}},
      {"frxRpt.DesignReport;\r\n// a.b.c.DesignReport", "Cliente", {kDesign}},
      {"// frxRpt.DesignReportX", "Cliente", {kDesign}},
      {"{ frxRpt.DesignReport }", "Cliente", {kDesign}},
      {"frxRpt.DesignReport;", "Servidor", {}},
      {"if GHANDLETAREAS <> 0 then", "Cliente", {kHandle}},
      {"if gHandleTareas <> 0 then", "Servidor", {}},
      {"uses DNmLibre;", "Cliente", {kDnm}},
      {"uses DNmLibre;", "Servidor", {}},
      {"uses QuickRpt, QRCtrls, QRExport, URERRLQ2;", "Cliente", {kQuick}},
      {"uses qrexport;", "Cliente", {kQuick}},
      {"uses QuickRpt;", "Servidor", {}},
      {"x := Application.Tag;", "Servidor", {kAppTag}},
      {"x := Application_Tag;", "Servidor", {kAppTag}},
      {"x := Application\r\nTag;", "Servidor", {}},
      {"x := Application.Tag;", "Cliente", {}},
      {"uses DBTables;", "Servidor", {kDbTables}},
      {"uses dbtables;", "Cliente", {kDbTables}},
      {"s := ValorEscrito(X);", "Servidor", {kValorEscrito}},
      {"s := valorescrito(nTotal_1);", "Cliente", {kValorEscrito}},
      {"s := ValorEscrito(X, Y);", "Cliente", {}},
      {"s := ValorEscrito( X );", "Cliente", {}},
      {"{ TODO: quitar cQuemado }", "Cliente", {kQuemado}},
      {"{\r\n  todo revisar CQUEMADO }", "Servidor", {kQuemado}},
      {"{ TODO revisar\r\n  cQuemado }", "Cliente", {}},
      {"{ TODO quitar cQuemadoX }", "Cliente", {}},
      {"// TODO quitar cQuemado", "Cliente", {}},
      {"procedure Nada;", "Cliente", {}},
  };
  // The same file name is rewritten for every row, so each row's text alone is checked.
  for (const Case& c : cases) {
    EXPECT_EQ(Check("UGnAbcde.pas", c.text, c.kind), kNothing) << c.text;
    Lines expected;
    for (const std::string& rule : c.rules) expected.push_back(UnitWarning("UGnAbcde.pas", rule));
    EXPECT_EQ(Taken(), expected) << c.text << " / " << c.kind;
  }
  // Unit rules never touched the per-program flags here, not even client ones.
  EXPECT_TRUE(Untouched(estado));
}

// One unit breaking every rule gets one warning per rule, in the fixed order of the texts above
// rather than where each occurs in the unit; Application.Tag is absent because the unit is checked
// as a client one.
TEST_F(SourceChecks, UnitWarningsComeInRuleOrder) {
  const std::string unit = Text({
      "uses DBTables, QuickRpt, DNmLibre;",
      "{ TODO cQuemado }",
      "s := ValorEscrito(X); frxRpt.DesignReport; gHandleTareas := 0;",
  });
  EXPECT_EQ(Check("dir/UGnAbcde.pas", unit), kNothing);
  const std::string f = "UGnAbcde.pas";
  EXPECT_THAT(Taken(), ElementsAre(UnitWarning(f, kDesign), UnitWarning(f, kHandle),
                                   UnitWarning(f, kDnm), UnitWarning(f, kQuick),
                                   UnitWarning(f, kDbTables), UnitWarning(f, kValorEscrito),
                                   UnitWarning(f, kQuemado)));
}

// The preview call sets gBoExistFunctDRpt only in a client unit and only once gBoExistFrx was set
// by an earlier client form; the order of files matters, since the same call before the form sets
// nothing.
TEST_F(SourceChecks, ReportPreviewCallCountsOnlyAfterAReportWasSeen) {
  const std::string unit = "CvAsignarRptPreview(frxRpt);";
  Check("UGnA.pas", unit);
  EXPECT_FALSE(estado.gBoExistFunctDRpt);

  Check("UGnB.dfm", Text({"object FrmB: TFrmB", "  object frxRpt: TfrxReport", "  end", "end"}));
  EXPECT_TRUE(estado.gBoExistFrx);
  Check("UGnB.pas", unit, "Servidor");
  EXPECT_FALSE(estado.gBoExistFunctDRpt);
  Check("UGnB.pas", unit);
  EXPECT_TRUE(estado.gBoExistFunctDRpt);
  // Once set, the flag survives units without the call.
  Check("UGnC.pas", "procedure Nada;");
  EXPECT_TRUE(estado.gBoExistFunctDRpt);
}

// Every row starts from a fresh state with the notes title already seen, so kUntitledNotes cannot
// hide the answer under test. Connected = True counts on SDCOMConnection or SDatabase, Active =
// True on an SClientDataSet in any letter case, and only with blanks around the "="; an open
// connection or an OnCreate stops the scan, so later data sets are not collected. Client forms
// answer by code alone and add no message.
TEST_F(SourceChecks, ResultCodesOfClientForms) {
  struct Case {
    const char* name;
    std::string form;
    SourceResult code;
    Lines obj_cone;
  } cases[] = {
      {"plain", Text({"object FrmA: TFrmA", "  Caption = 'A'", "end"}), kNothing, {}},
      {"open connection",
       Text({"object DmA: TDataModule", "  object DmCon: SDCOMConnection", "    Connected = True",
             "  end", "  object CdsA: SClientDataSet", "    Active = True", "  end", "end"}),
       kOpenConnection, {}},
      {"open database", Text({"object DbA: SDatabase", "  connected = true", "end"}), kOpenConnection, {}},
      {"connection of an unchecked kind",
       Text({"object FrmA: TForm", "  object Con: TADOConnection", "    Connected = True",
             "  end", "end"}),
       kNothing, {}},
      {"connected without blanks",
       Text({"object DmCon: SDCOMConnection", "  Connected=True", "end"}), kNothing, {}},
      {"active SClientDataSet",
       Text({"object FrmA: TFrmA", "  object CdsUno: SClientDataSet", "    Active = True", "  end",
             "  object CdsDos: sclientdataset", "    Active = True", "  end", "end"}),
       kActiveDataSet, {"CdsUno", "CdsDos"}},
      {"inactive or other property",
       Text({"object CdsUno: SClientDataSet", "  Active=True", "  ReadOnlyActive = True", "end"}),
       kNothing, {}},
      {"CdsGnEmpre active",
       Text({"object FrmA: TFrmA", "  object CdsUno: SClientDataSet", "    Active = True", "  end",
             "  object CdsGnEmpre: TClientDataSet", "    Active = True", "  end",
             "  object CdsDos: SClientDataSet", "    Active = True", "  end", "end"}),
       kCdsGnEmpreActive, {"CdsUno"}},
      {"CdsGnEmpre spelled otherwise",
       Text({"object cdsGnEmpre: TClientDataSet", "  Active = True", "end"}), kNothing, {}},
      {"OnCreate nil",
       Text({"inherited FrmGnAbcde: TFrmGnAbcde", "  OnCreate = Nil ",
             "  object CdsUno: SClientDataSet", "    Active = True", "  end", "end"}),
       kOnCreateNil, {}},
      {"OnCreate handler",
       Text({"inherited FrmGnAbcde: TFrmGnAbcde", "  OnCreate = FormCreate",
             "  object CdsUno: SClientDataSet", "    Active = True", "  end", "end"}),
       kOnCreateHandler, {}},
      {"OnCreate after an active data set",
       Text({"object FrmA: TfrmA", "  object CdsUno: SClientDataSet", "    Active = True",
             "  end", "  object FrmHija: TFrmHija", "    OnCreate = nil", "  end", "end"}),
       kOnCreateNil, {"CdsUno"}},
      {"OnCreate of an unchecked kind",
       Text({"object FrmA: TForm", "  OnCreate = nil", "end"}), kNothing, {}},
  };
  for (const Case& c : cases) {
    // Reset per row, because gSlObjCone and the flags accumulate across files.
    estado = SourceCheckState{};
    estado.gBoTituloNota = true;
    EXPECT_EQ(Check("UGnA.dfm", c.form), c.code) << c.name;
    EXPECT_EQ(estado.gSlObjCone, c.obj_cone) << c.name;
    EXPECT_THAT(Taken(), IsEmpty()) << c.name;
  }
}

// The collected name is the text between the header keyword and the colon, blanks around it
// trimmed, in either keyword and letter case.
TEST_F(SourceChecks, ObjectNamesComeFromTheHeaderLine) {
  struct Case {
    const char* header;
    const char* name;
  } cases[] = {
      {"object CdsDatos: SClientDataSet", "CdsDatos"},
      {"  inherited CdsDatos : SClientDataSet", "CdsDatos"},
      {"\tOBJECT   CdsDatos:SClientDataSet", "CdsDatos"},
      {"object CdsItems: SClientDataSet", "Cdss"},  // the first "ITEM" goes wherever it stands
  };
  for (const Case& c : cases) {
    estado = SourceCheckState{};
    estado.gBoTituloNota = true;
    EXPECT_EQ(Check("UGnA.dfm", Text({c.header, "  Active = True", "end"})), kActiveDataSet) << c.header;
    EXPECT_THAT(estado.gSlObjCone, ElementsAre(c.name));
  }
}

// An "inline" line opens no object, so the Active line under it is judged as part of CdsUno;
// written as "object", FraDatos becomes the current object, its kind is unchecked, and nothing is
// collected.
TEST_F(SourceChecks, AnEmbeddedFrameBelongsToTheObjectBeforeIt) {
  estado.gBoTituloNota = true;
  const std::string inline_frame =
      Text({"object FrmA: TForm", "  object CdsUno: SClientDataSet", "  inline FraDatos: TFraDatos",
            "    Active = True", "  end", "end"});
  EXPECT_EQ(Check("UGnA.dfm", inline_frame), kActiveDataSet);
  EXPECT_THAT(estado.gSlObjCone, ElementsAre("CdsUno"));

  estado.gSlObjCone.clear();
  const std::string object_frame =
      Text({"object FrmA: TForm", "  object CdsUno: SClientDataSet", "  object FraDatos: TFraDatos",
            "    Active = True", "  end", "end"});
  EXPECT_EQ(Check("UGnA.dfm", object_frame), kNothing);
  EXPECT_THAT(estado.gSlObjCone, IsEmpty());
}

// gBoTituloNota starts false, so the first client object met answers kUntitledNotes and no data
// set is judged. A TMNotas without TituloForma leaves the flag false; once one has it, the flag
// stays set and later forms of the program are judged normally.
TEST_F(SourceChecks, NotesTitleFreesLaterFormsOfTheProgram) {
  const std::string plain_form =
      Text({"object FrmA: TFrmA", "  object CdsUno: SClientDataSet", "    Active = True", "  end",
            "end"});
  EXPECT_EQ(Check("UGnA.dfm", plain_form), kUntitledNotes);
  EXPECT_FALSE(estado.gBoTituloNota);
  EXPECT_THAT(estado.gSlObjCone, IsEmpty());  // no data set is judged while the title is missing

  const std::string untitled =
      Text({"object FrmB: TForm", "  object Notas: TMNotas", "    Lineas = 3", "  end", "end"});
  EXPECT_EQ(Check("UGnB.dfm", untitled), kUntitledNotes);
  EXPECT_FALSE(estado.gBoTituloNota);

  const std::string titled =
      Text({"object FrmMain: TFrmMain", "  object Notas: TMNotas", "    TituloForma = 'Abc'",
            "  end", "  object DbA: SQuery", "  end", "end"});
  EXPECT_EQ(Check("UGnAbcde.dfm", titled), kNothing);
  EXPECT_TRUE(estado.gBoTituloNota);

  // The same text as the first form now reaches the data set check.
  EXPECT_EQ(Check("UGnC.dfm", plain_form), kActiveDataSet);
  EXPECT_THAT(estado.gSlObjCone, ElementsAre("CdsUno"));
  EXPECT_THAT(Taken(), IsEmpty());
}

// In a server form, fields of kind fkLookup or fkCalculated get one message each, with the kind
// spelt the same whatever the file's letter case, while the TLabel with the same property gets
// none. The query whose SQL names the ancestor table is collected in gSlObjCone; the active data
// set and its OnCreate are not judged, and the notes title stays unset.
TEST_F(SourceChecks, ServerFormsReportFieldsAndAncestorReferences) {
  const std::string form = Text({
      "object DmGnAbcde: TDataModule",
      "  object CdsXNOM: TStringField",
      "    FieldKind = fkLookup",
      "  end",
      "  object CdsXCAL: TStringField",
      "    FieldKind = FKCALCULATED",
      "  end",
      "  object QryUno: SQuery",
      "    SQL.Strings = ( 'select * from mdmrancestrodmr' )",
      "  end",
      "  object Etiqueta: TLabel",
      "    FieldKind = fkLookup",
      "  end",
      "  object CdsUno: SClientDataSet",
      "    Active = True",
      "    OnCreate = nil",
      "  end",
      "end",
  });
  EXPECT_EQ(Check("DmGnAbcde.dfm", form, "Servidor"), kNothing);
  EXPECT_THAT(Taken(),
              ElementsAre("El campo CdsXNOM tipo fkLookup existe en el servidor Verifique...",
                          "El campo CdsXCAL tipo fkCalculated existe en el servidor Verifique..."));
  EXPECT_THAT(estado.gSlObjCone, ElementsAre("QryUno"));
  EXPECT_FALSE(estado.gBoTituloNota);

  // An open connection is answered in server forms too.
  EXPECT_EQ(Check("DmCon.dfm", Text({"object DmCon: SDCOMConnection", "  Connected = True", "end"}),
                  "Servidor"),
            kOpenConnection);

  // The same fields in a client form are no concern.
  estado = SourceCheckState{};
  estado.gBoTituloNota = true;
  EXPECT_EQ(Check("UGnAbcde.dfm", form), kOnCreateNil);
  EXPECT_THAT(Taken(), IsEmpty());
  EXPECT_THAT(estado.gSlObjCone, ElementsAre("CdsUno"));
}

// A TfrxReport with PreviewOptions lines but no "PreviewOptions.AllowEdit = False" gets one
// message naming it; a report with no PreviewOptions line, or PreviewOptions on another kind of
// object, gets none. Any TfrxReport sets gBoExistFrx; no PDF export leaves gBoExistPDF clear.
TEST_F(SourceChecks, ReportPreviewMustDisallowEditing) {
  estado.gBoTituloNota = true;
  const std::string form = Text({
      "object FrmA: TForm",
      "  object frxUno: TfrxReport",
      "    PreviewOptions.Buttons = [pbPrint, pbZoom]",
      "    PreviewOptions.Zoom = 1.000000000000000000",
      "  end",
      "  object frxDos: TfrxReport",
      "    PreviewOptions.AllowEdit = False",
      "    PreviewOptions.Buttons = [pbPrint]",
      "  end",
      "  object frxTres: TfrxReport",
      "    ReportOptions.Name = 'sin vista previa'",
      "  end",
      "  object CdsPrev: SClientDataSet",
      "    PreviewOptions.Buttons = [pbPrint]",
      "  end",
      "end",
  });
  EXPECT_EQ(Check("dir/UGnA.dfm", form), kNothing);
  EXPECT_THAT(Taken(), ElementsAre("En el arhivo UGnA.dfm el objeto frxUno en la propiedad "
                                   "PreviewOptions no tiene en false la opción AllowEdit, "
                                   "verifique..."));
  EXPECT_TRUE(estado.gBoExistFrx);
  EXPECT_FALSE(estado.gBoExistPDF);
}

// In a client form both export and report flags are set even when an open connection stopped the
// scan before those objects; a server form sets neither, whatever it holds.
TEST_F(SourceChecks, ExportAndReportFlagsAfterTheScanOfClientForms) {
  const std::string stopped_early = Text({
      "object DmCon: SDCOMConnection",
      "  Connected = True",
      "end",
      "object frxPDF: TfrxPDFExport",
      "end",
      "object frxRpt: TfrxReport",
      "end",
  });
  EXPECT_EQ(Check("UGnA.dfm", stopped_early, "Servidor"), kOpenConnection);
  EXPECT_FALSE(estado.gBoExistPDF);
  EXPECT_FALSE(estado.gBoExistFrx);
  EXPECT_EQ(Check("UGnA.dfm", stopped_early), kOpenConnection);
  EXPECT_TRUE(estado.gBoExistPDF);
  EXPECT_TRUE(estado.gBoExistFrx);

  // Once seen, a flag stays for the program.
  EXPECT_EQ(Check("UGnB.dfm", Text({"object FrmB: TForm", "end"})), kNothing);
  EXPECT_TRUE(estado.gBoExistPDF);
  EXPECT_TRUE(estado.gBoExistFrx);
}

// A form not saved as text is not scanned for either kind: it adds one message naming the kind and
// the file, answers kNothing and leaves the state untouched.
TEST_F(SourceChecks, BinaryFormIsNotRead) {
  const std::string binary =
      "TPF0\x0BTFrmGnAbcde\x0A" "FrmGnAbcde\x04Left\x02\x00\x03Top\x02\x00\x0ATfrxReport\x00\xFF"s;
  for (const char* kind : {"Cliente", "Servidor"}) {
    EXPECT_EQ(Check("UGnAbcde.dfm", binary, kind), kNothing);
    EXPECT_THAT(Taken(), ElementsAre(std::string("No se puedo validar el archivo!, en el ") + kind +
                                     " el archivo UGnAbcde.dfm, No se encuentre como texto, "
                                     "valide la propiedad Text Dfm"));
  }
  EXPECT_TRUE(Untouched(estado));
}

// A missing file, an unreadable file of another extension, an empty file and one holding only a
// UTF-8 byte order mark each add two lines and answer kNothing; the first line names the full
// path.
TEST_F(SourceChecks, UnreadableFilesAddTwoLines) {
  const std::string missing = dir.Path("UFalta.dfm");
  EXPECT_EQ(validador.ValidarConexion(missing, "Cliente", mensajes, estado), kNothing);
  Lines lines = Taken();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "No se pudo validar el archivo " + missing);
  EXPECT_NE(lines[1].find(missing), std::string::npos) << lines[1];

  // The file is read before its kind is known.
  const std::string other = dir.Path("Notas.txt");
  EXPECT_EQ(validador.ValidarConexion(other, "Servidor", mensajes, estado), kNothing);
  EXPECT_EQ(Taken().front(), "No se pudo validar el archivo " + other);

  for (const char* empty : {"", "\xEF\xBB\xBF"}) {
    const std::string path = dir.Write("UVacia.dfm", empty);
    EXPECT_EQ(validador.ValidarConexion(path, "Cliente", mensajes, estado), kNothing);
    lines = Taken();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "No se pudo validar el archivo " + path);
    EXPECT_FALSE(lines[1].empty());
  }

  // An empty unit or a file of another kind has nothing to report.
  EXPECT_EQ(Check("UVacia.pas", ""), kNothing);
  EXPECT_EQ(Check("Notas.txt", "object X: SDCOMConnection\r\nConnected = True\r\n"), kNothing);
  EXPECT_THAT(Taken(), IsEmpty());
}

// With gBoSoloServ set, client files are skipped before being read: the missing client form adds
// no lines, and a client unit breaking a rule adds none, while server units are still checked.
TEST_F(SourceChecks, ClientFilesOfAServerOnlyProgramAreSkipped) {
  estado.gBoSoloServ = true;
  EXPECT_EQ(validador.ValidarConexion(dir.Path("UFalta.dfm"), "Cliente", mensajes, estado), kNothing);
  EXPECT_EQ(Check("UGnA.pas", "gHandleTareas := 0;"), kNothing);
  EXPECT_THAT(Taken(), IsEmpty());
  EXPECT_EQ(Check("DmGnA.pas", "uses DBTables;", "Servidor"), kNothing);
  EXPECT_THAT(Taken(), ElementsAre(UnitWarning("DmGnA.pas", kDbTables)));
}

// Once SetCodProg names a program, every line starts with that code and " : ". The path given in
// other letter case still finds the file, and the message spells it as given.
TEST_F(SourceChecks, LinesCarryTheProgramPrefixAndPathsIgnoreCase) {
  mensajes.SetCodProg("MGNABCDE");
  dir.Write("CGnAbcde/UGnAbcde.pas", "uses DBTables;");
  EXPECT_EQ(validador.ValidarConexion(dir.Path("cgnabcde/ugnabcde.PAS"), "Cliente", mensajes,
                                      estado),
            kNothing);
  EXPECT_THAT(Taken(), ElementsAre("MGNABCDE : El Arhivo ugnabcde.PAS" + kDbTables));
}

// Every encoding and line-end form of the same server form must give the same field message, its
// name's non-ASCII letter written as UTF-8 whatever bytes the file used, UTF-16 LE with a byte
// order mark included.
TEST_F(SourceChecks, EncodingsAndLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Windows-1252 CR LF",
       "object CdsVersi\xF3n: TStringField\r\n  FieldKind = fkLookup\r\nend\r\n"},
      {"Windows-1252 LF", "object CdsVersi\xF3n: TStringField\n  FieldKind = fkLookup\nend\n"},
      {"UTF-8 LF", "object CdsVersi\xC3\xB3n: TStringField\n  FieldKind = fkLookup\nend"},
      {"UTF-8 BOM CR LF",
       "\xEF\xBB\xBFobject CdsVersi\xC3\xB3n: TStringField\r\n  FieldKind = fkLookup\r\nend\r\n"},
      {"UTF-8 BOM CR",
       "\xEF\xBB\xBFobject CdsVersi\xC3\xB3n: TStringField\r  FieldKind = fkLookup\rend"},
      {"UTF-16 LE BOM", "\xFF\xFEo\0b\0j\0e\0c\0t\0 \0C\0d\0s\0V\0e\0r\0s\0i\0\xF3\0n\0:\0 "
                        "\0T\0S\0t\0r\0i\0n\0g\0F\0i\0e\0l\0d\0\n\0f\0k\0L\0o\0o\0k\0u\0p\0"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check("DmGnAbcde.dfm", c.bytes, "Servidor"), kNothing) << c.name;
    EXPECT_THAT(Taken(), ElementsAre("El campo CdsVersi\xC3\xB3n tipo fkLookup existe en el "
                                     "servidor Verifique..."))
        << c.name;
  }

  // A lone CR ends a line too, so "." never spans one.
  EXPECT_EQ(Check("DmGnAbcde.pas", "x := Application\rTag;", "Servidor"), kNothing);
  EXPECT_EQ(Check("DmGnAbcde.pas", "x := Application\nTag;", "Servidor"), kNothing);
  EXPECT_EQ(Check("UGnAbcde.pas", "{ TODO revisar\r cQuemado }"), kNothing);
  EXPECT_THAT(Taken(), IsEmpty());
  EXPECT_EQ(Check("UGnAbcde.pas", "{ TODO revisar cQuemado en la versi\xF3n }"), kNothing);
  EXPECT_THAT(Taken(), ElementsAre(UnitWarning("UGnAbcde.pas", kQuemado)));
}

// A form of 100000 property lines plus one value of 4 MiB, and a unit whose "//" is followed by 1
// MiB of blanks and 100000 line ends, must both be checked within 30 seconds and still give their
// findings. The unit warns because its comment names no call.
TEST_F(SourceChecks, LargeFilesInLinearTime) {
  estado.gBoTituloNota = true;
  std::string form = "object FrmA: TFrmA\r\n";
  for (int i = 0; i < 100000; ++i) form += "  Tag = " + std::to_string(i) + "\r\n";
  form += "  Hint = '" + std::string(4 << 20, 'x') + "'\r\n";
  form += "  object CdsUltimo: SClientDataSet\r\n    Active = True\r\n  end\r\nend\r\n";

  // A "//" followed by a long run of blanks once took time quadratic in the
  // run's length.
  std::string unit = "frxRpt.DesignReport;\r\n//";
  unit += std::string(1 << 20, ' ');
  for (int i = 0; i < 100000; ++i) unit += "\r\n";
  unit += "frxRpt.Tag := 0;\r\n";

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Check("UGnA.dfm", form), kActiveDataSet);
  EXPECT_EQ(Check("UGnA.pas", unit), kNothing);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_THAT(estado.gSlObjCone, ElementsAre("CdsUltimo"));
  EXPECT_THAT(Taken(), ElementsAre(UnitWarning("UGnA.pas", kDesign)));
  EXPECT_LT(seconds, 30.0);
}

// What a code-review tool is given beside each message: the rule, the file
// as read and, for the form rules, the line (also where lines end in LF or
// CR alone, and in binary data before the finding).
TEST_F(SourceChecks, FindingsNameTheirRuleFileAndLine) {
  struct Case {
    const char* name;
    std::string file;
    std::string text;
    const char* kind;
    Rule rule;
    int line;
  } cases[] = {
      {"unit rule", "UGnA.pas", "uses DBTables;\r\n", "Cliente", Rule::kDbTables, 0},
      {"server field", "MGnADmrImp.dfm",
       Text({"object DmrImp: TDmrImp", "  object CdsA: SClientDataSet", "    object CdsANombre: TStringField",
             "      FieldKind = fkLookup", "    end", "  end", "end"}),
       "Servidor", Rule::kFkLookup, 4},
      {"editable preview after binary data, LF only", "UGnB.dfm",
       "object FrmB: TFrmB\n  Icon.Data = {\n    0000010001002020\n    0000010001002020}\n"
       "  object frxRpt: TfrxReport\n    PreviewOptions.Buttons = [pbPrint]\n  end\nend\n",
       "Cliente", Rule::kPreviewAllowEdit, 6},
      {"form saved in binary", "UGnC.dfm", "TPF0\x06TFrmC", "Cliente", Rule::kFormNotText, 0},
  };
  // Set so no form here answers kUntitledNotes ahead of the finding under test.
  estado.gBoTituloNota = true;
  for (const Case& c : cases) {
    const size_t before = mensajes.Lines().size();
    const std::string path = dir.Write(c.file, c.text);
    validador.ValidarConexion(path, c.kind, mensajes, estado);
    ASSERT_EQ(mensajes.Lines().size(), before + 1) << c.name;
    const std::optional<Finding>& f = mensajes.FindingAt(before);
    ASSERT_TRUE(f.has_value()) << c.name;
    EXPECT_EQ(f->rule, c.rule) << c.name;
    EXPECT_EQ(f->file, path) << c.name;
    EXPECT_EQ(f->line, c.line) << c.name;
  }
  // A file that cannot be read: its first line carries the finding.
  const size_t before = mensajes.Lines().size();
  // For a file that cannot be read only the first of its two lines carries a finding,
  // kFileNotChecked; the second has none.
  validador.ValidarConexion(dir.Path("UFalta.pas"), "Cliente", mensajes, estado, dir.Path("UFalta.pas"));
  ASSERT_EQ(mensajes.Lines().size(), before + 2);
  ASSERT_TRUE(mensajes.FindingAt(before).has_value());
  EXPECT_EQ(mensajes.FindingAt(before)->rule, Rule::kFileNotChecked);
  EXPECT_FALSE(mensajes.FindingAt(before + 1).has_value());
}

// The line where a form's answer was reached, for the errors it leads to.
TEST_F(SourceChecks, TheLineOfTheAnswer) {
  // result_line gets the Connected line for an open connection, the first object header when the
  // notes title is missing, and the OnCreate line when lines end in lone CRs; a form with no
  // finding sets 0.
  struct Case {
    const char* name;
    std::string text;
    bool titled;
    SourceResult result;
    int line;
  } cases[] = {
      {"open connection", Text({"object DmCon: TFrmCon", "  object Db: SDatabase", "    Connected = True", "  end", "end"}),
       true, kOpenConnection, 3},
      {"object before the notes title", Text({"inherited FrmA: TFrmA", "  Caption = 'A'", "end"}), false, kUntitledNotes, 1},
      {"OnCreate nil, CR alone", "inherited FrmA: TFrmA\r  Tag = 1\r  OnCreate = Nil\rend\r", true, kOnCreateNil, 3},
      {"nothing", Text({"object FrmA: TForm", "end"}), true, kNothing, 0},
  };
  for (const Case& c : cases) {
    estado = SourceCheckState();
    estado.gBoTituloNota = c.titled;
    // -1 matches no row, so every row shows the call wrote the line, 0 included.
    int line = -1;
    EXPECT_EQ(validador.ValidarConexion(dir.Write("UGnA.dfm", c.text), "Cliente", mensajes, estado, {}, &line),
              c.result)
        << c.name;
    EXPECT_EQ(line, c.line) << c.name;
  }
}

}  // namespace
}  // namespace paquel
