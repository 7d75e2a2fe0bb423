"""Writes the client sources of N programs for the source-check benchmarks,
in the style of the product's real code: units in Windows-1252 with Spanish
comments and strings (accents included), long uses clauses and SQL lines;
forms in text form with the form's own icon and images as binary property
blocks ("Picture.Data = { 0A54... }") thousands of lines long, data sets
with fields, grids with column collections, reports with their preview
options; a program file whose uses clause names every unit.

Usage: make_source_tree.py <root> <programs> <units>

Writes <root>/GN00000/CGN00000/... (program codes GN00000, GN00001, ...), so
it can be laid over a product tree made by make_product_tree.py: the client
program file and the sample's units are replaced. A few programs carry
findings of the rules (warnings, and one in 50 an open data set that fails
it), as real trees do. Deterministic."""
import os
import random
import sys

root, programs, units = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = random.Random(7)

WORDS = ["Empleado", "Planilla", "Concepto", "Periodo", "Cargo", "Area", "Sede", "Banco",
         "Cuenta", "Importe", "Fecha", "Codigo", "Nombre", "Estado", "Tipo", "Regimen",
         "Pension", "Vacacion", "Gratificacion", "Liquidacion", "Asistencia", "Turno"]
COMMENTS = [
    "Calcula la remuneración del período según el régimen laboral del empleado",
    "Si el código está vacío no se genera la liquidación; ver la petición nº 4512",
    "Validación de años de servicio: la compensación se calcula por año completo",
    "Actualiza el histórico de vacaciones y días no gozados del año anterior",
    "Añade los conceptos de gratificación extraordinaria (Ley 29351, bonificación)",
    "Ojo: la tabla de parámetros usa el ejercicio fiscal, no el año calendario",
    "Corrección solicitada por Contabilidad: redondeo a dos decimales en cada línea",
    "Recupera la información de la sede y el área; si no existe, usa la sede por omisión",
]
MESSAGES = [
    "No se encontró el período de cálculo, verifique la configuración",
    "¿Desea eliminar el registro seleccionado? Esta acción no se puede deshacer",
    "El empleado no tiene asignado un régimen pensionario válido",
    "La operación se realizó con éxito",
    "Debe ingresar la fecha de cese antes de generar la liquidación",
    "El importe excede el límite máximo permitido para el concepto",
]
CAPTIONS = ["Mantenimiento de Períodos", "Liquidación de Beneficios Sociales", "Cálculo de Planilla",
            "Configuración de Conceptos", "Reporte de Asistencia por Área", "Emisión de Boletas"]


def w():
    return rng.choice(WORDS)


def long_sql(k):
    cols = ", ".join(f"{c.upper()[:3]}_{w().upper()[:4]}" for c in rng.sample(WORDS, 8))
    return (f"  lStSql := 'SELECT {cols} FROM MAE{w().upper()[:4]} A INNER JOIN DET{w().upper()[:4]} B "
            f"ON A.COD_EMPR = B.COD_EMPR AND A.COD_{w().upper()[:4]} = B.COD_{w().upper()[:4]} "
            f"WHERE A.COD_EMPR = ' + QuotedStr(gStCodEmpresa) + ' AND A.NUM_PERI = ' + IntToStr(lInPeriodo{k});")


