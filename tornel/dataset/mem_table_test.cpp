/*
 * Tests MemTable on a table shaped like the project properties: text fields of sizes 254, 1 and
 * 2048 plus one Boolean. The cases cover declaration checks and the append, edit, post and cancel
 * states. They also check text cut to field size in characters, null kept apart from empty text
 * and false, and errors naming table and field. The last test walks the cursor, locates rows and
 * deletes them.
 */
#include "tornel/dataset/mem_table.h"

#include <gtest/gtest.h>

#include "base/strings.h"

namespace tornel {
namespace {

using State = MemTable::State;

MemTable Props() {
  return MemTable("cdsProjProp", {{"COD_PROP", FieldType::kText, 254, "Código"},
                                  {"ACT_PROP", FieldType::kText, 1, "Activo"},
                                  {"VAL_PROP", FieldType::kText, 2048, "Valor"},
                                  {"USA_PKGE", FieldType::kBoolean, 0, ""}});
}

// Only the two text fields are set, so VAL_PROP and USA_PKGE stay null in each added row.
void AddRow(MemTable& t, const std::string& code, const std::string& active) {
  t.Append();
  t.SetText("COD_PROP", code);
  t.SetText("ACT_PROP", active);
  t.Post();
}

TEST(MemTable, RefusesBadDeclarations) {
  std::vector<FieldDef> twice = {{"A", FieldType::kText, 5, ""}, {"A", FieldType::kText, 5, ""}};
  std::vector<FieldDef> sizeless = {{"A", FieldType::kText, 0, ""}};
  std::vector<FieldDef> flag = {{"B", FieldType::kBoolean, 0, ""}};
  EXPECT_THROW(MemTable("t", twice), ETableError);
  EXPECT_THROW(MemTable("t", sizeless), ETableError);
  // A Boolean field with size 0 is accepted, because only text fields need a positive size.
  EXPECT_NO_THROW(MemTable("t", flag));
}

TEST(MemTable, AppendEditPostAndCancel) {
  MemTable t = Props();
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_TRUE(t.Eof());

  t.Append();
  EXPECT_EQ(t.GetState(), State::kInsert);
  t.SetText("COD_PROP", "DCU_OUTPUT_CLI");
  EXPECT_EQ(t.Text("COD_PROP"), "DCU_OUTPUT_CLI");  // the pending row is readable
  EXPECT_EQ(t.RecordCount(), 0);
  t.Post();
  EXPECT_EQ(t.GetState(), State::kBrowse);
  EXPECT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.RecNo(), 0);
  EXPECT_FALSE(t.Eof());

  t.Append();
  t.SetText("COD_PROP", "dropped");
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.Text("COD_PROP"), "DCU_OUTPUT_CLI");

  t.Edit();
  EXPECT_EQ(t.GetState(), State::kEdit);
  t.SetText("COD_PROP", "changed");
  t.Cancel();
  EXPECT_EQ(t.Text("COD_PROP"), "DCU_OUTPUT_CLI");

  t.Edit();
  t.SetText("COD_PROP", "changed");
  t.Post();
  EXPECT_EQ(t.Text("COD_PROP"), "changed");
  EXPECT_EQ(t.RecordCount(), 1);

  // Appending while another row is pending posts that row first.
  t.Append();
  t.SetText("COD_PROP", "second");
  // The second Append posts "second", so the Cancel that follows drops only the new empty row. The
  // cursor stays on "second", because Post moved it to the added row.
  t.Append();
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.Text("COD_PROP"), "second");
}

TEST(MemTable, TextIsCutToTheFieldSizeInCharacters) {
  struct Case {
    const char* field;
    std::string value;
    std::string want;
  } cases[] = {
      {"ACT_PROP", "SN", "S"},
      {"ACT_PROP", "ñN", "ñ"},
      {"ACT_PROP", "", ""},
      {"COD_PROP", std::string("AB\0CD", 5), "AB"},
      {"VAL_PROP", std::string(2048, 'x'), std::string(2048, 'x')},
  };
  MemTable t = Props();
  t.Append();
  for (const auto& c : cases) {
    t.SetText(c.field, c.value);
    EXPECT_EQ(t.Text(c.field), c.want) << c.field << " <- " << c.value.substr(0, 20);
  }

  std::string long_value;
  // 3000 two-byte characters are cut to 2048 characters, which is 4096 bytes, the same as
  // substr(0, 2 * 2048).
  for (int i = 0; i < 3000; ++i) long_value += "é";
  t.SetText("VAL_PROP", long_value);
  EXPECT_EQ(base::Utf8Length(t.Text("VAL_PROP")), 2048u);
  EXPECT_EQ(t.Text("VAL_PROP"), long_value.substr(0, 2 * 2048));
}

