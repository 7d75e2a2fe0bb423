#include "paquel/checks/source_checks.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

#include "base/error.h"
#include "base/strings.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"

namespace paquel {
namespace {

constexpr std::string_view kCliente = "Cliente";
constexpr std::string_view kServidor = "Servidor";
constexpr size_t npos = std::string::npos;

// Characters from the rarest in the product's units (Spanish comments and
// strings, Pascal code) and in its forms, where hex digits of binary data
// come last: each word is looked for at its rarest character.
constexpr std::string_view kRarestInUnits = "zkjwyxhvqfubgmpdstclrnoiae";
constexpr std::string_view kRarestInForms = "qwxyzjhvukgmrplsontifbcdae0123456789";

// The words of the unit rules; a rule cannot match a text without its word.
enum ClientWord { kDesignReport, kHandleTareas, kRptPreview, kDnmLibre, kUrerrlq2, kQrCtrls,
                  kQuickRpt, kQrExport, kDbTablesC, kValorEscritoC, kQuemadoC };
enum OtherWord { kApplication, kDbTables, kValorEscrito, kQuemado };
// The words of the form rules: object headers, then what the lines of a
// checked object are looked at for.
enum FormWord { kObject, kInherit, kConnected, kFkLookup, kFkCalculated, kAncestro,
                kTituloForma, kActive, kOnCreate, kPreviewOption };
enum ComponentWord { kPdfExport, kReport };

bool Has(uint64_t found, int word) { return (found >> word) & 1u; }

// The line (from 1) of a place in a text whose lines end in LF.
int LineAt(std::string_view text, size_t at) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(at), '\n'));
}

bool Includes(std::string_view text, std::string_view part) { return text.find(part) != npos; }

// Whether line holds word (ASCII, no blanks at its ends) without regard to
// case: the same as looking for it in the line trimmed and upper-cased.
bool Holds(std::string_view line, std::string_view word) {
  return base::FindText(line, word) != npos;
}

// A form line that opens an object: "OBJECT" or "INHERIT" anywhere in it.
bool ObjectMark(std::string_view line) { return Holds(line, "OBJECT") || Holds(line, "INHERIT"); }

// s without surrounding blanks (characters up to the space).
std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// s without the first occurrence of palabra (found without regard to case).
// Where the word stands at either end the answer is a piece of s; otherwise
// it is made in store.
std::string_view RemoveFirst(std::string_view s, std::string_view word, std::string& store) {
  const size_t pos = base::FindText(s, word);
  if (pos == npos) return s;
  if (pos == 0) return s.substr(word.size());
  if (pos + word.size() == s.size()) return s.substr(0, pos);
  std::string made;
  made.reserve(s.size() - word.size());
  made.append(s.substr(0, pos)).append(s.substr(pos + word.size()));
  store.swap(made);
  return store;
}

// Name and type of the object a header line opens ("object DmCon:
// SDCOMConnection", "inherited FrmX: TFrmX", collection items): the type is
// what follows the line's first ':', the name what precedes it once the
// first OBJECT, INHERITED and ITEM are taken out of the line in that order.
// None of these words holds a ':', so only the part before the colon needs
// looking at. Both answers are pieces of the line, or of store where a word
// stood inside the name; forms have as many headers as objects.
void ReadObjectHeader(std::string_view line, std::string_view& object, std::string_view& type,
                      std::string& store) {
  const size_t dos_puntos = line.find(':');
  if (dos_puntos == npos) {
    object = {};
    type = TrimView(line);
    return;
  }
  type = TrimView(line.substr(dos_puntos + 1));
  std::string otro;
  std::string_view s =
      TrimView(RemoveFirst(TrimView(line.substr(0, dos_puntos)), "OBJECT", store));
  // Most names hold neither INHERITED nor ITEM, which start with IN and IT:
  // one look for those tells.
  bool i_word = false;
  for (size_t i = 0; i + 1 < s.size() && !i_word; ++i)
    i_word = (s[i] | 0x20) == 'i' && ((s[i + 1] | 0x20) == 'n' || (s[i + 1] | 0x20) == 't');
  if (!i_word) {
    object = s;
    return;
  }
  s = TrimView(RemoveFirst(s, "INHERITED", otro));
  s = TrimView(RemoveFirst(s, "ITEM", store));
  if (!otro.empty() && s.data() >= otro.data() && s.data() < otro.data() + otro.size()) {
    store.assign(s);  // the name must outlive otro
    s = store;
  }
  object = s;
}

