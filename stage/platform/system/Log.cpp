/*
 * Formats printf-style arguments and writes them out as one debug entry.
 */
#include "stage/platform/system/Log.h"

#include <cstdarg>
#include <cstdio>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace stage {

void logDebug(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
#if defined(__ANDROID__)
    __android_log_vprint(ANDROID_LOG_DEBUG, tag, format, args);
#else
    char line[1024];
    // Text beyond 1023 characters is cut off; the last byte holds the terminator.
    std::vsnprintf(line, sizeof line, format, args);
    std::fprintf(stderr, "D/%s: %s\n", tag, line);
#endif
    va_end(args);
}

}  // namespace stage
