// The machine-read result files both programs write for build jobs (JSON,
// SARIF) go through this writer: UTF-8, strings escaped as the format asks,
// two blanks of indentation, keys in the order written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The key of the next value, inside an object.
  JsonWriter& Key(std::string_view key);
  // Text that is not valid UTF-8 is read as Windows-1252.
  JsonWriter& String(std::string_view value);
  JsonWriter& Number(int64_t value);
  // Seconds and the like: three decimals.
  JsonWriter& Decimal(double value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  // null where there is no value: an empty text, an absent number.
  JsonWriter& StringOrNull(std::string_view value);
  JsonWriter& NumberOrNull(std::optional<int64_t> value);

  // The document, ended by a line break.
  std::string Text() const;

 private:
  void BeforeValue();
  void Indent();

  std::string out_;
  struct Level {
    bool object = false;
    bool empty = true;
  };
  std::vector<Level> levels_;
  bool after_key_ = false;
};

// value as a JSON string with its quotes.
std::string JsonString(std::string_view value);

}  // namespace app