// The kinds of object the form rules tell apart by their type.
enum class ObjectKind {
  kUnchecked, kChecked, kNotes, kSClientDataSet, kTClientDataSet, kFrxReport
};

// Only the checked kinds can hold what the form rules look for.
ObjectKind KindOf(std::string_view type) {
  static constexpr std::pair<std::string_view, ObjectKind> kKinds[] = {
      {"SQUERY", ObjectKind::kChecked},           {"TSTRINGFIELD", ObjectKind::kChecked},
      {"SDCOMCONNECTION", ObjectKind::kChecked},  {"SDATABASE", ObjectKind::kChecked},
      {"TMNOTAS", ObjectKind::kNotes},            {"TFRXREPORT", ObjectKind::kFrxReport},
      {"SCLIENTDATASET", ObjectKind::kSClientDataSet},
      {"TCLIENTDATASET", ObjectKind::kTClientDataSet}};
  for (const auto& [name, kind] : kKinds)
    if (base::SameText(type, name)) return kind;
  return base::FindText(type, "TFRM") != npos ? ObjectKind::kChecked : ObjectKind::kUnchecked;
}

}  // namespace

bool EsLineaDeObjeto(std::string_view line) { return ObjectMark(line); }

SourceValidator::Pattern::Pattern(std::string_view pattern)
    : as_bytes(pattern, base::Regex::kCaseless | base::Regex::kBytes),
      as_utf8(pattern, base::Regex::kCaseless) {}

SourceValidator::~SourceValidator() = default;

SourceValidator::SourceValidator()
    // A commented call such as "// frxRpt.DesignReport" or "// Self.frxRpt.
    // DesignReport". Possessive quantifiers accept the same texts as the
    // plain ones but never re-scan a run of blanks, which would take
    // quadratic time after a "//" followed by many blank lines.
    : FReDisenoComentado(
          R"(//\s*+\w*+\s*+[.]\s*+(?:designreport\b|\w*+\s*+[.]\s*+designreport\b))"),
      FReRptPreview("CvAsignarRptPreview"),
      FReDnmLibre("DNMLIBRE"),
      FReQuickReport("URERRLQ2|QRCtrls|QuickRpt|QRExport"),
      FReApplicationTag("Application.Tag"),
      FReValorEscrito(R"(ValorEscrito\(\w+\))"),
      FReTodoQuemado(R"(\{\s*TODO.*\bcQuemado\b)"),
      FReActivo(R"(^\s*active\s)"),
      FReOnCreate(R"(OnCreate\s)"),
      FRePreviewOptions("PreviewOptions[.]"),
      FReAllowEdit("AllowEdit"),
      client_words_({"designreport", "ghandletareas", "cvasignarrptpreview", "dnmlibre", "urerrlq2",
                     "qrctrls", "quickrpt", "qrexport", "dbtables", "valorescrito(", "cquemado"},
                    kRarestInUnits),
      other_words_({"application", "dbtables", "valorescrito(", "cquemado"}, kRarestInUnits),
      header_words_({"object", "inherit"}, kRarestInForms),
      // "previewoption" without its "s": the pattern, matched as UTF-8,
      // also takes the long s (U+017F) for it.
      checked_words_({"object", "inherit", "connected = true", "fklookup", "fkcalculated",
                      "mdmrancestrodmr", "tituloforma", "active", "oncreate", "previewoption"},
                     kRarestInForms),
      component_words_({"tfrxpdfexport", "tfrxreport"}, kRarestInForms) {}

