/*
 * Holds the one table of rule descriptions, looks rules up by enum value, and raises and inspects
 * errors that carry a finding. InfoOf indexes the table directly by the enum's numeric value,
 * which holds only because a compile-time check proves that each entry sits at its enum's
 * position. Fail wraps an EPaquel in a PlacedError, so handlers written for EPaquel still catch
 * it, while FindingOf can recover the finding from any caught std::exception.
 */
#include "paquel/checks/check_rules.h"

#include <array>

namespace paquel {
namespace {

// Entries must follow the enum's order exactly, so a new Rule needs its entry at the matching
// position or the static_assert below stops the build. Ids are what code-review tools keep
// findings by, so an existing id must stay as it is. The last field marks a finding that stops
// packaging: kClientConnectionOpen (PQF005) is true, kDesignReport (PQU001) is false.
constexpr std::array kRules = {
    RuleInfo{Rule::kDesignReport, "PQU001", "DesignReportCall",
             "El Arhivo {0} esta llamando la funcion DesignReport y es posible que no este comentareada, "
             "verifique ...",
             false},
    RuleInfo{Rule::kHandleTareas, "PQU002", "TaskHandle",
             "El Arhivo {0} tiene aun el handle(gHandleTareas) , verifique...", false},
    RuleInfo{Rule::kDnmLibre, "PQU003", "DnmLibreInClient",
             "El Arhivo {0} esta usando la DNmLibre en el cliente es posible que no le funcione los llamados "
             "a esa libreria, verifique ...",
             false},
    RuleInfo{Rule::kQuickReport, "PQU004", "QuickReportUse",
             "El Arhivo {0} esta haciendo uso de QuickReport, verifique ...", false},
    RuleInfo{Rule::kApplicationTag, "PQU005", "ApplicationTag",
             "El Arhivo {0} esta usando la variable global Application.Tag verifique que se este asignando o "
             "Cambielo ...",
             false},
    RuleInfo{Rule::kDbTables, "PQU006", "DbTablesUnit",
             "El Arhivo {0} tiene entre los uses la libreria DBTables, verifique...", false},
    RuleInfo{Rule::kValorEscrito, "PQU007", "ValorEscritoCall",
             "El Arhivo {0} el llamando a la funcion ValorEscrito es obsoleto, se deben agregar mas "
             "parametros, verifique ...",
             false},
    RuleInfo{Rule::kTodoQuemado, "PQU008", "TodoQuemado",
             "El Arhivo {0} tiene un TO-DO con la constante \"cQuemado\", verifique ...", false},
    RuleInfo{Rule::kFormNotText, "PQF001", "FormNotText",
             "No se puedo validar el archivo!, en el {0} el archivo {1}, No se encuentre como texto, valide "
             "la propiedad Text Dfm",
             false},
    RuleInfo{Rule::kFkLookup, "PQF002", "LookupFieldInServer",
             "El campo {0} tipo fkLookup existe en el servidor Verifique...", false},
    RuleInfo{Rule::kFkCalculated, "PQF003", "CalculatedFieldInServer",
             "El campo {0} tipo fkCalculated existe en el servidor Verifique...", false},
    RuleInfo{Rule::kPreviewAllowEdit, "PQF004", "EditableReportPreview",
             "En el arhivo {0} el objeto {1} en la propiedad PreviewOptions no tiene en false la opción "
             "AllowEdit, verifique...",
             false},
    RuleInfo{Rule::kClientConnectionOpen, "PQF005", "ClientConnectionOpen",
             "La SDML tiene la conexion Abierta, en la unidad {0} Verifique...", true},
    RuleInfo{Rule::kDataSetConnected, "PQF006", "ClientDataSetActive",
             "La Unidad {0} tiene los siguientes SclientDataSet conectados {1}\r\n Verifique...", true},
    RuleInfo{Rule::kNoWordExport, "PQF007", "NoWordExport",
             "No se encontro componente de exportacion a WORD en la unidad {0}", true},
    RuleInfo{Rule::kOnCreateNil, "PQF008", "OnCreateNil",
             "En la unidad {0} se encuentra asociado el evento OnCreate como Nil, esto puede ocasionar "
             "errores con el ancestro, Revise el DFM...",
             true},
    RuleInfo{Rule::kCdsGnEmpreActive, "PQF009", "CdsGnEmpreActive",
             "En la unidad {0} el CdsGnEmpre se encuentra activo", true},
    RuleInfo{Rule::kNotesWithoutTitle, "PQF010", "NotesWithoutTitle",
             "La SDML no tiene asignado la propiedad Titulo en el componente Notas Verifique...", true},
    RuleInfo{Rule::kServerConnectionOpen, "PQF011", "ServerConnectionOpen",
             "El Servidor tiene la conexion Abierta, Verifique...", true},
    RuleInfo{Rule::kAncestorReferences, "PQF012", "ServerAncestorReferences",
             "Los siguientes Objetos tienen referencias hacia el ancestro del servidor :\r\n{0}\r\n "
             "Verifique...",
             true},
    RuleInfo{Rule::kFileNotChecked, "PQF013", "FileNotChecked", "No se pudo validar el archivo {0}", false},
    RuleInfo{Rule::kUrerrlq2, "PQS001", "Urerrlq2Unit",
             "El proyecto hace uso de la unidad URERRLQ2, esto hace referencia a QuickReport, Verifique...",
             false},
    RuleInfo{Rule::kNoPdfExport, "PQS002", "NoPdfExport",
             "No se encontro componente de exportacion a PDF en el fuente, Verifique..", true},
    RuleInfo{Rule::kNoReportPreviewCall, "PQS003", "NoReportPreviewCall",
             "El proyecto tiene reporte(s) en FastReport y no esta llamando la función CvAsignarRptPreview",
             false},
    RuleInfo{Rule::kServerWithoutTitle, "PQP001", "ServerWithoutTitle",
             "En el servidor, en la configuracion del proyecto no ha asignado la propiedad appearance -> title",
             true},
    RuleInfo{Rule::kServerIcon, "PQD001", "ServerIcon",
             "El servidor no tiene el Icono de MORVEL asignado, Verifique...", true},
    RuleInfo{Rule::kVersionKeyEmpty, "PQD002", "VersionKeyEmpty",
             "En la version del {0} el \"{1}\" se encuentra vacio, verifique...", true},
    RuleInfo{Rule::kFileDescriptionShort, "PQD003", "FileDescriptionShort",
             "En la version del {0} el \"FileDescription\" se encuentra vacio o el valor no esta completo, "
             "verifique...",
             true},
    RuleInfo{Rule::kPackagesUnchecked, "PQD004", "RuntimePackagesOff",
             "No tiene chequeado los pakages en el proyecto, Verifique...", true},
    RuleInfo{Rule::kProjectUnreadable, "PQD005", "ProjectUnreadable",
             "El archivo de proyecto {0} no se pudo leer", true},
    RuleInfo{Rule::kClientServerVersions, "PQV001", "ClientServerVersions",
             "las Version de la SDML es Diferente a la del Servidor", false},
    RuleInfo{Rule::kVersionYear, "PQV002", "VersionYear",
             "las Version programa es {0} estamos en el año {1} la version deberia ser {2}, Verifique...",
             false},
    RuleInfo{Rule::kBuiltVersion, "PQV003", "BuiltVersion",
             "La version compilada de {0} ({1}) es diferente a la del proyecto ({2}), verifique la "
             "compilacion...",
             false},
};

// Runs at compile time: for each index i, the entry's rule cast to size_t must equal i, so
// kRules[8] must be kFormNotText, the ninth enumerator after the eight unit rules.
constexpr bool InEnumOrder() {
  for (size_t i = 0; i < kRules.size(); ++i)
    if (static_cast<size_t>(kRules[i].rule) != i) return false;
  return true;
}
static_assert(InEnumOrder(), "the table lists every rule in the order of the enum");

}  // namespace

// A direct index with no search, so the lookup costs the same for every rule; it relies on the
// order proven above.
const RuleInfo& InfoOf(Rule rule) { return kRules[static_cast<size_t>(rule)]; }

// The span views the static table itself, so it stays valid for the whole life of the program.
std::span<const RuleInfo> AllRules() { return kRules; }

// Always throws. The thrown object is an EPaquel copied from one built from message, and also a
// Placed that holds the finding, which is moved in.
void Fail(const std::string& message, Finding finding) {
  throw PlacedError<EPaquel>(EPaquel(message), std::move(finding));
}

// The cross-cast to Placed works because Placed has a virtual destructor, which makes it
// polymorphic. A plain std::exception, or an error thrown without Fail, gives nullptr. The pointer
// refers into the exception object, so it is valid only while e is.
const Finding* FindingOf(const std::exception& e) {
  const auto* placed = dynamic_cast<const Placed*>(&e);
  return placed ? &placed->finding() : nullptr;
}

}  // namespace paquel
