#pragma once
// A small streaming JSON writer for the host's outputs (event log, node tree, settings dump).
// Strings are written as UTF-8 with the characters JSON requires escaped (bytes that are not
// well-formed UTF-8 come out as U+FFFD, so the output is always valid JSON); numbers in their
// shortest form that reads back to the same value.
#include <string>
#include <vector>

#include "stage/base/Value.h"

namespace host {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The key of the next member of the current object.
    JsonWriter& key(const std::string& k);
    JsonWriter& value(const std::string& s);
    JsonWriter& value(const char* s) { return value(std::string(s ? s : "")); }
    JsonWriter& value(double d);
    JsonWriter& value(float f);
    JsonWriter& value(int i);
    JsonWriter& value(bool b);
    JsonWriter& null();
    // int as a number, float as a number, bool as true/false, string as a string, none as null.
    JsonWriter& value(const stage::Value& v);

    const std::string& str() const { return out_; }

    static std::string quote(const std::string& s);
    static std::string number(double d);
    static std::string number(float f);

private:
    void separate();
    std::string out_;
    // One entry per open container: whether it already has a member.
    std::vector<bool> hasMember_;
    bool afterKey_ = false;
};

}  // namespace host