namespace {

// The file as the rules read it; a path written in another letter case than
// the file's is resolved only when the path as given is not there.
SourceText ReadSource(const std::string& path, std::string& buffer, std::string& scratch) {
  try {
    return LoadSourceText(path, buffer, scratch);
  } catch (const base::EFOpenError&) {
    const std::string resolved = platform::ResolveCase(path);
    if (resolved == path) throw;
    return LoadSourceText(resolved, buffer, scratch);
  }
}

}  // namespace

// The memory of files read before, kept for the next file unless a huge
// file made it too big to keep.
struct SourceValidator::ReadBuffers {
  std::string bytes, scratch;
  void Trim() {
    constexpr size_t kKeep = size_t{64} << 20;
    if (bytes.capacity() > kKeep) std::string().swap(bytes);
    if (scratch.capacity() > kKeep) std::string().swap(scratch);
  }
};

SourceResult SourceValidator::ValidarConexion(const std::string& pStFileName,
                                               const std::string& pStTipCarpeta,
                                               TPqStringList& pSlMensaje, SourceCheckState& estado,
                                               const std::string& en_disco,
                                               int* result_line) const {
  if (pStTipCarpeta == kCliente && estado.gBoSoloServ) return SourceResult::kNothing;
  SourceResult result = SourceResult::kNothing;
  // Borrowed for this file: the validator serves several threads at once.
  std::unique_ptr<ReadBuffers> buffers;
  {
    std::lock_guard<std::mutex> lock(buffers_mutex_);
    if (!free_buffers_.empty()) {
      buffers = std::move(free_buffers_.back());
      free_buffers_.pop_back();
    }
  }
  if (!buffers) buffers = std::make_unique<ReadBuffers>();
  const std::string& ruta = en_disco.empty() ? pStFileName : en_disco;
  size_t result_at = npos;
  std::string_view texto;
  try {
    const SourceText src = ReadSource(ruta, buffers->bytes, buffers->scratch);
    texto = src.text;
    const std::string nombre = platform::ExtractFileName(pStFileName);
    const std::string extension = platform::ExtractFileExt(base::LowerCase(pStFileName));
    if (extension == ".pas")
      CheckUnit(src, nombre, ruta, pStTipCarpeta, pSlMensaje, estado);
    else if (extension == ".dfm")
      CheckForm(src, nombre, ruta, pStTipCarpeta, pSlMensaje, estado, result, result_at);
  } catch (const std::exception& e) {
    // One file that cannot be checked must not end the program's checks.
    pSlMensaje.Add("No se pudo validar el archivo " + pStFileName, {Rule::kFileNotChecked, ruta, 0});
    pSlMensaje.Add(e.what());
  }
  // The text still lies in the buffers until they are given back.
  if (result_line) *result_line = result != SourceResult::kNothing && result_at <= texto.size() ? LineAt(texto, result_at) : 0;
  buffers->Trim();
  std::lock_guard<std::mutex> lock(buffers_mutex_);
  free_buffers_.push_back(std::move(buffers));
  return result;
}

// What the unit rules find in one text, before their warnings are given.
struct SourceValidator::UnitFindings {
  bool diseno_sin_comentar = false;  // DesignReport with no commented call
  bool handle = false;
  bool preview = false;
  bool dnm_libre = false;
  bool quick_report = false;
  bool application_tag = false;
  bool db_tables = false;
  bool valor_escrito = false;
  bool todo_quemado = false;
};

