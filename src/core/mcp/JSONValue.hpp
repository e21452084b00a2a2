#pragma once
// The JSON tree of the MCP server and of the status file.
//
// Numbers keep the distinction between whole numbers (int) and everything else (double):
// a number that reads as a signed 64-bit whole number decodes as int, any other as double.
// Objects are maps with their keys sorted, so every encoded form lists keys in ascending
// order at every level.
//
// Decoding accepts untrusted bytes: invalid JSON, invalid UTF-8 and nesting deeper than
// `maxDepth` are all answered as "not JSON", never by a crash.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mosaro {

class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue, std::less<>>;

    enum class Kind { boolean, integer, floating, string, array, object, null };

    // Arrays and objects nested deeper than this are refused by `decode`.
    static constexpr std::size_t maxDepth = 128;

    JSONValue() : storage_(nullptr) {}
    JSONValue(std::nullptr_t) : storage_(nullptr) {}
    JSONValue(bool b) : storage_(b) {}
    JSONValue(std::int64_t i) : storage_(i) {}
    JSONValue(int i) : storage_(static_cast<std::int64_t>(i)) {}
    JSONValue(double d) : storage_(d) {}
    JSONValue(std::string s) : storage_(std::move(s)) {}
    JSONValue(std::string_view s) : storage_(std::string(s)) {}
    JSONValue(const char* s) : storage_(std::string(s)) {}
    JSONValue(Array a) : storage_(std::move(a)) {}
    JSONValue(Object o) : storage_(std::move(o)) {}

    static JSONValue null() { return JSONValue(); }
    static JSONValue emptyObject() { return JSONValue(Object{}); }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }

    // The payloads, for the cases that hold them.
    const bool* ifBool() const { return std::get_if<bool>(&storage_); }
    const std::int64_t* ifInt() const { return std::get_if<std::int64_t>(&storage_); }
    const double* ifDouble() const { return std::get_if<double>(&storage_); }
    const std::string* ifString() const { return std::get_if<std::string>(&storage_); }
    const Array* ifArray() const { return std::get_if<Array>(&storage_); }
    const Object* ifObject() const { return std::get_if<Object>(&storage_); }

    // Member lookup: the member's value when this is an object holding the key, else null
    // (absent) for a missing key and for every non-object value.
    const JSONValue* operator[](std::string_view key) const;

    std::optional<std::string> stringValue() const;
    // An int's payload, or a double that is a whole number within the signed 64-bit range.
    std::optional<std::int64_t> intValue() const;
    std::optional<bool> boolValue() const;

    // One value, surrounding white space allowed; nullopt when the bytes are not JSON.
    static std::optional<JSONValue> decode(std::string_view bytes);

    // Compact JSON on one line, keys sorted, non-ASCII written as is, "/" unescaped.
    // A value holding a non-finite number cannot be encoded: the result is "null".
    std::string encodedLine() const;
    // Indented JSON, one member or element per line, keys sorted; "null" as above.
    std::string prettyString() const;

    bool operator==(const JSONValue&) const = default;

private:
    std::variant<bool, std::int64_t, double, std::string, Array, Object, std::nullptr_t> storage_;
};

std::ostream& operator<<(std::ostream& os, const JSONValue& value);

}  // namespace mosaro
