#pragma once
// Conversions between integers and their decimal text, as the scenes and the database use them
// (list entry names, ids spliced into statements).
#include <string>

// Reads one integer from the start of the text: leading blanks are skipped, an optional sign and
// decimal digits are read, reading stops at the first other character ("12abc" gives 12). Text
// that does not start with a number (including an empty or all-blank text) gives 0; a value
// beyond the int range gives the nearest int limit.
int str2int(const std::string& text);

// Decimal text of the value: no leading zeros, a leading '-' when negative, no digit grouping.
std::string int2str(const int& value);

// The same text as int2str, taking the value by copy.
std::string changeIntToString(int value);
