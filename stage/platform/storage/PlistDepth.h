#pragma once
// How deep a property list nests, found without recursion and before the file is parsed: the
// property-list library parses and frees a document recursively, a few stack frames a level, so
// a file nesting a few hundred thousand levels (a few hundred kilobytes of "<array>") overflows
// the stack of whatever thread reads it. Reads the XML form and the binary form ("bplist00").
#include <cstddef>
#include <vector>

namespace stage {

// True when no container of the document lies more than `limit` levels deep (the root being
// level 1), and, for the binary form, when its objects can be followed (no reference out of the
// file, no container that holds itself). Text that is neither form is left to the parser.
bool plistNestsWithin(const std::vector<unsigned char>& file, size_t limit);

}  // namespace stage
