/*
 * Appends an incremental update to a finished PDF: an information dictionary as a new object, a
 * cross-reference section for it, and a trailer. The trailer keeps the old /Root, points /Info at
 * the new object and links to the previous cross-reference through /Prev. The old trailer is found
 * by searching backwards for startxref and then trailer. Its /Size gives the new object's number.
 */
#include "tornel/window/pdf_info.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace tornel {
namespace {

// A text string in UTF-16BE with its byte-order mark, written in hex so that
// no character needs escaping.
QByteArray TextString(const QString& text) {
  QByteArray hex = "<FEFF";
  // Each UTF-16 code unit becomes four upper-case hex digits; U+00E9 gives 00E9.
  for (QChar c : text) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
  return hex + ">";
}

QByteArray Offset(qsizetype offset) {
  // Cross-reference offsets are ten zero-padded digits: 1234 gives 0000001234.
  return QByteArray::number(offset).rightJustified(10, '0');
}

}  // namespace

bool AddPdfInfo(QByteArray* pdf, const PdfInfo& info) {
  const qsizetype startxref = pdf->lastIndexOf("startxref");
  const qsizetype trailer = pdf->lastIndexOf("trailer", startxref);
  // Both keywords must be found, trailer before the last startxref; otherwise nothing is appended.
  if (startxref < 0 || trailer < 0) return false;
  const QString tail = QString::fromLatin1(pdf->mid(trailer));
  const auto size = QRegularExpression(R"(/Size\s+(\d+))").match(tail);
  const auto root = QRegularExpression(R"(/Root\s+(\d+\s+\d+\s+R))").match(tail);
  const auto prev = QRegularExpression(R"(startxref\s+(\d+))").match(tail);
  if (!size.hasMatch() || !root.hasMatch() || !prev.hasMatch()) return false;

  // The old /Size is one past the highest object number, so it is free: with /Size 12 the
  // dictionary becomes object 12 and the new /Size is 13.
  const QByteArray object = size.captured(1).toLatin1();
  QByteArray update;
  // Offsets count from the file's start, so a newline added to separate the update is included in
  // the object's offset.
  if (!pdf->endsWith('\n')) update += '\n';
  const qsizetype object_offset = pdf->size() + update.size();
  update += object + " 0 obj\n<<\n";
  update += "/Title " + TextString(info.title) + "\n";
  update += "/Author " + TextString(info.author) + "\n";
  update += "/Subject " + TextString(info.subject) + "\n";
  update += "/Creator " + TextString(info.creator) + "\n";
  update += "/Producer " + TextString(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())) + "\n";
  // The date is converted to UTC and marked with a literal Z.
  update += "/CreationDate (D:" + info.created.toUTC().toString("yyyyMMddHHmmss").toLatin1() + "Z)\n";
  update += ">>\nendobj\n";
  const qsizetype xref_offset = pdf->size() + update.size();
  // Each cross-reference entry is exactly 20 bytes, its end of line included.
  update += "xref\n0 1\n0000000000 65535 f \n" + object + " 1\n" + Offset(object_offset) + " 00000 n \n";
  update += "trailer\n<<\n/Size " + QByteArray::number(object.toLongLong() + 1) + "\n";
  update += "/Root " + root.captured(1).toLatin1() + "\n";
  update += "/Info " + object + " 0 R\n";
  update += "/Prev " + prev.captured(1).toLatin1() + "\n>>\n";
  update += "startxref\n" + QByteArray::number(xref_offset) + "\n%%EOF\n";
  pdf->append(update);
  return true;
}

}  // namespace tornel
