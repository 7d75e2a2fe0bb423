/*
 * Draws a borderless bar filled to progress over maximum of the widget's width, with the whole
 * percent centred on top. Each setter keeps progress within 0..max and repaints at once. Lowering
 * the maximum pulls progress down with it.
 */
#include "tornel/window/gauge.h"

#include <QPainter>
#include <algorithm>

namespace tornel {

Gauge::Gauge(QWidget* parent) : QWidget(parent) {}

void Gauge::SetMaxValue(int value) {
  max_ = std::max(value, 0);
  progress_ = std::min(progress_, max_);
  repaint();
}

void Gauge::SetProgress(int value) {
  progress_ = std::clamp(value, 0, max_);
  repaint();
}

void Gauge::SetForeColor(const QColor& color) {
  fore_ = color;
  repaint();
}

int Gauge::PercentDone() const {
  if (max_ == 0) return 0;
  // Multiplies in 64 bits so progress times 100 cannot overflow int; 3 of 8 gives 300 / 8 = 37,
  // truncated.
  return static_cast<int>(static_cast<long long>(progress_) * 100 / max_);
}

void Gauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect all = rect();
  const int filled_width =
      max_ == 0 ? 0 : static_cast<int>(static_cast<long long>(all.width()) * progress_ / max_);
  const QRect filled(all.left(), all.top(), filled_width, all.height());
  const QRect empty(all.left() + filled_width, all.top(), all.width() - filled_width, all.height());
  painter.fillRect(empty, Qt::white);
  painter.fillRect(filled, fore_);

  // The percentage stays readable over both parts: dark on white, and on the
  // bar whichever of black and white stands out against its colour.
  const QString text = QString::number(PercentDone()) + "%";
  // The text is drawn twice, each time clipped to one part, so a digit crossing the bar's edge
  // takes both colours.
  painter.setClipRect(empty);
  painter.setPen(Qt::black);
  painter.drawText(all, Qt::AlignCenter, text);
  painter.setClipRect(filled);
  // qGray weights red, green and blue 11:16:5 over 32; the default green gives 4080 / 32 = 127, so
  // its text is white.
  painter.setPen(qGray(fore_.rgb()) < 128 ? Qt::white : Qt::black);
  painter.drawText(all, Qt::AlignCenter, text);
}

}  // namespace tornel
