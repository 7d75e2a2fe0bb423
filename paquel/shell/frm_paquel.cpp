/*
 * Builds the packaging window by hand at fixed positions and fills it from the options PaquelCore
 * loads from the ini file beside the executable. On "Empaquetar" it copies the controls into those
 * options, runs the core, writes result files and shows a report. The core reports progress
 * through hooks that pump events, so the label and bar repaint during a long run. The running_
 * flag guards against re-entry from those pumped events: closing is refused, and the button and
 * Ctrl+Tab do nothing. On close the controls are written back to the same ini file.
 */
#include "paquel/shell/frm_paquel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <ctime>

#include "app/command_line.h"
#include "base/strings.h"
#include "paquel/packaging/paquel_settings.h"
#include "paquel/packaging/run_results.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/pe_version_file.h"

namespace paquel {

const char* const kTituloAplicacion = "Organizador Archivos";

namespace {

constexpr const char* kEmpaquetador = "Empaquetador Proyectos";
// Fixed client size; every hard-coded coordinate below assumes these values.
constexpr int kAncho = 374;
constexpr int kAlto = 267;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Every line gets a trailing newline, including the last: {"a","b"} gives "a\nb\n", and an empty
// vector gives an empty string.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

}  // namespace

// Order matters: widgets exist before core_, FormCreate needs core_'s loaded options, and
// textChanged is connected only after FormCreate fills the field, so loading the saved path does
// not fire EdtRutaChange.
TFrmPaquel::TFrmPaquel(std::string exe_path, app::IDialogs& dialogs)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      exe_path_(std::move(exe_path)) {
  // Uses Tahoma when it is installed, else the application font, always at 8 points.
  QFont font = QFontDatabase::families().contains("Tahoma") ? QFont("Tahoma") : QApplication::font();
  font.setPointSize(8);
  setFont(font);
  setFixedSize(kAncho, kAlto);

  auto label = [this](const char* name, const char* text, int x, int y) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->move(x, y);
    l->adjustSize();
  };
  // Each path row is an edit plus a folder button; the button sits one pixel higher and is two
  // pixels taller than the edit so they line up.
  auto path_row = [this](QLineEdit*& edit, QToolButton*& button, const char* edit_name,
                         const char* button_name, int y) {
    edit = new QLineEdit(this);
    edit->setObjectName(edit_name);
    edit->setGeometry(8, y, 326, 22);
    button = new QToolButton(this);
    button->setObjectName(button_name);
    button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setGeometry(340, y - 1, 26, 24);
  };
  label("Label1", "Ruta Proyecto", 8, 6);
  path_row(EdtRuta, BitBtn1, "EdtRuta", "BitBtn1", 22);
  label("Label2", "Ruta Destino", 8, 50);
  path_row(EdtRutaDestino, BitBtn2, "EdtRutaDestino", "BitBtn2", 66);

  // target is a reference to the member pointer, so the loop below assigns the window's own member
  // fields.
  struct Check {
    QCheckBox*& target;
    const char* name;
    const char* text;
    int x, y;
  } checks[] = {
      {ChkConexiones, "ChkConexiones", "Validar Conexiones Abiertas", 8, 100},
      {ChkIncluirWCF, "ChkIncluirWCF", "Incluir WCF", 8, 122},
      {ChkPackage, "ChkPackage", "Validar Packages", 8, 144},
      {ChkBorrar, "ChkBorrar", "Borrar Archivos despues comprimir", 8, 166},
      {ChkMoverCarpeta, "ChkMoverCarpeta", "Mover Fuente Proyecto", 212, 100},
      {ChkEmpMasiva, "ChkEmpMasiva", "Empaquetar Masivo", 212, 122},
      {ChkComprimir, "ChkComprimir", "Comprimir Archivos ?", 212, 144},
  };
  for (Check& c : checks) {
    c.target = new QCheckBox(c.text, this);
    c.target->setObjectName(c.name);
    c.target->move(c.x, c.y);
    c.target->adjustSize();
  }
  LbInfo = new QLabel("Esperando..", this);
  LbInfo->setObjectName("LbInfo");
  LbInfo->setGeometry(8, 190, kAncho - 16, 16);
  PgbAvance = new QProgressBar(this);
  PgbAvance->setObjectName("PgbAvance");
  PgbAvance->setGeometry(8, 208, kAncho - 16, 18);
  PgbAvance->setTextVisible(false);
  // A 0..1 range at 0 shows an empty bar; a 0..0 range would make Qt show a busy indicator
  // instead.
  PgbAvance->setRange(0, 1);
  PgbAvance->setValue(0);
  // A flat button that never takes the focus: clicking it is no exit from
  // the project field, so the run uses the destination the user sees.
  SpbGenerar = new QToolButton(this);
  SpbGenerar->setObjectName("SpbGenerar");
  SpbGenerar->setText("Empaquetar");
  SpbGenerar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  SpbGenerar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  SpbGenerar->setFocusPolicy(Qt::NoFocus);
  SpbGenerar->setToolTip("Empaquetar (Ctr-Tab)");
  SpbGenerar->resize(110, 30);

