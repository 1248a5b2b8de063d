/*
 * Reads a value in whichever form the caller asks for by switching on the stored type and
 * converting only that type's member.
 */
#include "stage/base/Value.h"

#include <cstdio>
#include <cstdlib>

namespace stage {

const Value Value::Null;

std::string Value::asString() const {
    switch (type_) {
        case Type::STRING: return str_;
        case Type::INTEGER: return std::to_string(int_);
        case Type::FLOAT: {
            char buf[64];
            // %g keeps six significant digits: 2.0 prints as 2, and 1234567.0 as 1.23457e+06.
            std::snprintf(buf, sizeof buf, "%g", float_);
            return buf;
        }
        case Type::BOOLEAN: return bool_ ? "true" : "false";
        case Type::NONE: break;
    }
    return {};
}

int Value::asInt() const {
    switch (type_) {
        case Type::STRING: return std::atoi(str_.c_str());
        case Type::INTEGER: return int_;
        // Drops the fraction towards zero, so -2.7 gives -2.
        case Type::FLOAT: return static_cast<int>(float_);
        case Type::BOOLEAN: return bool_ ? 1 : 0;
        case Type::NONE: break;
    }
    return 0;
}

double Value::asDouble() const {
    switch (type_) {
        case Type::STRING: return std::atof(str_.c_str());
        case Type::INTEGER: return int_;
        case Type::FLOAT: return float_;
        case Type::BOOLEAN: return bool_ ? 1.0 : 0.0;
        case Type::NONE: break;
    }
    return 0.0;
}

bool Value::asBool() const {
    switch (type_) {
        // The match is exact: "0.0", "FALSE" and a single space all count as true, unlike the
        // number 0.0 below.
        case Type::STRING: return !str_.empty() && str_ != "0" && str_ != "false";
        case Type::INTEGER: return int_ != 0;
        case Type::FLOAT: return float_ != 0.0;
        case Type::BOOLEAN: return bool_;
        case Type::NONE: break;
    }
    return false;
}

}  // namespace stage