def unit_text(name, main, report, finding):
    uses = ("  Windows, Messages, SysUtils, Variants, Classes, Graphics, Controls, Forms, Dialogs, "
            "StdCtrls, ExtCtrls, ComCtrls, Buttons, Mask, DBCtrls, Grids, DBGrids, DB, DBClient, "
            "SConnect, UMFrmBase, UMFrmMant, UMLibrerias, UMConstantes, frxClass, frxDBSet")
    if main:
        uses += ", frxExportPDF"
    if finding == "dbtables":
        uses += ", DBTables"
    lines = [f"unit {name};", "", "{ " + rng.choice(COMMENTS) + " }", "", "interface", "", "uses",
             uses + ";", "", "type", f"  TFrm{name} = class(TFrmMant)"]
    for k in range(rng.randint(15, 60)):
        lines.append(f"    Cds{w()}{k}: SClientDataSet;")
        lines.append(f"    Lbl{w()}{k}: TLabel;")
    if report:
        lines.append("    frxRpt: TfrxReport;")
    lines += ["  private", "    { Declaraciones privadas }", "    FInPeriodo: Integer;",
              "  public", "    { Declaraciones públicas }", "  end;", "", "var",
              f"  Frm{name}: TFrm{name};", "", "implementation", "", "{$R *.dfm}", ""]
    for k in range(rng.randint(6, 24)):
        lines += [f"// {rng.choice(COMMENTS)}", f"procedure TFrm{name}.Procesar{w()}{k};", "var",
                  f"  lInPeriodo{k}, lInImporte: Integer;", "  lStSql: string;", "begin",
                  f"  lInPeriodo{k} := FInPeriodo;", long_sql(k),
                  f"  Cds{w()}{k}.Close;", f"  Cds{w()}{k}.CommandText := lStSql;",
                  f"  Cds{w()}{k}.Open;", "  { " + rng.choice(COMMENTS) + " }",
                  f"  lInImporte := Cds{w()}{k}.FieldByName('IMP_{w().upper()}').AsInteger;",
                  "  if lInImporte <= 0 then",
                  f"    MessageDlg('{rng.choice(MESSAGES)}', mtWarning, [mbOk], 0)",
                  "  else", "  begin",
                  f"    (* {rng.choice(COMMENTS)} *)",
                  f"    Lbl{w()}{k}.Caption := Format('Importe: %d (%s)', [lInImporte, '{rng.choice(CAPTIONS)}']);",
                  "  end;", "end;", ""]
    if report:
        lines += [f"procedure TFrm{name}.Imprimir;", "begin", "  // frxRpt.DesignReport;",
                  "  CvAsignarRptPreview(frxRpt);", "  frxRpt.ShowReport;", "end;", ""]
    if finding == "valor":
        lines += [f"procedure TFrm{name}.Letras;", "begin",
                  "  LblTotal.Caption := ValorEscrito(lInTotal);", "end;", ""]
    if finding == "todo":
        lines += ["{ TODO: reemplazar cQuemado por el parámetro de la compañía }", ""]
    lines.append("end.")
    return "\r\n".join(lines) + "\r\n"