  connect(BitBtn1, &QToolButton::clicked, this, &TFrmPaquel::BitBtn1Click);
  connect(BitBtn2, &QToolButton::clicked, this, &TFrmPaquel::BitBtn2Click);
  connect(SpbGenerar, &QToolButton::clicked, this, &TFrmPaquel::SpbGenerarClick);
  connect(ChkMoverCarpeta, &QCheckBox::clicked, this, &TFrmPaquel::ChkMoverCarpetaClick);
  // One filter on the whole application sees the field's focus and every
  // key of this window; a second one on the field would see them twice.
  qApp->installEventFilter(this);

  PaquelCore::Hooks hooks;
  hooks.run.dialogs = &dialogs_;
  hooks.avanzar = [this](const std::string& text) { AvanzarProgreso(text); };
  // The maximum is clamped to at least 1 for the same reason; the position is set directly, unlike
  // AvanzarProgreso, which steps by one.
  hooks.barra = [this](int maximum, int position) {
    PgbAvance->setRange(0, std::max(1, maximum));
    PgbAvance->setValue(position);
    QCoreApplication::processEvents();
  };
  hooks.run.pump = [] { QCoreApplication::processEvents(); };
  // The ini path is the executable's path with its extension changed to .ini; FormClose writes
  // back to the same file.
  core_ = std::make_unique<PaquelCore>(platform::ChangeFileExt(exe_path_, ".ini"), hooks);
  FormCreate();
  connect(EdtRuta, &QLineEdit::textChanged, this, &TFrmPaquel::EdtRutaChange);
  // Places the button once up front, since the fixed size means resizes are rare.
  FormResize();
  if (QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// The filter was installed on the application, which outlives this window, so it must be removed
// here.
TFrmPaquel::~TFrmPaquel() { qApp->removeEventFilter(this); }

void TFrmPaquel::FormCreate() {
  const PaquelOptions& o = core_->options;
  EdtRuta->setText(Q(o.saved.RUTAPROG));
  // Recording the loaded path means leaving the field unchanged does not overwrite the saved
  // destination.
  suggested_for_ = EdtRuta->text();
  EdtRutaDestino->setText(Q(o.saved.RUTADEST));
  ChkConexiones->setChecked(o.saved.VERFCONN);
  ChkBorrar->setChecked(o.saved.DELDCOMP);
  ChkIncluirWCF->setChecked(o.saved.INCLUWCF);
  ChkMoverCarpeta->setChecked(o.saved.MOVFUENTE);
  ChkEmpMasiva->setChecked(o.saved.EMPMASIVO);
  ChkComprimir->setChecked(o.saved.COMPRIMIR);
  // packages lives outside saved, so the WriteSettings call in FormClose does not receive it.
  ChkPackage->setChecked(o.packages);
  // The executable's version resource where it has one (Windows), else the
  // version this build was made as: never empty parentheses.
  auto version = platform::ReadPeVersion(exe_path_);
  setWindowTitle(Q("Empaquetar Proyecto Selvane (" +
                   (version ? base::VersionText(version->file)
                            : std::string(app::BuildVersion())) +
                   ")"));
}

// Centres the button horizontally at y 232: with width 374 and button width 110, x = 187 - 55 =
// 132.
void TFrmPaquel::FormResize() { SpbGenerar->move(width() / 2 - SpbGenerar->width() / 2, 232); }

void TFrmPaquel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TFrmPaquel::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The run pumps this window's events; closing now would end it midway.
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

// A failure to write the ini file is shown in a box, but the window still closes.
void TFrmPaquel::FormClose() {
  ControlsToOptions();
  try {
    platform::IniFile ini(platform::ChangeFileExt(exe_path_, ".ini"));
    WriteSettings(ini, core_->options.saved);
  } catch (const std::exception& e) {
    dialogs_.Error(kTituloAplicacion, e.what());
  }
}

void TFrmPaquel::ControlsToOptions() {
  PaquelOptions& o = core_->options;
  o.saved.RUTAPROG = EdtRuta->text().toStdString();
  o.saved.RUTADEST = EdtRutaDestino->text().toStdString();
  o.saved.VERFCONN = ChkConexiones->isChecked();
  o.saved.INCLUWCF = ChkIncluirWCF->isChecked();
  o.packages = ChkPackage->isChecked();
  o.saved.DELDCOMP = ChkBorrar->isChecked();
  o.saved.MOVFUENTE = ChkMoverCarpeta->isChecked();
  o.saved.EMPMASIVO = ChkEmpMasiva->isChecked();
  o.saved.COMPRIMIR = ChkComprimir->isChecked();
}

// Leaving the field for another control of this window is its exit; the
// window losing the activation (another program, a box, a popup) is not.
static bool IsFieldExit(const QFocusEvent* event, const QWidget* window) {
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return false;
  const QWidget* next = QApplication::focusWidget();
  // When no widget has the focus afterwards, the loss still counts as an exit.
  return !next || next->window() == window;
}

// A key event goes first to the focused widget (or the window when nothing
// in it has the focus) and then up through the parents; only that first
// delivery is the key press.
bool TFrmPaquel::IsFirstDelivery(QObject* watched) const {
  // A focus widget in another window means the key was not meant for this one; only the window
  // itself then counts.
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus->window() == this) return watched == focus;
  return watched == this;
}

// Installed on the whole application, so it sees events for every object; it consumes nothing,
// because the base class result is returned.
bool TFrmPaquel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EdtRuta && event->type() == QEvent::FocusOut &&
      IsFieldExit(static_cast<QFocusEvent*>(event), this))
    EdtRutaExit();
  // The click is queued, so it runs after this key delivery has finished rather than inside the
  // filter.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Tab anywhere in the window presses "Empaquetar" once; the key
    // goes on as usual.
    if (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ControlModifier) &&
        !key->isAutoRepeat() && IsFirstDelivery(watched) && !running_)
      QMetaObject::invokeMethod(this, [this] { SpbGenerar->click(); }, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

// Any edit to the project path resets the status, and repaint() draws the label at once instead of
// waiting for the event loop.
void TFrmPaquel::EdtRutaChange() {
  LbInfo->setText("Esperando..");
  PgbAvance->setRange(0, 1);
  PgbAvance->setValue(0);
  LbInfo->repaint();
}

// suggested_for_ is updated even when SUGNOMB is off, so EdtRutaExit will not retry for this text.
void TFrmPaquel::SuggestDestination() {
  suggested_for_ = EdtRuta->text();
  if (!core_->options.saved.SUGNOMB) return;
  const QString path = EdtRuta->text();
  // Drops the last eight characters and appends "Calidad": "D:\App\Proyecto" becomes
  // "D:\App\Calidad"; a path of eight characters or fewer gives just "Calidad".
  EdtRutaDestino->setText((path.size() > 8 ? path.left(path.size() - 8) : QString()) + "Calidad");
}

void TFrmPaquel::EdtRutaExit() {
  // Only a changed path triggers a suggestion, so a destination the user typed after the last
  // suggestion survives leaving the field with the same text.
  if (EdtRuta->text() != suggested_for_) SuggestDestination();
}

void TFrmPaquel::BitBtn1Click() {
  // A cancelled dialog leaves both fields untouched; a chosen folder always re-suggests the
  // destination, even if it is the same path.
  if (auto folder = dialogs_.PickFolder("", EdtRuta->text().toStdString())) {
    EdtRuta->setText(Q(*folder));
    SuggestDestination();
  }
}

void TFrmPaquel::BitBtn2Click() {
  if (auto folder = dialogs_.PickFolder("", EdtRutaDestino->text().toStdString()))
    EdtRutaDestino->setText(Q(*folder));
}

// Unchecking forgets the repository folder; checking asks for one only when none is stored, and
// cancelling leaves it empty while the box stays checked.
void TFrmPaquel::ChkMoverCarpetaClick(bool checked) {
  std::string& repository = core_->options.saved.DIRREPO;
  if (!checked) {
    repository.clear();
    return;
  }
  if (repository.empty())
    if (auto folder = dialogs_.PickFolder("", "")) repository = *folder;
}

void TFrmPaquel::AvanzarProgreso(const std::string& text) {
  // Each call advances the bar by exactly one step, so the core's calls must match the maximum it
  // set through barra.
  PgbAvance->setValue(PgbAvance->value() + 1);
  LbInfo->setText(Q(text));
  QCoreApplication::processEvents();
}

// Controls are copied into the options before the run, so the core sees what is on screen; info
// takes its start time now and its end time in write_results.
void TFrmPaquel::SpbGenerarClick() {
  if (running_) return;
  running_ = true;
  SpbGenerar->setEnabled(false);
  ControlsToOptions();
  RunInfo info = RunInfoFor(core_->options, std::time(nullptr));
  // The result files are written before any box: a window left open with
  // its box still tells a job nothing.
  auto write_results = [&] {
    info.end = std::time(nullptr);
    WriteResultFiles(exe_path_, info, core_->LastRun(), [this](const std::string& why) {
      dialogs_.Error(kTituloAplicacion, why);
    });
  };
  try {
    PaquelCore::RunResult r = core_->SpbGenerarClick();
    // running_ and the button are restored before any box is shown, so the window can be closed
    // while a box is up.
    running_ = false;
    SpbGenerar->setEnabled(true);
    write_results();
    ShowReport(r);
  } catch (const std::exception& e) {
    running_ = false;
    SpbGenerar->setEnabled(true);
    // A program's error in single mode leaves the run, which still ran.
    if (core_->LastRun().reports.empty()) info.error = e.what();
    write_results();
    dialogs_.Error(kTituloAplicacion, e.what());
  }
}

// The report file is the executable's path with a .txt extension; it is written and opened only in
// the no-program, mass and many-warnings branches.
void TFrmPaquel::ShowReport(PaquelCore::RunResult& r) {
  std::vector<std::string>& lines = r.lines;
  const std::string report = platform::ChangeFileExt(exe_path_, ".txt");
  auto write_and_open = [&] {
    try {
      PaquelCore::WriteReport(lines, report);
    } catch (const std::exception& e) {
      dialogs_.Error(kTituloAplicacion, e.what());
      return;
    }
    if (!dialogs_.OpenFile(report))
      dialogs_.Information(kEmpaquetador,
                           "No se pudo abrir el reporte con el programa predeterminado. "
                           "El reporte está en:\n" + report);
  };
  // A mass run that found no program did nothing: no "organized" box for it.
  if (!r.no_program.empty()) {
    dialogs_.Error(kEmpaquetador, r.no_program);
    write_and_open();
  } else if (core_->options.saved.EMPMASIVO) {
    dialogs_.Information(kEmpaquetador, "Se organizaron los archivos");
    write_and_open();
  } else if (lines.empty()) {
    // An empty result still produces a one-line success message built through the same joining.
    lines.push_back("Se organizaron los archivos con exito");
    dialogs_.Information(kEmpaquetador, JoinLines(lines));
  } else if (lines.size() <= 3) {
    // Up to three lines are joined and trimmed of leading and trailing bytes up to space, newlines
    // included: {"  a","b"} becomes "a\nb".
    std::string text = JoinLines(lines);
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    lines = {"Se organizaron los archivos con Advertencias: ", text.substr(b, e - b)};
    dialogs_.Warning(kEmpaquetador, JoinLines(lines));
  } else if (dialogs_.AskYesNo(kEmpaquetador,
                               "Se organizaron los archivos con Advertencias, Desea Verlas ?",
                               app::IDialogs::QuestionIcon::kWarning)) {
    // With more than three lines the user chooses; answering no writes no report.
    write_and_open();
  }
}

}  // namespace paquel
