/*
 * Compares the output of both result-file writers with complete expected texts, covering escaping,
 * encoding repair, indentation, empty containers, counts and self-closed cases.
 */
#include <gtest/gtest.h>

#include "app/json_writer.h"
#include "app/junit.h"

namespace app {
namespace {

TEST(JsonWriter, NestedValuesWithEscapedText) {
  JsonWriter w;
  // The calls chain because each one returns the writer.
  w.BeginObject()
      .Key("texto").String("comillas \" barra \\ salto\r\n tab\t ctrl\x01 fin")
      .Key("acentos").String("Versi\xF3n")  // Windows-1252
      .Key("utf8").String("Compilación")
      .Key("n").Number(-42)
      .Key("s").Decimal(1.23456)
      .Key("vacío").BeginArray().EndArray()
      .Key("lista").BeginArray().Bool(true).Null().BeginObject().EndObject().EndArray()
      .EndObject();
  EXPECT_EQ(w.Text(),
            "{\n"
            "  \"texto\": \"comillas \\\" barra \\\\ salto\\r\\n tab\\t ctrl\\u0001 fin\",\n"
            "  \"acentos\": \"Versión\",\n"
            "  \"utf8\": \"Compilación\",\n"
            "  \"n\": -42,\n"
            "  \"s\": 1.235,\n"
            "  \"vacío\": [],\n"
            "  \"lista\": [\n"
            "    true,\n"
            "    null,\n"
            "    {}\n"
            "  ]\n"
            "}\n");
}

TEST(JUnitXml, CasesWithFailuresSkipsAndEscapedOutput) {
  // Three cases: one passed, one failed with output, one skipped.
  std::vector<JUnitCase> cases(3);
  cases[0] = {"Tornel.GGNABC", "CGNABC", 1.5, std::nullopt, "", std::nullopt, ""};
  // The failure message holds <, >, & and quotes to be escaped inside an attribute; the output
  // holds a carriage return and 0x1b bytes, which are control characters.
  cases[1] = {"Tornel.GGNABC", "MGNABC", 0.25, "No realizó compilación: U.pas(3): error E1 <x> & \"y\"",
              "detalle", std::nullopt, "línea 1\r\n\x1b[31mrojo\x1b[0m\n"};
  cases[2] = {"Tornel.GGNXYZ", "CGNXYZ", 0, std::nullopt, "", "Las versiones son diferentes.", ""};
  // Expected: tests 3, failures 1 and skipped 1, with the passed case self-closed. The carriage
  // return becomes &#13; and each 0x1b byte becomes U+FFFD, while the line breaks stay as they
  // are.
  EXPECT_EQ(JUnitXml("Tornel", 1.75, cases),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<testsuites name=\"Tornel\" tests=\"3\" failures=\"1\" errors=\"0\" skipped=\"1\" time=\"1.750\">\n"
            "  <testsuite name=\"Tornel\" tests=\"3\" failures=\"1\" errors=\"0\" skipped=\"1\" time=\"1.750\">\n"
            "    <testcase classname=\"Tornel.GGNABC\" name=\"CGNABC\" time=\"1.500\"/>\n"
            "    <testcase classname=\"Tornel.GGNABC\" name=\"MGNABC\" time=\"0.250\">\n"
            "      <failure message=\"No realizó compilación: U.pas(3): error E1 &lt;x&gt; &amp; "
            "&quot;y&quot;\">detalle</failure>\n"
            "      <system-out>línea 1&#13;\n\xEF\xBF\xBD[31mrojo\xEF\xBF\xBD[0m\n</system-out>\n"
            "    </testcase>\n"
            "    <testcase classname=\"Tornel.GGNXYZ\" name=\"CGNXYZ\" time=\"0.000\">\n"
            "      <skipped message=\"Las versiones son diferentes.\"/>\n"
            "    </testcase>\n"
            "  </testsuite>\n"
            "</testsuites>\n");
}

}  // namespace
}  // namespace app
