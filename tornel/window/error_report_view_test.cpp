/*
 * Tests the error report view by filling a CdsErrores table, building a view over it and checking
 * its exports, page count, painting and preview. PDF output is read back with Poppler's pdfinfo
 * and pdftotext, either as per-page text or as word boxes converted to millimetres, so text and
 * positions can be compared with the Letter layout. Preview tests register a modal handler before
 * calling ShowPreview, because the preview blocks until it closes. The handler inspects the
 * dialog, triggers its export actions with a replaced ask_save_path and then rejects it. The
 * product logo is tested on its own.
 */
#include "tornel/window/error_report_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "testsupport/modal.h"
#include "testsupport/temp_dir.h"
#include "tornel/compile/error_report.h"
#include "tornel/window/product_logo.h"

namespace tornel {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The view's title: the tests compare the preview caption, the caption of export errors and the
// PDF's Creator entry against it.
constexpr const char* kTitle = "Utilitario de compilación Masiva Morvel HCM";

// Adds one new record per call, with text in TXT_ERRO.
void AddRow(MemTable& table, const std::string& text) {
  table.Append();
  table.SetText("TXT_ERRO", text);
  table.Post();
}

// Zero-pads to three digits, so 7 gives "Fila 007" and every number from 1 to 120 yields text of
// the same length.
std::string Numbered(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "Fila %03d", n);
  return text;
}

// Output of a poppler tool (standard output and error together).
std::string Poppler(const std::string& tool, const std::vector<std::string>& args) {
  // An empty path means the tool is not on the search path. That is reported as a test failure,
  // and empty output is returned so the caller's searches fail instead of crashing.
  const std::string program = QStandardPaths::findExecutable(QString::fromStdString(tool)).toStdString();
  if (program.empty()) {
    ADD_FAILURE() << tool << " is missing (poppler-utils)";
    return std::string();
  }
  std::string output;
  // Every chunk the tool emits is appended. A failed start or a non-zero exit is recorded, but the
  // output is still returned.
  platform::CaptureResult result = platform::RunCaptured(
      program, args, "", [&](std::string_view bytes) { output.append(bytes); }, {});
  EXPECT_TRUE(result.start.ok()) << result.start.message();
  EXPECT_EQ(result.exit_code, 0) << output;
  return output;
}

// The tests that read a PDF's text and layout need Poppler, a Linux
// program; under Wine the window run of scripts/test-windows.sh has its
// PDF read from the Linux side instead.
#ifdef _WIN32
#define SKIP_WITHOUT_POPPLER() GTEST_SKIP() << "Poppler reads PDF files on Linux only"
#else
// Expands to a no-op statement, so "SKIP_WITHOUT_POPPLER();" still compiles where Poppler is used.
#define SKIP_WITHOUT_POPPLER() static_cast<void>(0)
#endif

// How many pages a PDF has: as pdfinfo says, or, where Poppler is not at
// hand (the Windows build under Wine), as its page objects count.
int PdfPages(const std::string& pdf) {
#ifdef _WIN32
  const std::string bytes = testsupport::ReadAll(pdf);
  // Counts page objects. The [^s] keeps the "/Type /Pages" tree node out of the count. The regex
  // is static, so it is compiled once.
  static const std::regex page(R"(/Type\s*/Page[^s])");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()));
#else
  std::smatch m;
  const std::string info = Poppler("pdfinfo", {pdf});
  // Gives -1 when pdfinfo prints no Pages line, for example when the tool is missing, so
  // page-count comparisons fail.
  return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : -1;
#endif
}

// The text of each page; pdftotext ends every page with a form feed.
std::vector<std::string> PageTexts(const std::string& pdf) {
  std::string text = Poppler("pdftotext", {"-layout", pdf, "-"});
  std::vector<std::string> pages;
  size_t start = 0;
  // Splits the text at form feeds and drops whatever follows the last one, so "a\fb\f" gives {"a",
  // "b"}, one entry per page.
  for (size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1) {
    pages.push_back(text.substr(start, ff - start));
  }
  return pages;
}

std::string Squeezed(const std::string& text) {
  // With -layout, columns are padded with runs of spaces. Collapsing each run to one space lets a
  // keyed row (key, two spaces, message) be matched as "KEY message".
  return std::regex_replace(text, std::regex("[ \t]+"), " ");
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  // The next search starts one character past the previous hit, so overlapping occurrences are
  // counted too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Word {
  int page;
  std::string text;
  double left, top, right, bottom;  // mm from the sheet's top-left corner
};