def hex_block(indent, nbytes):
    data = bytes(rng.getrandbits(8) for _ in range(min(nbytes, 4096)))
    data = (data * (nbytes // len(data) + 1))[:nbytes]
    text = data.hex().upper()
    return [indent + text[i:i + 64] for i in range(0, len(text), 64)]


def form_text(name, main, report, finding):
    head = "inherited" if rng.random() < 0.7 else "object"
    lines = [f"{head} Frm{name}: TFrm{name}", "  Left = 312", "  Top = 184",
             f"  Caption = '{rng.choice(CAPTIONS)}'", "  ClientHeight = 540", "  ClientWidth = 820",
             "  Font.Charset = DEFAULT_CHARSET", "  Font.Name = 'Tahoma'",
             "  Icon.Data = {"]
    lines += hex_block("    ", rng.choice([766, 1150, 2238]))
    lines[-1] += "}"
    lines += ["  PixelsPerInch = 96", "  TextHeight = 13"]
    if main:
        lines += ["  object MNotas1: TMNotas", f"    TituloForma = '{rng.choice(CAPTIONS)}'",
                  "    Left = 600", "    Top = 8", "  end",
                  "  object frxPDFExport1: TfrxPDFExport", "    UseFileCache = True",
                  "    DefaultPath = 'C:\\Reportes'", "  end"]
    lines += ["  object PnlCabecera: TPanel", "    Align = alTop", "    BevelOuter = bvNone",
              "    object ImgLogo: TImage", "      Left = 8", "      Top = 4",
              "      Picture.Data = {"]
    big = rng.random() < 0.08
    lines += hex_block("        ", rng.randint(40000, 120000) if big else rng.randint(2000, 8000))
    lines[-1] += "}"
    lines += ["    end"]
    for k in range(rng.randint(4, 16)):
        lines += [f"    object Lbl{w()}{k}: TLabel", f"      Left = {8 + k * 4}", f"      Top = {30 + k * 22}",
                  f"      Caption = '{rng.choice(CAPTIONS)}:'", "    end",
                  f"    object Edt{w()}{k}: TDBEdit", f"      Left = 140", f"      Top = {28 + k * 22}",
                  "      DataField = 'COD_" + w().upper() + "'", "    end"]
    lines.append("  end")
    for k in range(rng.randint(3, 12)):
        ds = f"Cds{w()}{k}"
        active = finding == "active" and k == 0
        lines += [f"  object {ds}: SClientDataSet", "    Aggregates = <>", "    Params = <>",
                  f"    ProviderName = 'Dsp{w()}{k}'"]
        if active:
            lines.append("    Active = True")
        lines += ["    Left = 40", f"    Top = {64 + k * 8}"]
        for f in range(rng.randint(4, 14)):
            fld = w().upper()[:4]
            lines += [f"    object {ds}COD_{fld}{f}: TStringField", f"      DisplayLabel = 'Código {w()}'",
                      f"      FieldName = 'COD_{fld}{f}'", "      Size = 10", "    end"]
        lines.append("  end")
        lines += [f"  object Grd{w()}{k}: TDBGrid", f"    DataSource = Dts{w()}{k}", "    Columns = <"]
        for c in range(rng.randint(3, 10)):
            lines += ["      item", "        Expanded = False", f"        FieldName = 'COD_{w().upper()[:4]}'",
                      f"        Title.Caption = 'Descripción {w()}'", "        Width = 120",
                      "        Visible = True", "      end"]
        lines[-1] += ">"
        lines.append("  end")
    if report:
        lines += ["  object frxRpt: TfrxReport", "    Version = '4.15'", "    DotMatrixReport = False",
                  "    PreviewOptions.AllowEdit = False" if finding != "allowedit" else
                  "    PreviewOptions.Buttons = [pbPrint, pbZoom, pbFind, pbOutline]",
                  "    PreviewOptions.Zoom = 1.000000000000000000",
                  "    PrintOptions.Printer = 'Por defecto'", "    ReportOptions.CreateDate = 40519.4761",
                  "    ScriptLanguage = 'PascalScript'", "    ScriptText.Strings = ("]
        lines += [f"      '{s}'" for s in ["begin", "", "end."]]
        lines[-1] += ")"
        lines += ["    Left = 200", "    Top = 64", "    Datasets = <>", "    Variables = <>",
                  "    Style = <>", "  end"]
    lines.append("end")
    return "\r\n".join(lines) + "\r\n"


for p in range(programs):
    code = f"GN{p:05d}"
    client = os.path.join(root, code, "C" + code)
    os.makedirs(client, exist_ok=True)
    for old in os.listdir(client):
        if old.startswith("U") and old.endswith((".pas", ".dfm")):
            os.remove(os.path.join(client, old))
    names = [f"U{code}"] + [f"U{code}{u:03d}" for u in range(1, units)]
    uses = ",\r\n".join(f"  {n} in '{n}.pas' {{Frm{n}}}" for n in names)
    with open(os.path.join(client, f"C{code}.dpr"), "w", newline="") as f:
        f.write(f"program C{code};\r\n\r\nuses\r\n  Forms,\r\n{uses};\r\n\r\n{{$R *.res}}\r\n\r\n"
                f"begin\r\n  Application.Initialize;\r\n  Application.Run;\r\nend.\r\n")
    kinds = ["dbtables", "valor", "todo", "allowedit"]
    for i, n in enumerate(names):
        main = i == 0
        report = main or rng.random() < 0.3
        finding = None
        if p % 10 == 3 and i == 5:
            finding = kinds[(p // 10) % len(kinds)]
        if p % 50 == 7 and i == 9:
            finding = "active"
        with open(os.path.join(client, n + ".pas"), "wb") as f:
            f.write(unit_text(n, main, report, finding).encode("cp1252"))
        with open(os.path.join(client, n + ".dfm"), "wb") as f:
            f.write(form_text(n, main, report, finding).encode("cp1252"))
