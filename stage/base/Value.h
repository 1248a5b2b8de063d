#pragma once
// A small variant used by the configuration dictionary (the text table) and the service observer.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace stage {

class Value {
public:
    enum class Type { NONE, INTEGER, FLOAT, BOOLEAN, STRING };
    static const Value Null;

    Value() = default;
    explicit Value(int v) : type_(Type::INTEGER), int_(v) {}
    explicit Value(double v) : type_(Type::FLOAT), float_(v) {}
    explicit Value(bool v) : type_(Type::BOOLEAN), bool_(v) {}
    explicit Value(const char* v) : type_(Type::STRING), str_(v ? v : "") {}
    explicit Value(std::string v) : type_(Type::STRING), str_(std::move(v)) {}

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }
    // Conversions: a string value asString() is itself; numbers and bools are printed;
    // null gives "". asInt()/asDouble() of a string parse its leading number (0 if none).
    std::string asString() const;
    int asInt() const;
    double asDouble() const;
    bool asBool() const;

private:
    Type type_ = Type::NONE;
    int int_ = 0;
    double float_ = 0.0;
    bool bool_ = false;
    std::string str_;
};

using ValueMap = std::map<std::string, Value>;
// Ordered list of named fields, e.g. for a reported event.
using ValueFields = std::vector<std::pair<std::string, Value>>;

}  // namespace stage
