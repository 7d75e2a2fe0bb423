/*
 * Builds a JUnit XML document by string concatenation. It counts failures and skips first, then
 * writes the same count attributes on both testsuites and testsuite, then one testcase per case. A
 * case is self-closed when it has nothing inside. Every text goes through XmlText, which repairs
 * the encoding and escapes markup, and every time goes through Seconds.
 */
#include "app/junit.h"

#include <charconv>

#include "base/text.h"

namespace app {
namespace {

// Escaped for element text and attribute values alike.
std::string XmlText(std::string_view value) {
  const std::string text = base::ToValidUtf8(value);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // A carriage return becomes a character reference because an XML reader's line-end
      // normalisation would otherwise drop it from \r\n.
      case '\r': out += "&#13;"; break;
      default:
        // XML 1.0 takes no other control characters, not even escaped.
        if (u < 0x20 && c != '\n' && c != '\t')
          out += "\xEF\xBF\xBD";
        else
          out += c;
    }
  }
  return out;
}

std::string Seconds(double seconds) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed, 3);
  // If the conversion fails, "0" is written so that the attribute is never empty.
  return ec == std::errc() ? std::string(buf, end) : "0";
}

}  // namespace

std::string JUnitXml(const std::string& suite, double seconds, const std::vector<JUnitCase>& cases) {
  int failures = 0, skipped = 0;
  for (const JUnitCase& c : cases) {
    // A case with both a failure and a skip counts only as a failure, which matches the single
    // element written below.
    if (c.failure) ++failures;
    else if (c.skipped) ++skipped;
  }
  // errors is always 0: every problem is reported as a failure.
  const std::string counts = " tests=\"" + std::to_string(cases.size()) + "\" failures=\"" +
                             std::to_string(failures) + "\" errors=\"0\" skipped=\"" + std::to_string(skipped) +
                             "\" time=\"" + Seconds(seconds) + "\"";
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<testsuites name=\"" + XmlText(suite) + "\"" + counts + ">\n";
  out += "  <testsuite name=\"" + XmlText(suite) + "\"" + counts + ">\n";
  for (const JUnitCase& c : cases) {
    out += "    <testcase classname=\"" + XmlText(c.classname) + "\" name=\"" + XmlText(c.name) + "\" time=\"" +
           Seconds(c.seconds) + "\"";
    // A passed case with no output is written as <testcase .../> on one line.
    if (!c.failure && !c.skipped && c.output.empty()) {
      out += "/>\n";
      continue;
    }
    out += ">\n";
    if (c.failure)
      out += "      <failure message=\"" + XmlText(*c.failure) + "\">" + XmlText(c.failure_text) + "</failure>\n";
    else if (c.skipped)
      out += "      <skipped message=\"" + XmlText(*c.skipped) + "\"/>\n";
    // Output is written for failed and skipped cases as well as passed ones.
    if (!c.output.empty()) out += "      <system-out>" + XmlText(c.output) + "</system-out>\n";
    out += "    </testcase>\n";
  }
  out += "  </testsuite>\n</testsuites>\n";
  return out;
}

}  // namespace app
