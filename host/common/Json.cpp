/*
 * Builds JSON text by appending to one string. Values, keys and opening brackets first go through
 * separate, which uses the stack of open containers and the after-key flag to decide whether a
 * comma is due. The caller keeps the structure right by pairing each begin with its end and
 * writing a key before each member of an object; the writer does not check this.
 */
#include "host/common/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "stage/base/Utf8.h"

namespace host {

// A value right after its key needs no comma, so the flag is used up and nothing is written.
// Otherwise the innermost container decides: in [1, 2] the first value finds false and sets it to
// true, and the second finds true and writes ", ". At the top level the stack is empty and nothing
// happens.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasMember_.empty()) {
        if (hasMember_.back()) out_ += ", ";
        hasMember_.back() = true;
    }
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    out_ += '{';
    // Pushed after separate, so that the comma is decided by the outer container and the new one
    // starts without members.
    hasMember_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    // The parent needs no change here, as it counted this object as a member when it was opened.
    if (!hasMember_.empty()) hasMember_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ += '[';
    hasMember_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    if (!hasMember_.empty()) hasMember_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(const std::string& k) {
    separate();
    out_ += quote(k);
    out_ += ": ";
    // The key has already written the comma for this member, so the value that follows must not
    // write another.
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(const std::string& s) {
    separate();
    out_ += quote(s);
    return *this;
}

JsonWriter& JsonWriter::value(double d) {
    separate();
    out_ += number(d);
    return *this;
}

JsonWriter& JsonWriter::value(float f) {
    separate();
    out_ += number(f);
    return *this;
}

JsonWriter& JsonWriter::value(int i) {
    separate();
    out_ += std::to_string(i);
    return *this;
}

JsonWriter& JsonWriter::value(bool b) {
    separate();
    out_ += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}

// Each overload called here runs separate itself, so calling it here as well would put a comma
// between a key and its value.
JsonWriter& JsonWriter::value(const stage::Value& v) {
    switch (v.getType()) {
        case stage::Value::Type::INTEGER: return value(v.asInt());
        case stage::Value::Type::FLOAT: return value(v.asDouble());
        case stage::Value::Type::BOOLEAN: return value(v.asBool());
        case stage::Value::Type::STRING: return value(v.asString());
        case stage::Value::Type::NONE: break;
    }
    return null();
}

std::string JsonWriter::quote(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // Well-formed UTF-8 passes through; every byte that is not part of it becomes U+FFFD,
            // so the output is always valid UTF-8 whatever a label or a stored value holds.
            size_t len = stage::utf8SequenceLength(s, i);
            if (len == 0) {
                out += "\ufffd";
            } else {
                out.append(s, i, len);
                // The loop's own ++i steps over the last byte of the sequence.
                i += len - 1;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

namespace {

// A template so that a float is formatted as a float: 0.1f gives 0.1, where widening it to double
// first would give 0.10000000149011612.
template <typename T>
std::string shortest(T v) {
    // JSON has no NaN or infinity.
    if (!std::isfinite(v)) return "null";
    if (v == 0) return "0";  // also folds -0
    char buf[64];
    // to_chars writes no terminating zero, so the end pointer marks the length. The shortest form
    // of a double is far below 64 characters.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

}  // namespace

std::string JsonWriter::number(double d) { return shortest(d); }
std::string JsonWriter::number(float f) { return shortest(f); }

}  // namespace host