std::vector<Word> Words(const std::string& pdf) {
  std::string html = Poppler("pdftotext", {"-bbox", pdf, "-"});
  // Each match is either a page opening, where the groups are unmatched, or one word with its box
  // in points. 72 pt converts to 25.4 mm.
  std::regex item(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  constexpr double kMmPerPoint = 25.4 / 72;
  std::vector<Word> words;
  int page = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), item), end; it != end; ++it) {
    const std::smatch& m = *it;
    // A page tag has no group 5, so it only advances the page counter. Pages are numbered from 1.
    if (!m[5].matched) {
      ++page;
      continue;
    }
    words.push_back({page, m[5], std::stod(m[1]) * kMmPerPoint, std::stod(m[2]) * kMmPerPoint,
                     std::stod(m[3]) * kMmPerPoint, std::stod(m[4]) * kMmPerPoint});
  }
  return words;
}

// Returns the first matching word. When there is none it records a failure and returns null, so
// the caller can skip the word instead of dereferencing it.
const Word* Find(const std::vector<Word>& words, int page, const std::string& text) {
  for (const Word& w : words) {
    if (w.page == page && w.text == text) return &w;
  }
  ADD_FAILURE() << "no word \"" << text << "\" on page " << page;
  return nullptr;
}

TEST(ProductLogo, OpaqueBlockWithWhiteWordmarkAtAnySize) {
  // 49x17 is the small size for which the white-wordmark check below is skipped.
  for (QSize size : {QSize(185, 63), QSize(579, 201), QSize(49, 17)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    QImage logo = ProductLogo(size);
    ASSERT_EQ(logo.size(), size);
    EXPECT_FALSE(logo.hasAlphaChannel());
    QColor corner = logo.pixelColor(0, 0);  // outside the rounded corner
    EXPECT_GT(std::min({corner.red(), corner.green(), corner.blue()}), 220) << corner.name().toStdString();
    // A point near the top centre lies inside the block and must be bluer than red by more than
    // 40.
    QColor block = logo.pixelColor(size.width() / 2, size.height() / 20);
    EXPECT_GT(block.blue(), block.red() + 40) << block.name().toStdString();
    // At the report's tiny size the wordmark is a few anti-aliased pixels
    // high, so only the larger sizes are checked for it.
    if (size.height() < 40) continue;
    // Near-white pixels are counted in the middle half of the height and from half to nine tenths
    // of the width. For 185x63 that count must exceed 185*63/100, which is 116.
    int white = 0;
    for (int y = size.height() / 4; y < size.height() * 3 / 4; ++y) {
      for (int x = size.width() / 2; x < size.width() * 9 / 10; ++x) {
        QColor c = logo.pixelColor(x, y);
        if (c.red() > 230 && c.green() > 230 && c.blue() > 230) ++white;
      }
    }
    EXPECT_GT(white, size.width() * size.height() / 100);
  }
  // A size with zero width gives a null image.
  EXPECT_TRUE(ProductLogo(QSize(0, 10)).isNull());
}

// Only a leading key built by KeyedRowText turns bold. Tags, ampersands and angle brackets in the
// message, or in an unkeyed row, stay literal. The row's plain text must equal WithoutMarkup of
// the row.
TEST(ErrorReportView, OnlyTheLeadingKeyIsMarkupAndItIsBold) {
  struct Case {
    std::string row;
    std::vector<std::pair<std::string, bool>> fragments;  // text, bold
  };
  const std::vector<Case> cases = {
      {KeyedRowText("MGNABC", "No realizó compilación: TList<Integer> a < b && c"),
       {{"MGNABC", true}, {"  No realizó compilación: TList<Integer> a < b && c", false}}},
      {"No se encontraron proyectos válidos para compilar",
       {{"No se encontraron proyectos válidos para compilar", false}}},
      {KeyedRowText("K", "msg <b>x</b> <i>y</i> &amp;"), {{"K", true}, {"  msg <b>x</b> <i>y</i> &amp;", false}}},
      {"x <b>y</b>", {{"x <b>y</b>", false}}},
      {"<b>sin cierre", {{"<b>sin cierre", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // A null device lays the row out for the screen, 700 units wide.
    auto doc = RowDocument(c.row, nullptr, 700);
    EXPECT_EQ(doc->toPlainText().toStdString(), WithoutMarkup(c.row));  // as the text export shows it
    std::vector<std::pair<std::string, bool>> fragments;
    QTextBlock block = doc->begin();
    EXPECT_EQ(block.blockFormat().alignment(), Qt::AlignJustify);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      QTextCharFormat format = it.fragment().charFormat();
      EXPECT_TRUE(format.fontFamilies().toStringList().contains("Arial"));
      EXPECT_EQ(format.fontPointSize(), 10);
      EXPECT_EQ(format.foreground().color(), QColor(Qt::black));
      fragments.emplace_back(it.fragment().text().toStdString(), format.fontWeight() == QFont::Bold);
    }
    EXPECT_EQ(fragments, c.fragments);
  }
}

// Each test gets its own temporary folder and a fresh table shaped like CdsErrores.
class ReportTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  MemTable table = MakeCdsErrores();
};

TEST_F(ReportTest, PdfHasHeaderFooterAndEveryRowOnItsPages) {
  SKIP_WITHOUT_POPPLER();
  AddRow(table, KeyedRowText("MGNABC", "No realizó compilación: TList<Integer> a < b && c"));
  AddRow(table, "No se encontraron proyectos válidos para compilar");
  // The two fixed rows plus 120 numbered rows are enough to need at least three pages.
  for (int i = 1; i <= 120; ++i) AddRow(table, KeyedRowText("CGN" + std::to_string(i), Numbered(i)));
  ErrorReportView view(table, kTitle);
  const std::string pdf = dir.Path("errores.pdf");
  view.ExportPdf(pdf);

  // A PDF writer on a throwaway buffer gives a device with the export's page layout, so PageCount
  // can be compared with the pages of the PDF.
  QBuffer unused;
  QPdfWriter same_page(&unused);
  same_page.setPageLayout(ErrorReportPageLayout());
  const int pages = view.PageCount(&same_page);
  EXPECT_GE(pages, 3);

  const std::string info = Poppler("pdfinfo", {pdf});
  EXPECT_THAT(info, Not(HasSubstr("Syntax")));  // poppler's complaints about a damaged file
  EXPECT_THAT(info, Not(HasSubstr("Internal Error")));
  // pdfinfo pads its labels to a fixed column, so the exact spacing is part of each match.
  EXPECT_THAT(info, HasSubstr("Pages:           " + std::to_string(pages) + "\n"));
  EXPECT_THAT(info, HasSubstr("Page size:       612 x 792 pts (letter)"));
  EXPECT_THAT(info, HasSubstr("Title:           Reporte de Errores\n"));
  EXPECT_THAT(info, HasSubstr("Author:          Corvane\n"));
  EXPECT_THAT(info, HasSubstr("Subject:         Reporte de Errores Utilitario de Compilación Masiva Morvel HCM\n"));
  EXPECT_THAT(info, HasSubstr("Creator:         Utilitario de compilación Masiva Morvel HCM\n"));

  const std::vector<std::string> texts = PageTexts(pdf);
  // ASSERT is used because texts is indexed by page number below.
  ASSERT_EQ(static_cast<int>(texts.size()), pages);
  // The stamp comes from Prepared(), set when the view was built, so every page must show that
  // date and time rather than the moment of export.
  const std::string date = view.Prepared().toString("dd/MM/yyyy").toStdString();
  const std::string time = view.Prepared().toString("HH:mm:ss").toStdString();
  std::string all;
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE(page);
    const std::string& text = texts[page - 1];
    EXPECT_THAT(text, HasSubstr("UTILITARIO DE COMPILACIÓN MASIVA MORVEL HCM"));
    EXPECT_THAT(text, HasSubstr("Reporte de Errores"));
    EXPECT_THAT(text, HasSubstr("Página: " + std::to_string(page) + " de " + std::to_string(pages)));
    EXPECT_THAT(text, HasSubstr("Fecha: " + date));
    EXPECT_THAT(text, HasSubstr("Hora: " + time));
    EXPECT_THAT(text, HasSubstr("MorveL: Tornel"));
    EXPECT_THAT(text, HasSubstr("Morvel by Selvane"));
    EXPECT_THAT(text, HasSubstr("Corvane"));
    all += text;
  }
  // Squeezing is done after the pages are joined. The header and footer text between pages does
  // not disturb the row matches.
  all = Squeezed(all);
  EXPECT_THAT(all, HasSubstr("MGNABC No realizó compilación: TList<Integer> a < b && c\n"));
  EXPECT_THAT(all, HasSubstr("\nNo se encontraron proyectos válidos para compilar\n"));
  EXPECT_THAT(all, Not(HasSubstr("<b>")));
  size_t previous = 0;
  // Each row must appear exactly once, and its first position must exceed the previous row's. The
  // trailing newline keeps a row from matching the start of a longer one.
  for (int i = 1; i <= 120; ++i) {
    const std::string row = "CGN" + std::to_string(i) + " " + Numbered(i) + "\n";
    EXPECT_EQ(Count(all, row), 1) << row;
    EXPECT_GT(all.find(row), previous) << row;
    previous = all.find(row);
  }
}

TEST_F(ReportTest, BandsSitWhereTheLayoutPutsThemAndRowsAreJustified) {
  SKIP_WITHOUT_POPPLER();
  std::string words;
  // Sixty words make the row wrap, so its first line is a justified one.
  for (int i = 1; i <= 60; ++i) words += "palabra" + std::to_string(i) + " ";
  AddRow(table, KeyedRowText("LARGO", words));
  ErrorReportView view(table, kTitle);
  const std::string pdf = dir.Path("errores.pdf");
  view.ExportPdf(pdf);
  const std::vector<Word> all = Words(pdf);

  // Positions on the sheet: the 10 mm margin plus the position in the band.
  struct Expect {
    std::string word;
    double left;  // of the word's box, or its right edge for right-aligned text
    bool right_edge;
    double top_min, top_max;
  };
  // The height of a Letter sheet in mm. Footer positions are measured from it.
  const double sheet = 279.4;
  // The header text starts 60 mm in, and page, date and time share a column at 175 mm. The first
  // row sits at the left margin just under the header. "Tornel" is checked by its right edge
  // because that text is right-aligned.
  const std::vector<Expect> expects = {
      {"UTILITARIO", 60, false, 11.5, 14},
      {"Reporte", 60, false, 19.5, 22},
      {"Página:", 175, false, 14.5, 17},
      {"Fecha:", 175, false, 18.5, 21},
      {"Hora:", 175, false, 22.5, 25},
      {"LARGO", 10, false, 29.5, 31.5},
      {"Tornel", 55, true, sheet - 14.5, sheet - 12},
      {"Corvane", 165, false, sheet - 14.5, sheet - 12},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.word);
    const Word* w = Find(all, 1, e.word);
    if (!w) continue;
    // Positions may differ by up to 0.6 mm.
    EXPECT_NEAR(e.right_edge ? w->right : w->left, e.left, 0.6);
    EXPECT_GE(w->top, e.top_min);
    EXPECT_LE(w->top, e.top_max);
  }
  const Word* morvel = Find(all, 1, "Morvel");
  const Word* selvane = Find(all, 1, "Selvane");
  if (morvel && selvane) {
    EXPECT_NEAR((morvel->left + selvane->right) / 2, 105, 0.6);  // centred
  }

  // The first line of the long row is justified over the band's 196 mm.
  const Word* first = Find(all, 1, "LARGO");
  ASSERT_NE(first, nullptr);
  double line_right = 0;
  for (const Word& w : all) {
    // Words whose tops are within 1 mm of LARGO's top are on its line. The largest right edge
    // among them is where the line ends.
    if (w.page == 1 && std::abs(w.top - first->top) < 1) line_right = std::max(line_right, w.right);
  }
  // The 10 mm margin plus the 196 mm band gives 206, so justification stretches the first line to
  // the right margin.
  EXPECT_NEAR(line_right, 206, 0.6);
}

