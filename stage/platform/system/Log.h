#pragma once
// Debug log. On Android it goes to the system log under the tag; elsewhere one line on stderr.
namespace stage {

void logDebug(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace stage
