#pragma once
// Form bodies (application/x-www-form-urlencoded) as a server reads them, for the tests that check
// what a request carried.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace testform {

// Decodes one percent-encoded form value ('+' is a space); false on a broken escape.
inline bool percentDecode(const std::string& in, std::string& out) {
    out.clear();
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%') {
            if (i + 2 >= in.size()) return false;
            const int hi = hex(in[i + 1]), lo = hex(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (in[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(in[i]);
        }
    }
    return true;
}

// The fields of a form body in their order: name and decoded value. A part without "=" or with
// a broken escape fails the test.
inline std::vector<std::pair<std::string, std::string>> fields(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string part = body.substr(start, end - start);
        const size_t eq = part.find('=');
        std::string value;
        if (eq == std::string::npos || !percentDecode(part.substr(eq + 1), value)) {
            ADD_FAILURE() << "not a form field: " << part;
            return out;
        }
        out.emplace_back(part.substr(0, eq), value);
        start = end + 1;
    }
    return out;
}

}  // namespace testform