TEST_F(ReportTest, RowCutByThePageEndContinuesAtTheTopOfTheNext) {
  SKIP_WITHOUT_POPPLER();
  // Forty-five short rows fill most of page one, so the long row starts near the bottom and is
  // cut.
  for (int i = 1; i <= 45; ++i) AddRow(table, Numbered(i));
  std::string words;
  // Three hundred distinct words, w1001 to w1300, all the same length, so none is a substring of
  // another. A count of exactly one shows that nothing is lost or repeated at the cut.
  for (int i = 1; i <= 300; ++i) words += "w" + std::to_string(1000 + i) + " ";
  AddRow(table, KeyedRowText("LARGO", words));
  AddRow(table, "Fin");
  ErrorReportView view(table, kTitle);
  const std::string pdf = dir.Path("errores.pdf");
  view.ExportPdf(pdf);

  const std::vector<std::string> texts = PageTexts(pdf);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_THAT(texts[0], HasSubstr("LARGO"));
  EXPECT_THAT(texts[0], HasSubstr("w1001"));
  EXPECT_THAT(texts[1], HasSubstr("w1300"));
  EXPECT_THAT(texts[1], HasSubstr("Fin"));
  const std::string both = texts[0] + texts[1];
  size_t previous = 0;
  for (int i = 1; i <= 300; ++i) {
    const std::string word = "w" + std::to_string(1000 + i);
    EXPECT_EQ(Count(both, word), 1) << word;
    EXPECT_GT(both.find(word), previous) << word;
    previous = both.find(word);
  }
  // The rest of the row starts right under the page header.
  const std::vector<Word> all = Words(pdf);
  double top = 1e9;
  for (const Word& w : all) {
    // The smallest top among the continued words on page two must fall in the same 29.5 to 31.5 mm
    // band as the first row on page one.
    if (w.page == 2 && w.text.starts_with("w1")) top = std::min(top, w.top);
  }
  EXPECT_GE(top, 29.5);
  EXPECT_LE(top, 31.5);

  // A page set up too small for the bands still ends, a piece per page.
  QBuffer unused;
  QPdfWriter tiny(&unused);
  // A 30 mm sheet with 10 mm margins leaves 10 mm, too little for the bands. The check is that
  // pagination still ends, and with more pages than rows.
  tiny.setPageLayout(QPageLayout(QPageSize(QSizeF(30, 30), QPageSize::Millimeter), QPageLayout::Portrait,
                                 QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
  EXPECT_GT(view.PageCount(&tiny), static_cast<int>(table.RecordCount()));
}

TEST_F(ReportTest, ExportsShowThePreparedRowsAndFailuresThrow) {
  AddRow(table, KeyedRowText("MGNABC", "No realizó compilación: TList<Integer> a < b"));
  AddRow(table, "No se encontraron proyectos válidos para compilar");
  ErrorReportView view(table, kTitle);
  const std::string unattended = dir.Path("Tornel.txt");
  // The unattended report is written before the extra row is added, so both files cover the same
  // two rows.
  WriteTextReport(table, unattended);
  AddRow(table, "después de preparar");

  const std::string exported = dir.Path("exportado.txt");
  // The view was prepared at construction, so the row added afterwards is missing here until
  // Prepare is called.
  view.ExportText(exported);
  EXPECT_EQ(testsupport::ReadAll(exported), testsupport::ReadAll(unattended));
  view.Prepare();
  view.ExportText(exported);
  EXPECT_THAT(testsupport::ReadAll(exported), HasSubstr("después de preparar\n"));

  // The parent folder does not exist, so both exports must throw.
  EXPECT_THROW(view.ExportText(dir.Path("falta/x.txt")), base::EFCreateError);
  EXPECT_THROW(view.ExportPdf(dir.Path("falta/x.pdf")), base::EFCreateError);
}

TEST_F(ReportTest, PrinterPageRangeIsHonoured) {
  SKIP_WITHOUT_POPPLER();
  for (int i = 1; i <= 120; ++i) AddRow(table, Numbered(i));
  ErrorReportView view(table, kTitle);
  const std::string pdf = dir.Path("pagina2.pdf");
  // PageCount is asked of this same printer, so the page range refers to the pages that Paint lays
  // out.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  printer.setPageLayout(ErrorReportPageLayout());
  const int pages = view.PageCount(&printer);
  ASSERT_GE(pages, 3);
  // Only page 2 is printed. Its header must still give the full page total, and the first row,
  // which belongs to page 1, must be absent.
  printer.setFromTo(2, 2);
  ASSERT_TRUE(view.Paint(&printer));

  const std::vector<std::string> texts = PageTexts(pdf);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_THAT(texts[0], HasSubstr("Página: 2 de " + std::to_string(pages)));
  EXPECT_THAT(texts[0], Not(HasSubstr(Numbered(1) + "\n")));
}

// What the preview showed while it was open.
struct PreviewSeen {
  bool opened = false;
  bool modal = false;
  QString caption;
  Qt::WindowFlags flags;
  // The default is FitInView, so the CustomZoom check fails if the widget was never read.
  QPrintPreviewWidget::ZoomMode zoom_mode = QPrintPreviewWidget::FitInView;
  double zoom = 0;
  bool fit_pressed = false;
  int pages = 0;
  int pages_expected = 0;
  QStringList visible;    // the toolbars' actions on show
  int width = 0;          // the dialog's, at its opening
  int room = 0;           // the screen's
  int toolbar_wants = 0;  // the dialog's own toolbar, whole
  int page_height = 0;    // of the area that shows the pages
};

// Answers the next preview: notes what it shows, runs both exports through
// its toolbar into dir (the text one also to a missing folder, and cancelled)
// and closes it.
void AnswerPreview(ErrorReportView& view, PreviewSeen& seen, const testsupport::TempDir& dir) {
  testsupport::WhenModal(
      [&view, &seen, &dir](QWidget* widget) {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(widget);
        // Any other modal widget is closed so the test does not hang, and opened stays false.
        seen.opened = dialog != nullptr;
        if (!dialog) {
          widget->close();
          return;
        }
        seen.modal = dialog->isModal();
        seen.caption = dialog->windowTitle();
        seen.flags = dialog->windowFlags();
        if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) {
          seen.zoom_mode = preview->zoomMode();
          seen.zoom = preview->zoomFactor();
          seen.pages = preview->pageCount();
          seen.page_height = preview->height();
        }
        // Asked of the dialog's own printer, so the preview's page count is compared on the same
        // device.
        seen.pages_expected = view.PageCount(dialog->printer());
        std::map<QString, QAction*> actions;
        for (QToolBar* bar : dialog->findChildren<QToolBar*>()) {
          for (QAction* action : bar->actions()) {
            actions[action->text()] = action;
            if (action->objectName().startsWith("fit") && action->isChecked()) seen.fit_pressed = true;
            QWidget* button = bar->widgetForAction(action);
            // An action counts as on show only if its button is visible, so one pushed into the
            // toolbar's overflow does not count.
            if (!action->isSeparator() && button && button->isVisible()) seen.visible << action->text();
          }
        }
        seen.width = dialog->width();
        seen.room = dialog->screen()->availableGeometry().width();
        // The size hint of the dialog's first toolbar is the width it needs to show every action.
        seen.toolbar_wants = dialog->findChild<QToolBar*>()->sizeHint().width();
        // In order: a text export into dir, one into a missing folder (which reaches show_error),
        // a cancelled one (empty path) and a PDF export. name is captured by value because the
        // loop variable changes.
        for (std::string name : {"preview.txt", "falta/preview.txt", "", "preview.pdf"}) {
          view.ask_save_path = [&dir, name](const QString&, const QString&, const QString&) {
            return name.empty() ? QString() : QString::fromStdString(dir.Path(name));
          };
          // operator[] yields null for an unknown text, so a missing action is skipped. The file
          // checks after the preview then fail.
          QAction* action = actions[name.ends_with(".pdf") ? "Exportar a PDF…" : "Exportar a texto…"];
          if (action) action->trigger();
        }
        // Rejecting the dialog closes it, so ShowPreview returns.
        dialog->reject();
      },
      60000);
}

TEST_F(ReportTest, PreviewIsModalCaptionedAndPreparedAfreshEachTime) {
  AddRow(table, KeyedRowText("MGNABC", "primera fila"));
  ErrorReportView view(table, kTitle);
  std::vector<std::pair<QString, QString>> errors;
  // Export errors are collected here instead of being shown in a box.
  view.show_error = [&errors](const QString& caption, const QString& message) {
    errors.emplace_back(caption, message);
  };

  PreviewSeen first;
  // The handler is registered first because ShowPreview blocks while the modal preview is open.
  AnswerPreview(view, first, dir);
  view.ShowPreview(nullptr);
  ASSERT_TRUE(first.opened);
  EXPECT_TRUE(first.modal);
  EXPECT_EQ(first.caption.toStdString(), kTitle);
  EXPECT_TRUE(first.flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_FALSE(first.flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(first.flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(first.zoom_mode, QPrintPreviewWidget::CustomZoom);
  EXPECT_DOUBLE_EQ(first.zoom, 1.0);
  EXPECT_FALSE(first.fit_pressed);
  EXPECT_EQ(first.pages, 1);
  // Both exports are on show at the opening size, and the dialog is as
  // wide as its toolbar where the screen is.
  EXPECT_TRUE(first.visible.contains("Exportar a PDF…")) << first.visible.join("|").toStdString();
  EXPECT_TRUE(first.visible.contains("Exportar a texto…")) << first.visible.join("|").toStdString();
  EXPECT_GE(first.width, std::min(first.toolbar_wants, first.room));
  EXPECT_GT(first.page_height, 300);  // the pages have room to be read
  // The text export writes the key, two spaces, then the message.
  EXPECT_EQ(testsupport::ReadAll(dir.Path("preview.txt")), "MGNABC  primera fila\n");
  ASSERT_EQ(errors.size(), 1u);  // the missing folder; the cancelled export does nothing
  EXPECT_EQ(errors[0].first.toStdString(), kTitle);
  EXPECT_THAT(errors[0].second.toStdString(), HasSubstr(platform::NativePath("falta/preview.txt")));
  EXPECT_EQ(PdfPages(dir.Path("preview.pdf")), 1);

  // These rows are added after the first preview. The second preview must include them, because
  // ShowPreview prepares the report afresh.
  for (int i = 1; i <= 120; ++i) AddRow(table, Numbered(i));
  PreviewSeen second;
  AnswerPreview(view, second, dir);
  view.ShowPreview(nullptr);
  ASSERT_TRUE(second.opened);
  EXPECT_GE(second.pages, 3);
  EXPECT_EQ(second.pages, second.pages_expected);
  EXPECT_THAT(testsupport::ReadAll(dir.Path("preview.txt")), HasSubstr("MGNABC  primera fila\nFila 001\n"));
  EXPECT_EQ(PdfPages(dir.Path("preview.pdf")), second.pages);
}

TEST_F(ReportTest, ExportsOfferTheReportsNameInTheLastFolderAndAddTheExtension) {
  AddRow(table, KeyedRowText("MGNABC", "una fila"));
  ErrorReportView view(table, kTitle);
  std::vector<std::string> offered;
  testsupport::WhenModal([&](QWidget* widget) {
    std::map<QString, QAction*> actions;
    for (QToolBar* bar : widget->findChildren<QToolBar*>())
      for (QAction* action : bar->actions()) actions[action->text()] = action;
    // The PDF is typed without an extension, in a folder of the user's.
    view.ask_save_path = [&](const QString&, const QString&, const QString& suggested) {
      offered.push_back(suggested.toStdString());
      // The returned name has no extension. The view must add ".pdf", which the check on
      // informes/errores.pdf confirms.
      return QString::fromStdString(dir.Path("informes/errores"));
    };
    actions["Exportar a PDF…"]->trigger();
    // Accepting the suggestion unchanged shows where it points: the folder of the previous export.
    view.ask_save_path = [&](const QString&, const QString&, const QString& suggested) {
      offered.push_back(suggested.toStdString());
      return suggested;
    };
    actions["Exportar a texto…"]->trigger();
    static_cast<QDialog*>(widget)->reject();
  }, 60000);
  // The folder must exist before the preview opens, because the exports write into it.
  dir.MakeDir("informes");
  view.ShowPreview(nullptr);
  ASSERT_EQ(offered.size(), 2u);
  // The folder of the first offer depends on the environment, so only its file name is checked.
  EXPECT_TRUE(offered[0].ends_with("/Reporte de Errores.pdf")) << offered[0];
  // NativePath converts the separators so the path can be compared with dir.Path.
  EXPECT_EQ(platform::NativePath(offered[1]), dir.Path("informes/Reporte de Errores.txt"));
  EXPECT_EQ(PdfPages(dir.Path("informes/errores.pdf")), 1);
  EXPECT_EQ(testsupport::ReadAll(dir.Path("informes/Reporte de Errores.txt")), "MGNABC  una fila\n");
}

}  // namespace
}  // namespace tornel