SourceValidator::UnitFindings SourceValidator::FindInUnit(const SourceText& src, bool client,
                                                          bool server,
                                                          bool find_preview) const {
  const std::string_view texto = src.text;
  UnitFindings f;
  if (src.utf8) {
    // Matched as UTF-8, a pattern's k and s also take other letters than
    // ASCII ones: the patterns are searched as they are. The "contains,
    // without regard to case" rules search one lower-cased copy.
    const std::string minusculas = base::LowerCase(texto);
    if (client) {
      f.diseno_sin_comentar = Includes(minusculas, "designreport") &&
                              !FReDisenoComentado.Search(texto, true);
      f.handle = Includes(minusculas, "ghandletareas");
      f.preview = find_preview && FReRptPreview.Search(texto, true);
      f.dnm_libre = FReDnmLibre.Search(texto, true);
      f.quick_report = FReQuickReport.Search(texto, true);
    }
    f.application_tag = server && FReApplicationTag.Search(texto, true);
    f.db_tables = Includes(minusculas, "dbtables");
    f.valor_escrito = FReValorEscrito.Search(texto, true);
    f.todo_quemado = FReTodoQuemado.Search(texto, true);
    return f;
  }
  // Matched as bytes, every rule needs its word: one pass finds them all,
  // and only a rule whose word is there needs its pattern.
  if (client) {
    const uint64_t found = client_words_.Present(texto);
    f.diseno_sin_comentar =
        Has(found, kDesignReport) && !FReDisenoComentado.Search(texto, false);
    f.handle = Has(found, kHandleTareas);
    f.preview = find_preview && Has(found, kRptPreview);
    f.dnm_libre = Has(found, kDnmLibre);
    f.quick_report = Has(found, kUrerrlq2) || Has(found, kQrCtrls) || Has(found, kQuickRpt) ||
                     Has(found, kQrExport);
    f.db_tables = Has(found, kDbTablesC);
    f.valor_escrito = Has(found, kValorEscritoC) && FReValorEscrito.Search(texto, false);
    f.todo_quemado = Has(found, kQuemadoC) && FReTodoQuemado.Search(texto, false);
    return f;
  }
  const uint64_t found = other_words_.Present(texto);
  f.application_tag =
      server && Has(found, kApplication) && FReApplicationTag.Search(texto, false);
  f.db_tables = Has(found, kDbTables);
  f.valor_escrito = Has(found, kValorEscrito) && FReValorEscrito.Search(texto, false);
  f.todo_quemado = Has(found, kQuemado) && FReTodoQuemado.Search(texto, false);
  return f;
}

void SourceValidator::CheckUnit(const SourceText& src, const std::string& name,
                                const std::string& path, const std::string& pStTipCarpeta,
                                TPqStringList& pSlMensaje, SourceCheckState& state) const {
  const bool cliente = pStTipCarpeta == kCliente;
  const bool servidor = pStTipCarpeta == kServidor;
  auto avisar = [&](Rule rule, std::string_view regla) {
    pSlMensaje.Add("El Arhivo " + name + std::string(regla), {rule, path, 0});
  };
  const UnitFindings f =
      FindInUnit(src, cliente, servidor, cliente && !state.gBoExistFunctDRpt && state.gBoExistFrx);
  if (cliente) {
    if (f.diseno_sin_comentar)
      avisar(Rule::kDesignReport, " esta llamando la funcion DesignReport y es posible que no este comentareada, "
             "verifique ...");
    if (f.handle) avisar(Rule::kHandleTareas, " tiene aun el handle(gHandleTareas) , verifique...");
    if (!state.gBoExistFunctDRpt && state.gBoExistFrx) state.gBoExistFunctDRpt = f.preview;
    if (f.dnm_libre)
      avisar(Rule::kDnmLibre, " esta usando la DNmLibre en el cliente es posible que no le funcione los llamados "
             "a esa libreria, verifique ...");
    if (f.quick_report) avisar(Rule::kQuickReport, " esta haciendo uso de QuickReport, verifique ...");
  }
  if (f.application_tag)
    avisar(Rule::kApplicationTag, " esta usando la variable global Application.Tag verifique que se este asignando o "
           "Cambielo ...");
  if (f.db_tables) avisar(Rule::kDbTables, " tiene entre los uses la libreria DBTables, verifique...");
  if (f.valor_escrito)
    avisar(Rule::kValorEscrito, " el llamando a la funcion ValorEscrito es obsoleto, se deben agregar mas parametros, "
           "verifique ...");
  if (f.todo_quemado) avisar(Rule::kTodoQuemado, " tiene un TO-DO con la constante \"cQuemado\", verifique ...");
}

