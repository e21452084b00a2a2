/*
 * Decodes JSON bytes into JSONValue trees and encodes them back, both through the nlohmann
 * library. Decoding streams the library's SAX events into TreeBuilder, which keeps one open
 * container per nesting level on a stack. It attaches each finished value to its parent, or makes
 * it the root when the stack is empty. Encoding converts the tree with toLibrary and prints it,
 * and any failure there becomes the text "null".
 */
#include "core/mcp/JSONValue.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/support/Geometry.hpp"

namespace mosaro {

namespace {

// Builds the tree straight from the lexer's events, with an explicit stack, so that the
// nesting depth is checked before anything deep is built (the lexer itself is iterative).
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return add(JSONValue()); }
    bool boolean(bool val) override { return add(JSONValue(val)); }
    bool number_integer(number_integer_t val) override { return add(JSONValue(static_cast<std::int64_t>(val))); }
    bool number_unsigned(number_unsigned_t val) override {
        // Unsigned values up to the int64 maximum stay whole numbers. Larger ones become double,
        // which cannot hold every such value exactly.
        if (val <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            return add(JSONValue(static_cast<std::int64_t>(val)));
        }
        return add(JSONValue(static_cast<double>(val)));
    }
    bool number_float(number_float_t val, const string_t&) override {
        // Returning false stops the parse, so a non-finite number makes decode answer nullopt.
        if (!std::isfinite(val)) return false;
        return add(JSONValue(static_cast<double>(val)));
    }
    bool string(string_t& val) override { return add(JSONValue(std::move(val))); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(false); }
    bool key(string_t& val) override {
        // A key is held in the open object until its value arrives in add, which stores it under
        // that key.
        if (stack_.empty()) return false;
        stack_.back().key = std::move(val);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }

    // Returning false makes sax_parse return false instead of throwing, and decode turns that into
    // nullopt.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    std::optional<JSONValue> result() {
        // No root, or a container still open, means the input did not hold one complete value.
        if (!root_ || !stack_.empty()) return std::nullopt;
        return std::move(root_);
    }

private:
    struct Open {
        bool isArray = false;
        JSONValue::Array array;
        JSONValue::Object object;
        std::string key;
    };

    bool open(bool isArray) {
        // The check comes before the push, so at most maxDepth containers are ever open. With 128,
        // the 129th nested bracket fails the parse.
        if (stack_.size() >= JSONValue::maxDepth) return false;
        stack_.push_back(Open{isArray, {}, {}, {}});
        return true;
    }

    bool close() {
        if (stack_.empty()) return false;
        // The finished container is moved out before popping, then attached to the new top of the
        // stack, or made the root, like any scalar.
        Open finished = std::move(stack_.back());
        stack_.pop_back();
        if (finished.isArray) return add(JSONValue(std::move(finished.array)));
        return add(JSONValue(std::move(finished.object)));
    }

    bool add(JSONValue value) {
        if (stack_.empty()) {
            // A second top-level value is refused, so only one value can become the root.
            if (root_) return false;
            root_ = std::move(value);
            return true;
        }
        Open& parent = stack_.back();
        if (parent.isArray) {
            parent.array.push_back(std::move(value));
        } else {
            // A repeated key keeps its last value, as most readers do.
            parent.object.insert_or_assign(parent.key, std::move(value));
        }
        return true;
    }

    std::vector<Open> stack_;
    std::optional<JSONValue> root_;
};

// Converts to the printing library's tree; false when a number is not finite.
bool toLibrary(const JSONValue& value, nlohmann::json& out) {
    // Recurses through arrays and objects, and the first non-finite number anywhere fails the
    // whole conversion.
    switch (value.kind()) {
        case JSONValue::Kind::null: out = nullptr; return true;
        case JSONValue::Kind::boolean: out = *value.ifBool(); return true;
        case JSONValue::Kind::integer: out = *value.ifInt(); return true;
        case JSONValue::Kind::floating: {
            const double d = *value.ifDouble();
            if (!std::isfinite(d)) return false;
            out = d;
            return true;
        }
        case JSONValue::Kind::string: out = *value.ifString(); return true;
        case JSONValue::Kind::array: {
            out = nlohmann::json::array();
            for (const auto& element : *value.ifArray()) {
                nlohmann::json converted;
                if (!toLibrary(element, converted)) return false;
                out.push_back(std::move(converted));
            }
            return true;
        }
        case JSONValue::Kind::object: {
            out = nlohmann::json::object();
            for (const auto& [key, member] : *value.ifObject()) {
                nlohmann::json converted;
                if (!toLibrary(member, converted)) return false;
                out[key] = std::move(converted);
            }
            return true;
        }
    }
    return false;
}

std::string dump(const JSONValue& value, int indent) {
    nlohmann::json tree;
    // A tree that cannot be converted is written as null rather than as partial JSON.
    if (!toLibrary(value, tree)) return "null";
    try {
        // Texts that are not valid UTF-8 (only possible for values built in code) are
        // written with replacement characters instead of failing the whole answer.
        return tree.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (...) {
        return "null";
    }
}

}  // namespace

const JSONValue* JSONValue::operator[](std::string_view key) const {
    const Object* object = ifObject();
    // Non-objects answer nullptr just like a missing key, so callers need only one null test for
    // both cases.
    if (object == nullptr) return nullptr;
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &it->second;
}

std::optional<std::string> JSONValue::stringValue() const {
    if (const auto* s = ifString()) return *s;
    return std::nullopt;
}

std::optional<std::int64_t> JSONValue::intValue() const {
    if (const auto* i = ifInt()) return *i;
    // A double counts only when exactInt64 accepts it. For example, 3.0 gives 3, while 3.5 gives
    // nothing.
    if (const auto* d = ifDouble()) return exactInt64(*d);
    return std::nullopt;
}

std::optional<bool> JSONValue::boolValue() const {
    if (const auto* b = ifBool()) return *b;
    return std::nullopt;
}

std::optional<JSONValue> JSONValue::decode(std::string_view bytes) {
    // A NUL byte is never part of JSON text (inside strings it must be escaped), but the
    // lexer takes it for the end of input and would accept "{...}\0anything" as "{...}".
    if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
    TreeBuilder builder;
    try {
        // sax_parse runs in the library's strict mode, so text after the value fails. Library
        // exceptions are caught, so bad input is reported as nullopt, never thrown.
        if (!nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &builder)) return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    return builder.result();
}

// An indent of -1 asks the library for the compact one-line form, and prettyString's 2 indents by
// two spaces.
std::string JSONValue::encodedLine() const { return dump(*this, -1); }

std::string JSONValue::prettyString() const { return dump(*this, 2); }

std::ostream& operator<<(std::ostream& os, const JSONValue& value) { return os << value.encodedLine(); }

}  // namespace mosaro
