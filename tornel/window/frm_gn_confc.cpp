/*
 * Builds the main window in code and connects it to a TornelCore that does the actual compile run.
 * The parameters page is built first, then the core with hooks that point back into the window
 * (dialogs, progress window, event pumping, enabling Cancel), then the properties page, whose
 * models read the core's tables. FormCreate then loads the saved options into the controls and
 * wires each control to write its option straight back. A run is synchronous: BitBtnAceptarClick
 * locks the controls and calls RunFromWindow, which pumps events through the hooks so the grid,
 * the log and Cancel stay live. Closing during a run only asks it to stop, and the destructor
 * detaches views and the log callback before the core goes away.
 */
#include "tornel/window/frm_gn_confc.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/strings.h"
#include "platform/files.h"
#include "tornel/window/error_report_view.h"
#include "tornel/window/fonts.h"
#include "tornel/window/frm_info_p50.h"
#include "tornel/window/input_memo.h"
#include "tornel/window/mem_table_model.h"
#include "tornel/window/product_logo.h"

namespace tornel {
namespace {

// Window title; the tests compare it character for character, and the filter question uses it as
// its title.
constexpr const char* kCaption =
    "MORVEL HCM - Generales - Utilitario de compilación Masiva Morvel HCM";
// Title of the folder picker opened by BitBtnDirServClick.
constexpr const char* kTituloDirectorio = "Seleccionar Directorio de Fuentes Morvel HCM";
// Asked before a run only when the program filter holds at least one entry.
constexpr const char* kPreguntaFiltro =
    "Ha establecido un filtro de programas. ¿Desea aplicarlo en esta compilación?";

// Uses the named family only if it is installed, else the application's default font, so a missing
// face never yields an arbitrary substitute; the size is set in pixels, not points.
QFont FontOf(const char* family, int pixels, bool bold = false) {
  QFont font = QFontDatabase::families().contains(family) ? QFont(family) : QApplication::font();
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// "Activo" reads S/N; what is shown is Si/No, and N/A for anything else.
std::string ActiveShown(const std::string& stored) {
  std::string t = base::UpperCase(base::Trim(stored));
  if (!t.empty() && t[0] == 'N') return "No";
  if (!t.empty() && t[0] == 'S') return "Si";
  return "N/A";
}

// Stores just the single letter "N" or "S"; any other entry gives nullopt, which the properties
// test shows leaves the field null and therefore displayed as "N/A".
std::optional<std::string> ActiveFromEntry(const std::string& entered) {
  std::string t = base::UpperCase(base::Trim(entered));
  if (!t.empty() && (t[0] == 'N' || t[0] == 'S')) return std::string(1, t[0]);
  return std::nullopt;
}

// The set widths, widened where the platform's font would cut a title.
void SizeColumns(QTableView* view, const MemTableModel& model) {
  // Each column gets the larger of the width set in the model and the header's hint; for example,
  // name column 1 keeps 184 unless its title needs more.
  for (size_t i = 0; i < model.Columns().size(); ++i) {
    const int column = static_cast<int>(i);
    view->setColumnWidth(column, std::max(model.Columns()[i].width,
                                          view->horizontalHeader()->sectionSizeHint(column)));
  }
}

}  // namespace

// The order of steps matters. DBGrdGnConfc is created in BuildParamsPage, but its model needs
// core_, so that model is attached in BuildProjPropPage, which runs only after core_ exists.
TFrmGnConfc::TFrmGnConfc(std::string exe_path, app::IDialogs& dialogs, app::ProgressFactory progress)
    : dialogs_(dialogs) {
  setWindowTitle(QString::fromUtf8(kCaption));
  setFont(FontOf("Tahoma", 11));
  resize(918, 493);
  setMinimumSize(918, 493);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  BuildHeader(layout);
  pgcMain = new QTabWidget(this);
  pgcMain->setObjectName("pgcMain");
  layout->addWidget(pgcMain, 1);
  tbsParams = BuildParamsPage();
  pgcMain->addTab(tbsParams, "Parámetros");
  layout->addWidget(BuildBottom());

  app::RunHooks hooks;
  hooks.dialogs = &dialogs_;
  // A caller-supplied progress factory is used as given; otherwise each run gets a TFrmInfoP50
  // parented to this window.
  hooks.progress = progress ? std::move(progress) : app::ProgressFactory([this]() -> std::unique_ptr<app::IProgress> {
    auto window = std::make_unique<TFrmInfoP50>(this);
    // Its stop button stops the run as Cancel does.
    window->detener = [this] { BitBtnCancelarClick(); };
    return window;
  });
  // The core calls this repeatedly during a run; without it the window would neither repaint nor
  // deliver Cancel clicks.
  hooks.pump = [this] { Pump(); };
  // Cancel is enabled only while a run can be stopped; the null check covers any call made while
  // the button does not exist.
  hooks.cancel_enabled = [this](bool enabled) {
    if (BitBtnCancelar) BitBtnCancelar->setEnabled(enabled);
  };
  core_ = std::make_unique<TornelCore>(std::move(exe_path), std::move(hooks));
  tbsProjProp = BuildProjPropPage();
  pgcMain->addTab(tbsProjProp, "Propiedades de proyectos");
  // Default report: a preview of the core's error table, titled with the application title. Tests
  // may replace it.
  abrir_reporte = [this] {
    ErrorReportView report(core_->run.errores.CdsErrores, QString::fromUtf8(kTituloAplicacion));
    report.ShowPreview(this);
  };
  // Runs last because it fills controls and models that all of the steps above create.
  FormCreate();
}

// closeEvent may already have called FormDestroy; destroyed_ keeps core_->FormDestroy to a single
// call.
TFrmGnConfc::~TFrmGnConfc() {
  if (!destroyed_) FormDestroy();
  // The views outlive this body (the base class closes them) but the core's
  // tables do not: let go of them first.
  DBGrdGnConfc->setModel(nullptr);
  dbGrdProjProp->setModel(nullptr);
  // The callback writes to MmoLogComp through this; clearing it stops any later log change from
  // reaching the window.
  core_->run.MmoLogComp.on_change = nullptr;
}

// Fixed 63-pixel strip: a word-wrapped title that takes the spare width, beside a 185-pixel logo
// rendered at exactly the label's size.
void TFrmGnConfc::BuildHeader(QVBoxLayout* layout) {
  auto* header = new QWidget(this);
  header->setObjectName("GridPanel1");
  header->setFixedHeight(63);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  Panel1 = new QWidget(header);
  Panel1->setObjectName("Panel1");
  auto* panel_layout = new QVBoxLayout(Panel1);
  Label1 = new QLabel("Utilitario de compilación Masiva Morvel HCM", Panel1);
  Label1->setObjectName("Label1");
  Label1->setFont(FontOf("Tahoma", 19, true));
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);
  panel_layout->addWidget(Label1);
  row->addWidget(Panel1, 1);
  Image1 = new QLabel(header);
  Image1->setObjectName("Image1");
  Image1->setFixedWidth(185);
  Image1->setScaledContents(true);
  Image1->setPixmap(QPixmap::fromImage(ProductLogo(QSize(185, 63))));
  row->addWidget(Image1);
  layout->addWidget(header);
}

// The group boxes on this page are placed by hand in FormResize rather than by a layout, so the
// page's own resize is watched through the event filter.
QWidget* TFrmGnConfc::BuildParamsPage() {
  auto* page = new QWidget;
  page->setObjectName("tbsParams");

  gbxRutaFuente = new QGroupBox("Ruta de fuentes", page);
  gbxRutaFuente->setObjectName("gbxRutaFuente");
  auto* ruta = new QHBoxLayout(gbxRutaFuente);
  ruta->addWidget(new QLabel("Directorio", gbxRutaFuente));
  EdtRutFuen = new QLineEdit(gbxRutaFuente);
  EdtRutFuen->setObjectName("EdtRutFuen");
  ruta->addWidget(EdtRutFuen, 1);
  BitBtnDirServ = new QToolButton(gbxRutaFuente);
  BitBtnDirServ->setObjectName("BitBtnDirServ");
  BitBtnDirServ->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  BitBtnDirServ->setFixedSize(22, 22);
  ruta->addWidget(BitBtnDirServ);
  btnFiltFnts = new QToolButton(gbxRutaFuente);
  btnFiltFnts->setObjectName("btnFiltFnts");
  btnFiltFnts->setText("Filtro");
  btnFiltFnts->setAutoRaise(true);
  btnFiltFnts->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnFiltFnts->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  ruta->addWidget(btnFiltFnts);
  auto* simultaneas = new QLabel("Compilaciones simultáneas", gbxRutaFuente);
  ruta->addWidget(simultaneas);
  SpnEdtCompSimul = new QSpinBox(gbxRutaFuente);
  SpnEdtCompSimul->setObjectName("SpnEdtCompSimul");
  // The upper bound comes from TornelOptions. FormCreate later replaces the value of 1 with the
  // saved option.
  SpnEdtCompSimul->setRange(1, TornelOptions::kMaxSimultaneousBuilds);
  SpnEdtCompSimul->setValue(1);
  // Shown on both the label and the spin box, and the label is made its buddy so its mnemonic
  // moves focus to the box.
  const QString simultaneas_tip =
      "Cuántos proyectos se compilan a la vez; 1 compila uno tras otro.\n"
      "Con más de uno, cada proyecto necesita su propia carpeta de unidades (DCC_DcuOutput):\n"
      "dos compilaciones que escriben la misma carpeta nunca corren a la vez.";
  SpnEdtCompSimul->setToolTip(simultaneas_tip);
  simultaneas->setToolTip(simultaneas_tip);
  simultaneas->setBuddy(SpnEdtCompSimul);
  ruta->addWidget(SpnEdtCompSimul);

  gbxVersion = new QGroupBox("Versión", page);
  gbxVersion->setObjectName("gbxVersion");
  gbxVersion->setFixedWidth(225);
  auto* version = new QGridLayout(gbxVersion);
  version->setContentsMargins(5, 5, 5, 5);
  version->setHorizontalSpacing(3);
  version->addWidget(new QLabel("Major", gbxVersion), 0, 0);
  SpnEdtVerProd = new QSpinBox(gbxVersion);
  SpnEdtVerProd->setObjectName("SpnEdtVerProd");
  SpnEdtVerProd->setFixedWidth(48);
  version->addWidget(SpnEdtVerProd, 1, 0);
  chkVerRelease = new QCheckBox("Inc. Release", gbxVersion);
  chkVerRelease->setObjectName("chkVerRelease");
  chkVerRelease->setChecked(true);
  version->addWidget(chkVerRelease, 1, 1);
  chkVerBuild = new QCheckBox("Build", gbxVersion);
  chkVerBuild->setObjectName("chkVerBuild");
  version->addWidget(chkVerBuild, 0, 2);
  // Starts disabled; chkVerBuildClick enables it only while "Build" is checked.
  sedVerBuild = new QSpinBox(gbxVersion);
  sedVerBuild->setObjectName("sedVerBuild");
  sedVerBuild->setRange(0, 999999);
  sedVerBuild->setFixedWidth(66);
  sedVerBuild->setValue(99);
  sedVerBuild->setEnabled(false);
  version->addWidget(sedVerBuild, 1, 2);

  gbxFuentes = new QGroupBox("Fuentes encontradas", page);
  gbxFuentes->setObjectName("gbxFuentes");
  DBGrdGnConfc = new QTableView(gbxFuentes);
  DBGrdGnConfc->setObjectName("DBGrdGnConfc");
  DBGrdGnConfc->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrdGnConfc->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrdGnConfc->verticalHeader()->setDefaultSectionSize(20);
  DBGrdGnConfc->verticalHeader()->hide();
  // The found-projects grid uses the tooltip colours for its background and text.
  QPalette tip = DBGrdGnConfc->palette();
  tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
  tip.setColor(QPalette::Text, tip.color(QPalette::ToolTipText));
  DBGrdGnConfc->setPalette(tip);
  auto* fuentes = new QVBoxLayout(gbxFuentes);
  fuentes->addWidget(DBGrdGnConfc);

  gbxLog = new QGroupBox("Log de compilación", page);
  gbxLog->setObjectName("gbxLog");
  MmoLogComp = new QPlainTextEdit(gbxLog);
  MmoLogComp->setObjectName("MmoLogComp");
  MmoLogComp->setReadOnly(true);
  MmoLogComp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MmoLogComp->setFont(LogFont());
  auto* log = new QVBoxLayout(gbxLog);
  log->addWidget(MmoLogComp);

  // Fires on every keystroke, and also on setText from the folder picker or FormCreate.
  connect(EdtRutFuen, &QLineEdit::textChanged, this, &TFrmGnConfc::EdtRutFuenChange);
  connect(BitBtnDirServ, &QToolButton::clicked, this, &TFrmGnConfc::BitBtnDirServClick);
  connect(btnFiltFnts, &QToolButton::clicked, this, &TFrmGnConfc::btnFiltFntsClick);
  connect(chkVerBuild, &QCheckBox::toggled, this, &TFrmGnConfc::chkVerBuildClick);
  page->installEventFilter(this);
  return page;
}

// Only this grid accepts edits; the found-projects grid was given NoEditTriggers.
QWidget* TFrmGnConfc::BuildProjPropPage() {
  auto* page = new QWidget;
  page->setObjectName("tbsProjProp");
  dbGrdProjProp = new QTableView(page);
  dbGrdProjProp->setObjectName("dbGrdProjProp");
  dbGrdProjProp->setSelectionBehavior(QAbstractItemView::SelectRows);
  dbGrdProjProp->verticalHeader()->setDefaultSectionSize(20);
  // Columns are field name and width in pixels; the third argument is true here and false for the
  // found-projects model.
  props_model_ = new MemTableModel(core_->cdsProjProp,
                                   {{"NOM_PROP", 227}, {"ACT_PROP", 42}, {"VAL_PROP", 459}},
                                   true, this);
  props_model_->SetDisplayText("ACT_PROP", ActiveShown);
  props_model_->SetEntryRule("ACT_PROP", ActiveFromEntry);
  dbGrdProjProp->setModel(props_model_);
  SizeColumns(dbGrdProjProp, *props_model_);
  // Watched for Ctrl+Delete, which eventFilter turns into DeleteProperty.
  dbGrdProjProp->installEventFilter(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(dbGrdProjProp);

  // Built here and not in BuildParamsPage, because it reads core_->run.CdsGrpFuente, which does
  // not exist while the parameters page is being built.
  fuentes_model_ = new MemTableModel(core_->run.CdsGrpFuente,
                                     {{"COD_GSRC", 70},
                                      {"NOM_FUEN", 184},
                                      {"VER_CLIE", 100},
                                      {"NEW_VCLI", 110},
                                      {"PAC_KAGE", 160},
                                      {"VER_SERV", 100},
                                      {"NEW_VSER", 110}},
                                     false, this);
  DBGrdGnConfc->setModel(fuentes_model_);
  SizeColumns(DBGrdGnConfc, *fuentes_model_);
  return page;
}

// The buttons sit at fixed positions in a 294-pixel panel that FormResize keeps centred; the last
// button ends at 200 + 89 = 289.
QWidget* TFrmGnConfc::BuildBottom() {
  PnlBottom = new QWidget(this);
  PnlBottom->setObjectName("PnlBottom");
  PnlBottom->setFixedHeight(52);
  pnlbtns = new QWidget(PnlBottom);
  pnlbtns->setObjectName("pnlbtns");
  pnlbtns->setFixedSize(294, 46);
  // target is a reference to the member pointer, so the loop below fills BitBtnAceptar,
  // BitBtnCancelar and BitBtnErrores directly.
  struct Button {
    QPushButton*& target;
    const char* name;
    const char* text;
    QStyle::StandardPixmap icon;
    int left;
  } buttons[] = {
      {BitBtnAceptar, "BitBtnAceptar", "&Aceptar", QStyle::SP_DialogApplyButton, 4},
      {BitBtnCancelar, "BitBtnCancelar", "&Cancelar", QStyle::SP_DialogCancelButton, 102},
      {BitBtnErrores, "BitBtnErrores", "&Errores", QStyle::SP_MessageBoxWarning, 200},
  };
  for (Button& b : buttons) {
    b.target = new QPushButton(style()->standardIcon(b.icon), b.text, pnlbtns);
    b.target->setObjectName(b.name);
    b.target->setGeometry(b.left, 6, 89, 33);
  }
  // Cancel is switched on by the core's cancel_enabled hook during a run; Errores only after a run
  // that ends with errors.
  BitBtnCancelar->setEnabled(false);
  BitBtnErrores->setEnabled(false);
  connect(BitBtnAceptar, &QPushButton::clicked, this, &TFrmGnConfc::BitBtnAceptarClick);
  connect(BitBtnCancelar, &QPushButton::clicked, this, &TFrmGnConfc::BitBtnCancelarClick);
  connect(BitBtnErrores, &QPushButton::clicked, this, &TFrmGnConfc::BitBtnErroresClick);
  return PnlBottom;
}

// Loads the options into the controls before connecting them; otherwise setRange on SpnEdtVerProd
// would clamp its initial 0 up to the minimum, emit valueChanged, and overwrite the saved version
// before setValue read it.
void TFrmGnConfc::FormCreate() {
  TornelCore& c = *core_;
  // The compile log follows the core's log as it is written.
  c.run.MmoLogComp.on_change = [this](bool cleared, std::string_view text) {
    // A cleared log empties the view; otherwise only the new text is appended.
    if (cleared) {
      MmoLogComp->clear();
      return;
    }
    QScrollBar* bar = MmoLogComp->verticalScrollBar();
    // Measured before inserting: the view follows new text only if it was already scrolled to the
    // bottom, so a user reading earlier lines is not pulled away.
    const bool at_end = bar->value() == bar->maximum();
    MmoLogComp->moveCursor(QTextCursor::End);
    MmoLogComp->insertPlainText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    if (at_end) bar->setValue(bar->maximum());
  };
  TornelOptions& o = c.options;
  EdtRutFuen->setText(QString::fromStdString(o.source_folder));
  // The range is set before the value so the saved version is not clamped to the old range; the
  // tests expect this year to this year + 4.
  SpnEdtVerProd->setRange(c.product_version_min, c.product_version_max);
  SpnEdtVerProd->setValue(o.product_version);
  chkVerRelease->setChecked(o.increment_release);
  chkVerBuild->setChecked(o.fixed_build);
  sedVerBuild->setValue(o.build_number);
  SpnEdtCompSimul->setValue(o.simultaneous_builds);
  // setChecked emits no toggled signal when the state does not change, so the build spin box is
  // synced explicitly.
  chkVerBuildClick();
  // The properties tab stays hidden unless the settings ask for it (VER_PROJ_PROP in the
  // properties test).
  pgcMain->setTabVisible(pgcMain->indexOf(tbsProjProp), o.show_properties);
  // The controls edit the options themselves: a run and a closing window
  // take them as they stand.
  connect(SpnEdtVerProd, &QSpinBox::valueChanged, this, [&o](int v) { o.product_version = v; });
  connect(chkVerRelease, &QCheckBox::toggled, this, [&o](bool on) { o.increment_release = on; });
  connect(chkVerBuild, &QCheckBox::toggled, this, [&o](bool on) { o.fixed_build = on; });
  connect(sedVerBuild, &QSpinBox::valueChanged, this, [&o](int v) { o.build_number = v; });
  connect(SpnEdtCompSimul, &QSpinBox::valueChanged, this, [&o](int v) { o.simultaneous_builds = v; });
  // The properties grid shows the core's table as loaded.
  props_model_->Refresh(true);
}

// Every showing returns to the parameters tab and lays out the pages by hand again.
void TFrmGnConfc::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  pgcMain->setCurrentWidget(tbsParams);
  // Typing goes to the source folder from the start.
  EdtRutFuen->setFocus();
  FormResize();
}

void TFrmGnConfc::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

// The log takes what is left of half the page under the source-folder row;
// the found projects take the other half.
void TFrmGnConfc::FormResize() {
  pnlbtns->move(PnlBottom->width() / 2 - pnlbtns->width() / 2, 0);
  const int page_height = tbsParams->height();
  const int page_width = tbsParams->width();
  // The row's height is the taller of the two groups' size hints, so both boxes line up; the
  // version box keeps its fixed 225 width at the right edge.
  const int top = std::max(gbxRutaFuente->sizeHint().height(), gbxVersion->sizeHint().height());
  gbxRutaFuente->setGeometry(0, 0, page_width - gbxVersion->width(), top);
  gbxVersion->setGeometry(page_width - gbxVersion->width(), 0, gbxVersion->width(), top);
  // Clamped at zero so a short or not-yet-shown page yields empty rather than negative heights.
  const int log_height = std::max(0, page_height / 2 - top);
  const int fuentes_height = std::max(0, page_height - log_height - top);
  gbxFuentes->setGeometry(0, top, page_width, fuentes_height);
  gbxLog->setGeometry(0, top + fuentes_height, page_width, log_height);
}

bool TFrmGnConfc::eventFilter(QObject* watched, QEvent* event) {
  // The parameters page has no layout, so its own resize must call FormResize.
  if (watched == tbsParams && event->type() == QEvent::Resize) FormResize();
  if (watched == dbGrdProjProp && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Returning true consumes the key so the view does not also act on it.
    if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
      DeleteProperty();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// While a run is going, the close is refused and the run is asked to stop; a later close goes
// through once it has ended.
void TFrmGnConfc::closeEvent(QCloseEvent* event) {
  if (core_->Running()) {
    // Closing now would pull the tables from under the run: stop it first.
    core_->SetCancelProc(true);
    event->ignore();
    return;
  }
  if (!destroyed_) FormDestroy();
  event->accept();
}

// core_->FormDestroy is where closing writes Tornel.xml and Tornel_cdsProjProp.xml, as the first
// test shows.
void TFrmGnConfc::FormDestroy() {
  destroyed_ = true;
  core_->FormDestroy();
}

// The option follows every edit, but the results are reset only outside a run: the core clears
// them, Errores goes off and the grid is reloaded (empty, per the tests).
void TFrmGnConfc::EdtRutFuenChange(const QString& text) {
  core_->options.source_folder = text.toStdString();
  if (core_->Running()) return;
  core_->EdtRutFuenChange();
  BitBtnErrores->setEnabled(false);
  fuentes_model_->Refresh(true);
}

void TFrmGnConfc::chkVerBuildClick() { sedVerBuild->setEnabled(chkVerBuild->isChecked()); }

// Start folder: the typed one if it exists, else C:\MORVEL if it exists, else empty. Setting the
// picked folder goes through EdtRutFuenChange.
void TFrmGnConfc::BitBtnDirServClick() {
  std::string start;
  const std::string typed = EdtRutFuen->text().toStdString();
  if (platform::DirectoryExists(typed))
    start = typed;
  else if (platform::DirectoryExists("C:\\MORVEL"))
    start = "C:\\MORVEL";
  // A cancelled picker returns nothing and leaves the text as it was.
  if (auto folder = dialogs_.PickFolder(kTituloDirectorio, start))
    EdtRutFuen->setText(QString::fromStdString(*folder));
}

// One entry per line, in both directions. Cancel keeps the filter. OK with an empty memo leaves it
// empty instead of holding one blank entry, which split would produce.
void TFrmGnConfc::btnFiltFntsClick() {
  QStringList lines;
  for (const std::string& line : core_->options.program_filter) lines << QString::fromStdString(line);
  QString text = lines.join('\n');
  if (InputMemo(this, windowTitle(), "Filtrar programas", false, text) != QDialog::Accepted) return;
  core_->options.program_filter.clear();
  if (text.isEmpty()) return;
  for (const QString& line : text.split('\n')) core_->options.program_filter.push_back(line.toStdString());
}

// Does nothing without a current row or while a run is going; only a Yes deletes.
void TFrmGnConfc::DeleteProperty() {
  const QModelIndex current = dbGrdProjProp->currentIndex();
  if (!current.isValid() || core_->Running()) return;
  if (!dialogs_.AskYesNo(kTituloAplicacion, "¿Eliminar el registro?",
                         app::IDialogs::QuestionIcon::kQuestion))
    return;
  props_model_->removeRows(current.row(), 1);
}

// Disables everything that could start or alter a run; disabling gbxVersion also disables its spin
// boxes and check boxes. Cancel is handled by the core's hook instead.
void TFrmGnConfc::SetRunning(bool running) {
  for (QWidget* w : std::initializer_list<QWidget*>{BitBtnAceptar, EdtRutFuen, BitBtnDirServ,
                                                    btnFiltFnts, SpnEdtCompSimul, gbxVersion,
                                                    dbGrdProjProp})
    w->setEnabled(!running);
}

// Processes pending events, including clicks on Cancel and the stop button, then reloads the
// projects grid from the core's table.
void TFrmGnConfc::Pump() {
  QCoreApplication::processEvents();
  fuentes_model_->Refresh();
}

// Pump lets clicks reach this method during a run; the Running check turns a second run into a
// no-op.
void TFrmGnConfc::BitBtnAceptarClick() {
  if (core_->Running()) return;
  bool aplicar_filtro = false;
  if (!core_->options.program_filter.empty()) {
    const app::IDialogs::Answer answer =
        dialogs_.Ask(windowTitle().toStdString(), kPreguntaFiltro, app::IDialogs::QuestionIcon::kQuestion);
    // Escape or the close box is no answer: a run that rewrites every
    // project file does not start on it.
    if (answer == app::IDialogs::Answer::kDismissed) return;
    // Yes applies the filter, No builds every project.
    aplicar_filtro = answer == app::IDialogs::Answer::kYes;
  }
  BitBtnErrores->setEnabled(false);
  SetRunning(true);
  // Blocks until the run ends, keeping the window live through the hooks.
  TornelCore::WindowRunResult r = core_->RunFromWindow(aplicar_filtro);
  SetRunning(false);
  fuentes_model_->Refresh(true);
  if (r.outcome == TornelCore::Outcome::kWithErrors) BitBtnErrores->setEnabled(true);
  // The core asks for focus on the folder when its checks reject the folder.
  if (r.focus_directory) EdtRutFuen->setFocus();
}

// Only sets the core's cancel flag; builds already under way finish and no further one starts, as
// the cancel tests show.
void TFrmGnConfc::BitBtnCancelarClick() { core_->SetCancelProc(true); }

void TFrmGnConfc::BitBtnErroresClick() {
  if (abrir_reporte) abrir_reporte();
}

}  // namespace tornel