// The state of one form's scan.
struct SourceValidator::FormScan {
  FormScan(const SourceText& src, const std::string& nombre, const std::string& ruta,
           const std::string& tipo_carpeta, TPqStringList& mensajes, SourceCheckState& estado,
           SourceResult& result, size_t& result_at)
      : src(src), nombre(nombre), ruta(ruta), tipo_carpeta(tipo_carpeta),
        cliente(tipo_carpeta == kCliente), servidor(tipo_carpeta == kServidor), mensajes(mensajes),
        estado(estado), result(result), result_at(result_at) {}

  // A finding on the line that starts at linea.
  Finding At(Rule rule, std::string_view linea) const {
    return {rule, ruta, LineAt(src.text, static_cast<size_t>(linea.data() - src.text.data()))};
  }
  // The answer reached, and where: the line that first reached it.
  void Reach(SourceResult answer, std::string_view linea) {
    if (result == answer) return;
    result = answer;
    result_at = static_cast<size_t>(linea.data() - src.text.data());
  }

  const SourceText& src;
  const std::string& nombre;
  const std::string& ruta;
  const std::string& tipo_carpeta;
  bool cliente;
  bool servidor;
  TPqStringList& mensajes;
  SourceCheckState& estado;
  SourceResult& result;
  size_t& result_at;
  // Whether the object whose lines are read is of a checked kind.
  bool revisado() const { return tipo_revisado != ObjectKind::kUnchecked; }

  // That object: its name a piece of the text, or of nombre_hecho.
  std::string_view objeto;
  std::string nombre_hecho, ultimo_reporte;  // as in the file (see src.Utf8)
  ObjectKind tipo_revisado = ObjectKind::kUnchecked;
};

void SourceValidator::CheckForm(const SourceText& src, const std::string& name,
                                const std::string& path, const std::string& pStTipCarpeta,
                                TPqStringList& pSlMensaje, SourceCheckState& state,
                                SourceResult& result, size_t& result_at) const {
  const std::string_view texto = src.text;
  if (!src.has_lines) throw base::Error("El archivo está vacío");
  // A form saved in binary cannot be read line by line. (Every line break
  // of the text is a CR LF.)
  if (!EsLineaDeObjeto(texto.substr(0, texto.find('\r')))) {
    pSlMensaje.Add("No se puedo validar el archivo!, en el " + pStTipCarpeta + " el archivo " +
                       name + ", No se encuentre como texto, valide la propiedad Text Dfm",
                   {Rule::kFormNotText, path, 0});
    return;
  }
  FormScan scan(src, name, path, pStTipCarpeta, pSlMensaje, state, result, result_at);
  // Every line is judged as CheckFormLine judges it, but only a line that
  // holds a word of the rules can change anything: outside a checked object
  // only a header does something, and inside one a line without any of the
  // words only sets the answer the object's header line set already
  // (kUntitledNotes while the notes title is missing, nothing once it was
  // seen). So the scan goes
  // from one line holding such a word to the next, over the binary data and
  // the plain properties in between.
  for (size_t pos = 0; pos < texto.size();) {
    const WordFinder& palabras = scan.revisado() ? checked_words_ : header_words_;
    const WordFinder::Hit hit = palabras.Next(texto, pos);
    if (hit.pos == npos) break;
    const size_t salto = texto.rfind('\n', hit.pos);
    const size_t inicio = salto == npos ? 0 : salto + 1;
    const size_t fin = std::min(texto.find('\r', hit.pos), texto.size());
    const bool cabecera = hit.word == kObject || hit.word == kInherit;
    if (CheckFormLine(texto.substr(inicio, fin - inicio), cabecera, scan)) break;
    pos = fin;
  }
  if (scan.cliente && (!state.gBoExistPDF || !state.gBoExistFrx)) {
    const uint64_t found = component_words_.Present(texto);
    if (!state.gBoExistPDF) state.gBoExistPDF = Has(found, kPdfExport);
    if (!state.gBoExistFrx) state.gBoExistFrx = Has(found, kReport);
  }
}

