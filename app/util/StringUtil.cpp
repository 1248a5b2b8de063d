#include "app/util/StringUtil.h"

#include <locale>
#include <sstream>

int str2int(const std::string& text) {
    std::istringstream in(text);
    // The classic locale keeps the reading independent of whatever global locale the process
    // has set (no grouping characters are accepted).
    in.imbue(std::locale::classic());
    int value = 0;
    // On a failed read the stream stores 0, or the nearest limit when the number is out of range.
    in >> value;
    return value;
}

std::string int2str(const int& value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::string changeIntToString(int value) { return int2str(value); }