TEST(MemTable, NullIsApartFromEmptyAndFalse) {
  MemTable t = Props();
  EXPECT_TRUE(t.IsNull("COD_PROP"));  // no row at all
  t.Append();
  EXPECT_TRUE(t.IsNull("COD_PROP"));
  EXPECT_TRUE(t.IsNull("USA_PKGE"));
  EXPECT_EQ(t.Text("COD_PROP"), "");
  EXPECT_FALSE(t.Bool("USA_PKGE"));

  // Setting empty text and false makes the values non-null, even though they read the same as
  // null.
  t.SetText("COD_PROP", "");
  t.SetBool("USA_PKGE", false);
  EXPECT_FALSE(t.IsNull("COD_PROP"));
  EXPECT_FALSE(t.IsNull("USA_PKGE"));
  t.SetBool("USA_PKGE", true);
  EXPECT_TRUE(t.Bool("USA_PKGE"));
  t.Post();
  EXPECT_EQ(t.Value(0, t.FieldIndex("COD_PROP")), FieldValue(std::string()));
  EXPECT_EQ(t.Value(0, t.FieldIndex("USA_PKGE")), FieldValue(true));
  // VAL_PROP was never set, so the posted row still holds a null there.
  EXPECT_EQ(t.Value(0, t.FieldIndex("VAL_PROP")), FieldValue());

  t.Edit();
  t.SetNull("USA_PKGE");
  t.Post();
  EXPECT_TRUE(t.IsNull("USA_PKGE"));
}

TEST(MemTable, MisuseThrowsNamingTheTableAndField) {
  MemTable t = Props();
  AddRow(t, "A", "S");
  try {
    t.Text("cod_prop");  // names are exact
    FAIL() << "unknown field accepted";
  } catch (const ETableError& e) {
    EXPECT_NE(std::string(e.what()).find("cod_prop"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("cdsProjProp"), std::string::npos) << e.what();
    EXPECT_STREQ(e.ClassName(), "ETableError");
  }
  EXPECT_THROW(t.Locate("NOPE", "A"), ETableError);
  // AddRow has already posted the row, so the table is browsing and refuses the change.
  EXPECT_THROW(t.SetText("COD_PROP", "B"), ETableError);  // not appending or editing
  t.Edit();
  // The Set methods and the readers all check the field's type, so each crossed use throws.
  EXPECT_THROW(t.SetText("USA_PKGE", "True"), ETableError);
  EXPECT_THROW(t.SetBool("COD_PROP", true), ETableError);
  EXPECT_THROW(t.Bool("COD_PROP"), ETableError);
  EXPECT_THROW(t.Text("USA_PKGE"), ETableError);
  t.Cancel();
  // Only row 0 exists, so row 1 is out of range both for MoveTo and for Value.
  EXPECT_THROW(t.MoveTo(1), ETableError);
  EXPECT_THROW(t.Value(1, 0), ETableError);

  MemTable empty = Props();
  // An empty table has cur_ -1, which leaves Edit and Delete nothing to work on.
  EXPECT_THROW(empty.Edit(), ETableError);
  EXPECT_THROW(empty.Delete(), ETableError);
}

TEST(MemTable, CursorWalksLocatesAndDeletes) {
  MemTable t = Props();
  AddRow(t, "DCU_OUTPUT_CLI", "S");
  AddRow(t, "DCU_OUTPUT_SRV", "N");
  AddRow(t, "PRG_OUTPUT_CLI", "");

  std::vector<std::string> walked;
  // This loop ends because Next on the last row sets Eof while keeping that row current.
  for (t.First(); !t.Eof(); t.Next()) walked.push_back(t.Text("COD_PROP"));
  EXPECT_EQ(walked, (std::vector<std::string>{"DCU_OUTPUT_CLI", "DCU_OUTPUT_SRV", "PRG_OUTPUT_CLI"}));
  EXPECT_EQ(t.RecNo(), 2);  // the last row stays current after the walk

  EXPECT_TRUE(t.Locate("COD_PROP", "DCU_OUTPUT_SRV"));
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_EQ(t.Text("ACT_PROP"), "N");
  // Matches are exact and whole: a different case or a prefix finds nothing, and the cursor stays
  // where it was.
  EXPECT_FALSE(t.Locate("COD_PROP", "dcu_output_cli"));
  EXPECT_FALSE(t.Locate("COD_PROP", "DCU_OUTPUT"));
  EXPECT_EQ(t.RecNo(), 1);

  // A pending edit is posted before the search, so it can be found.
  t.Edit();
  t.SetText("COD_PROP", "EDITED");
  EXPECT_TRUE(t.Locate("COD_PROP", "EDITED"));
  EXPECT_EQ(t.GetState(), State::kBrowse);

  t.Append();
  t.Delete();  // drops the new row only
  EXPECT_EQ(t.RecordCount(), 3);

  t.MoveTo(2);
  // Deleting row 2 of 3 leaves the cursor on the new last row, row 1, which is the edited one.
  t.Delete();
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.RecNo(), 1);
  EXPECT_EQ(t.Text("COD_PROP"), "EDITED");
  t.First();
  // Deleting row 0 keeps cur_ at 0, where the "EDITED" row now sits.
  t.Delete();
  EXPECT_EQ(t.Text("COD_PROP"), "EDITED");
  t.Delete();
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.RecNo(), -1);

  AddRow(t, "X", "S");
  t.Append();
  // EmptyTable also drops the row still pending from Append and returns to browsing.
  t.EmptyTable();
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_EQ(t.GetState(), State::kBrowse);
  EXPECT_TRUE(t.Eof());
}

}  // namespace
}  // namespace tornel
