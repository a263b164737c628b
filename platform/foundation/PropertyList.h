// Property lists: a small value type for what a property list holds, and the
// reading and writing of property-list files (XML or binary) through libplist.
// The user defaults keep their file with it, and bundle resources such as the
// symbol lists are read with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavrini::platform {

class PlistValue {
 public:
  using Array = std::vector<PlistValue>;
  using Dictionary = std::map<std::string, PlistValue>;
  using Data = std::vector<std::uint8_t>;
  // Seconds since 2001-01-01 00:00:00 UTC, as property lists count them.
  struct Date {
    double seconds = 0;
    bool operator==(const Date&) const = default;
  };

  PlistValue() = default;  // no value
  PlistValue(bool value) : m_value(value) {}
  PlistValue(int value) : m_value(static_cast<std::int64_t>(value)) {}
  PlistValue(long value) : m_value(static_cast<std::int64_t>(value)) {}
  PlistValue(long long value) : m_value(static_cast<std::int64_t>(value)) {}
  PlistValue(double value) : m_value(value) {}
  PlistValue(const char* value) : m_value(std::string(value)) {}
  PlistValue(std::string value) : m_value(std::move(value)) {}
  PlistValue(Data value) : m_value(std::move(value)) {}
  PlistValue(Date value) : m_value(value) {}
  PlistValue(Array value) : m_value(std::move(value)) {}
  PlistValue(Dictionary value) : m_value(std::move(value)) {}

  bool isNone() const { return std::holds_alternative<std::monostate>(m_value); }
  bool isBool() const { return std::holds_alternative<bool>(m_value); }
  bool isInteger() const { return std::holds_alternative<std::int64_t>(m_value); }
  bool isReal() const { return std::holds_alternative<double>(m_value); }
  bool isString() const { return std::holds_alternative<std::string>(m_value); }
  bool isData() const { return std::holds_alternative<Data>(m_value); }
  bool isDate() const { return std::holds_alternative<Date>(m_value); }
  bool isArray() const { return std::holds_alternative<Array>(m_value); }
  bool isDictionary() const { return std::holds_alternative<Dictionary>(m_value); }

  // Typed access; a value of another type gives the type's empty value.
  bool boolValue() const;             // also numbers (non-zero) and "YES"/"true"/digits as text
  std::int64_t integerValue() const;  // also booleans, reals (truncated) and text that starts with a number
  double realValue() const;
  const std::string& stringValue() const;
  const Data& dataValue() const;
  Date dateValue() const;
  const Array& arrayValue() const;
  const Dictionary& dictionaryValue() const;
  Array& mutableArray();            // turns the value into an array first when it is none
  Dictionary& mutableDictionary();  // turns the value into a dictionary first when it is none

  // The entry under `key` of a dictionary, or null (also for other types).
  const PlistValue* find(const std::string& key) const;
  // The element `index` of an array, or null.
  const PlistValue* at(std::size_t index) const;

  bool operator==(const PlistValue&) const = default;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Date, Array, Dictionary>
      m_value;
};

enum class PlistFormat { Xml, Binary };

// The property list in `bytes` (XML or binary), or nothing when it cannot be
// read as one.
std::optional<PlistValue> ParsePropertyList(const std::string& bytes);
// `value` encoded as a property list; nothing for a value of no type.
std::optional<std::string> EncodePropertyList(const PlistValue& value, PlistFormat format);

// Reads a property-list file; nothing (with `error` set) when the file is
// missing, unreadable or not a property list.
std::optional<PlistValue> ReadPropertyList(const std::filesystem::path& path, std::string& error);
// Writes a property-list file atomically: a reader sees the old file or the
// whole new one, never a part.
bool WritePropertyList(const std::filesystem::path& path, const PlistValue& value, PlistFormat format,
                       std::string& error);

}  // namespace tavrini::platform