bool SourceValidator::CheckFormLine(std::string_view line, bool header, FormScan& scan) const {
  const SourceResult& result = scan.result;
  SourceCheckState& estado = scan.estado;
  // The words of the rules the line holds, looked for once.
  uint64_t palabras = 0;
  bool buscadas = false;
  auto tiene = [&](int palabra) {
    if (!buscadas) palabras = checked_words_.Present(line), buscadas = true;
    return Has(palabras, palabra);
  };
  // Property lines follow their object's header, so they are judged with it.
  if (header || tiene(kObject) || tiene(kInherit)) {
    std::string_view tipo;
    ReadObjectHeader(line, scan.objeto, tipo, scan.nombre_hecho);
    scan.tipo_revisado = KindOf(tipo);
  }
  if (!scan.revisado()) return false;
  const std::string_view objeto = scan.objeto;
  const bool utf8 = scan.src.utf8;

  if (tiene(kConnected)) {
    scan.Reach(SourceResult::kOpenConnection, line);
    return true;
  }
  if (scan.servidor) {
    if (tiene(kFkLookup))
      scan.mensajes.Add("El campo " + scan.src.Utf8(objeto) +
                            " tipo fkLookup existe en el servidor Verifique...",
                        scan.At(Rule::kFkLookup, line));
    if (tiene(kFkCalculated))
      scan.mensajes.Add("El campo " + scan.src.Utf8(objeto) +
                            " tipo fkCalculated existe en el servidor Verifique...",
                        scan.At(Rule::kFkCalculated, line));
    if (tiene(kAncestro)) estado.gSlObjCone.push_back(scan.src.Utf8(objeto));
    return false;
  }
  if (!scan.cliente) return false;

  if (!estado.gBoTituloNota) {
    estado.gBoTituloNota =
        scan.tipo_revisado == ObjectKind::kNotes && tiene(kTituloForma);
    scan.Reach(estado.gBoTituloNota ? SourceResult::kNothing : SourceResult::kUntitledNotes, line);
  }
  // Each pattern below needs its word in the line (none of the words has a
  // k or an s that a UTF-8 match would widen).
  auto activo = [&] { return tiene(kActive) && FReActivo.Search(line, utf8); };
  if (result == SourceResult::kNothing || result == SourceResult::kActiveDataSet) {
    if (scan.tipo_revisado == ObjectKind::kSClientDataSet && activo()) {
      estado.gSlObjCone.push_back(scan.src.Utf8(objeto));
      scan.Reach(SourceResult::kActiveDataSet, line);
    }
    if (scan.tipo_revisado == ObjectKind::kTClientDataSet && objeto == "CdsGnEmpre" && activo())
      scan.Reach(SourceResult::kCdsGnEmpreActive, line);
  }
  if (tiene(kOnCreate) && FReOnCreate.Search(line, utf8)) {
    const size_t igual = line.find('=');
    const std::string valor =
        base::UpperCase(base::Trim(igual == npos ? line : line.substr(igual + 1)));
    scan.Reach(valor == "NIL" ? SourceResult::kOnCreateNil : SourceResult::kOnCreateHandler, line);
    return true;
  }
  // The form text stores AllowEdit first among the preview options, and
  // only when it is off, so a report's first preview line tells it all.
  if (scan.tipo_revisado == ObjectKind::kFrxReport && tiene(kPreviewOption) &&
      FRePreviewOptions.Search(line, utf8) && objeto != scan.ultimo_reporte) {
    scan.ultimo_reporte = objeto;
    if (!FReAllowEdit.Search(line, utf8))
      scan.mensajes.Add("En el arhivo " + scan.nombre + " el objeto " + scan.src.Utf8(objeto) +
                            " en la propiedad PreviewOptions no tiene en false la opción AllowEdit, "
                            "verifique...",
                        scan.At(Rule::kPreviewAllowEdit, line));
  }
  return false;
}

}  // namespace paquel
