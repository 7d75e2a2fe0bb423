/*
 * Builds a resizable modal dialog with a prompt, an unwrapped plain-text memo and OK/Cancel
 * buttons, placed by hand at fixed pixel offsets. The constructor creates the children and calls
 * PlaceControls once. resizeEvent repeats that call so the memo stretches with the window.
 * InputMemo runs the dialog and writes the memo's text back only when it was accepted.
 */
#include "tornel/window/input_memo.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace tornel {
namespace {

constexpr int kClientWidth = 543;
constexpr int kClientHeight = 246;

}  // namespace

InputMemoDialog::InputMemoDialog(QWidget* owner, const QString& caption, const QString& prompt,
                                 bool read_only, const QString& text)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                         Qt::CustomizeWindowHint) {
  setObjectName("dlgInputMemo");
  setWindowTitle(caption.trimmed());
  setSizeGripEnabled(true);
  resize(kClientWidth, kClientHeight);
  // The starting size is also the minimum, so the memo width in PlaceControls (width - 113) never
  // drops below 430 pixels.
  setMinimumSize(kClientWidth, kClientHeight);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);

  lblCaption = new QLabel(prompt.trimmed(), this);
  lblCaption->setObjectName("lblCaption");
  lblCaption->move(8, 8);
  lblCaption->adjustSize();

  mmoInput = new QPlainTextEdit(this);
  mmoInput->setObjectName("mmoInput");
  mmoInput->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmoInput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoInput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoInput->setPlainText(text);
  mmoInput->setReadOnly(read_only);

  btnOk = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "Aceptar", this);
  btnOk->setObjectName("btnOk");
  // Neither button is default or auto-default, so no button becomes the one that Enter presses.
  btnOk->setDefault(false);
  btnOk->setAutoDefault(false);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

  btnCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancelar", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);
  // A read-only view only needs OK; the hidden Cancel is still created and still positioned by
  // PlaceControls.
  btnCancel->setVisible(!read_only);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // A read-only memo takes the tooltip background and no focus, so focus starts on OK instead.
  if (read_only) {
    QPalette p = mmoInput->palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    mmoInput->setPalette(p);
    mmoInput->setFocusPolicy(Qt::NoFocus);
    btnOk->setFocus();
  } else {
    mmoInput->setFocus();
  }
  PlaceControls();
}

QString InputMemoDialog::Text() const { return mmoInput->toPlainText(); }

void InputMemoDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceControls();
}

// The memo keeps its distance to every side and the buttons stay at the
// top right, as the dialog is resized.
void InputMemoDialog::PlaceControls() {
  // 113 is the 8-pixel gap, the 81-pixel button column and a 24-pixel margin at the right. At 543
  // wide the memo is 430, and the buttons sit at x = 446 and end at 527.
  const int memo_width = width() - 113;
  mmoInput->setGeometry(8, 32, memo_width, height() - 32 - 8);
  const int left = 8 + memo_width + 8;
  btnOk->setGeometry(left, 8, 81, 25);
  btnCancel->setGeometry(left, 40, 81, 25);
}

QDialog::DialogCode InputMemo(QWidget* owner, const QString& Caption, const QString& Prompt,
                              bool ReadOnly, QString& Text) {
  InputMemoDialog dialog(owner, Caption, Prompt, ReadOnly, Text);
  auto result = static_cast<QDialog::DialogCode>(dialog.exec());
  // On reject Text is left as the caller passed it.
  if (result == QDialog::Accepted) Text = dialog.Text();
  return result;
}

}  // namespace tornel
