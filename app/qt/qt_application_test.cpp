/*
 * Drives real modal boxes. Before each blocking call, a test registers a callback with
 * testsupport::WhenModal; the callback is handed the box, records what it shows and closes it with
 * a chosen answer, so the call can return. The tests check Spanish standard buttons after
 * PrepareApplication, captions with nothing appended, a box widened to its caption, and how
 * ShowBox tells Escape and the close box apart from the No button.
 */
#include "app/qt/qt_application.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTest>
#include <functional>

#include "app/qt/qt_boxes.h"
#include "testsupport/modal.h"

namespace app {
namespace {

// The texts of a box's buttons, as shown, and the box's caption.
struct Seen {
  QStringList buttons;
  QString caption;
};

Seen Look(QWidget* box) {
  Seen seen;
  // Ampersands are removed because Qt marks mnemonic keys with them in button texts.
  for (QAbstractButton* b : box->findChild<QDialogButtonBox*>()->buttons())
    seen.buttons << b->text().remove('&');
  seen.caption = box->windowTitle();
  return seen;
}

TEST(PrepareApplication, StandardButtonsAndCaptionsAreSpanishAndExact) {
  // The test stops if the Spanish translations are not found, since every expected text below is
  // Spanish.
  ASSERT_TRUE(PrepareApplication(*qApp, "pruebas"));  // as the programs do; twice is harmless
  Seen question, information;
  testsupport::WhenModal([&](QWidget* box) {
    question = Look(box);
    // done(No) closes the box with that answer, so QMessageBox::question returns.
    static_cast<QMessageBox*>(box)->done(QMessageBox::No);
  });
  QMessageBox::question(nullptr, "Empaquetador Proyectos", "¿Desea verlas?",
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  testsupport::WhenModal([&](QWidget* box) {
    information = Look(box);
    static_cast<QMessageBox*>(box)->accept();
  });
  QMessageBox::information(nullptr, "Organizador Archivos", "Se organizaron los archivos");

  EXPECT_EQ(question.buttons, (QStringList{"Sí", "No"}));
  EXPECT_EQ(information.buttons, QStringList{"Aceptar"});
  // The caption is the text given, nothing appended.
  EXPECT_EQ(question.caption, "Empaquetador Proyectos");
  // Qt falls back to the application name when no display name is set, so equal names show that
  // none was set and nothing is appended to captions.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

TEST(ShowBox, IsAsWideAsItsCaptionAndAnswersTheButton) {
  // The caption is much longer than the short message, so without widening the box would be
  // narrower than its caption.
  const QString caption = "MORVEL HCM - Generales - Utilitario de compilación Masiva Morvel HCM";
  int width = 0, caption_width = 0;
  QString title;
  testsupport::WhenModal([&](QWidget* box) {
    width = box->width();
    caption_width = box->fontMetrics().horizontalAdvance(caption);
    title = box->windowTitle();
    static_cast<QMessageBox*>(box)->done(QMessageBox::Yes);
  });
  EXPECT_EQ(ShowBox(nullptr, QMessageBox::Question, caption, "¿Aplicar?",
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
            QMessageBox::Yes);
  EXPECT_EQ(title, caption);
  // The box must be wider than the caption text alone; ShowBox's spacer adds room for the title
  // bar's buttons.
  EXPECT_GT(width, caption_width);
}

// A question whose caller must tell "No" from no answer: Escape and the
// close box dismiss it, the buttons answer, and only Yes and No are shown.
TEST(ShowBox, EscapeAndTheCloseBoxDismissAQuestion) {
  // Four ways to close the box: the first two dismiss it, the last two press a visible button.
  const std::function<void(QMessageBox*)> ways[] = {
      [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
      [](QMessageBox* box) { box->close(); },
      [](QMessageBox* box) { box->button(QMessageBox::No)->click(); },
      [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); },
  };
  // Cancel is the dismissed_as answer passed below, and answers[i] is the answer expected for
  // ways[i].
  const QMessageBox::StandardButton answers[] = {QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::No,
                                                 QMessageBox::Yes};
  for (size_t i = 0; i < std::size(ways); ++i) {
    QStringList shown;
    testsupport::WhenModal([&](QWidget* box) {
      for (QAbstractButton* b : box->findChild<QDialogButtonBox*>()->buttons())
        if (b->isVisibleTo(box)) shown << b->text().remove('&');
      ways[i](static_cast<QMessageBox*>(box));
    });
    EXPECT_EQ(ShowBox(nullptr, QMessageBox::Question, "Pregunta", "¿Aplicar?", QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::No, QMessageBox::Cancel),
              answers[i])
        << "way " << i;
    EXPECT_EQ(shown, (QStringList{"Sí", "No"})) << "way " << i;
  }
}

}  // namespace
}  // namespace app
