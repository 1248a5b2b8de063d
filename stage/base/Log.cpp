/*
 * Turns a printf-style call into one line and hands it to the current sink, or to the platform's
 * log when there is none. The level functions go through emit, which formats and cuts the text
 * before it picks the receiver. The sink sits in a slot shared by all threads under one mutex,
 * while a per-thread flag marks a thread that is inside a sink call. Lines given straight to
 * logToDefault skip the formatting, the cut and the sink.
 */
#include "stage/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

#include "stage/base/Utf8.h"

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace stage {

namespace {

// Made once and never destroyed: a line may be logged while statics are destroyed at exit.
std::mutex& sinkMutex() {
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}
std::shared_ptr<const LogSink>& sinkSlot() {
    static auto* const slot = new std::shared_ptr<const LogSink>;
    return *slot;
}

thread_local bool t_inSink = false;

const char* tagOrDash(const char* tag) { return tag && *tag ? tag : "-"; }

std::string cutToFit(std::string text) {
    if (text.size() <= kLogLineMax) return text;
    const std::string mark = kLogCutMark + std::to_string(text.size()) + " bytes]";
    // The mark counts towards the limit: for a text of 5000 bytes it takes 31, which leaves at
    // most 3969 for the text itself.
    const size_t keep = utf8CutLength(text, kLogLineMax - mark.size());
    text.resize(keep);
    return text + mark;
}

std::string format(const char* format, va_list args) {
    if (!format) return {};
    char small[512];
    va_list copy;
    va_copy(copy, args);
    // The first pass uses up the copy, so args is still unread if a second pass is needed.
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string("(a line that could not be formatted: ") + format + ")";
    std::string text;
    if (size_t(n) < sizeof small) {
        text.assign(small, size_t(n));
    } else {
        // One byte more than the text, for the terminator vsnprintf writes: 511 characters still
        // fit the small buffer, 512 come here.
        text.resize(size_t(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(size_t(n));
    }
    return cutToFit(std::move(text));
}

void emit(LogLevel level, const char* tag, const char* fmt, va_list args) {
    const std::string text = format(fmt, args);
    tag = tagOrDash(tag);
    std::shared_ptr<const LogSink> sink;
    // A line logged by the sink itself finds the flag set and takes the default backend, which
    // keeps the sink from calling itself without end.
    if (!t_inSink) {
        std::lock_guard<std::mutex> lock(sinkMutex());
        // The copy keeps the sink alive after the lock is gone. The call runs unlocked, so a sink
        // may log or replace itself without deadlock.
        sink = sinkSlot();
    }
    if (!sink) {
        logToDefault(level, tag, text);
        return;
    }
    struct InSink {
        InSink() { t_inSink = true; }
        ~InSink() { t_inSink = false; }
    } inSink;
    (*sink)(level, tag, text);
}

}  // namespace

char logLevelLetter(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return 'D';
        case LogLevel::Info: return 'I';
        case LogLevel::Warning: return 'W';
        case LogLevel::Error: return 'E';
    }
    return '?';
}

LogSink setLogSink(LogSink sink) {
    // An empty function becomes a null pointer, which emit reads as no sink.
    std::shared_ptr<const LogSink> made = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sinkSlot().swap(made);
    }
    // The previous sink's slot is released here, or by the last line still being given to it.
    return made ? *made : LogSink{};
}

void logToDefault(LogLevel level, const char* tag, const std::string& text) {
    tag = tagOrDash(tag);
#if defined(__ANDROID__)
    int priority = ANDROID_LOG_DEBUG;
    switch (level) {
        case LogLevel::Debug: priority = ANDROID_LOG_DEBUG; break;
        case LogLevel::Info: priority = ANDROID_LOG_INFO; break;
        case LogLevel::Warning: priority = ANDROID_LOG_WARN; break;
        case LogLevel::Error: priority = ANDROID_LOG_ERROR; break;
    }
    __android_log_write(priority, tag, text.c_str());
#else
    // One write a line, so that lines of two threads do not mix.
    std::string line;
    line.reserve(text.size() + 16);
    line += logLevelLetter(level);
    line += '/';
    line += tag;
    line += ": ";
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
#endif
}

// A macro, because va_start must run in the variadic function itself; it expects parameters named
// tag and format.
#define STAGE_LOG_AT(level)         \
    va_list args;                   \
    va_start(args, format);         \
    emit(level, tag, format, args); \
    va_end(args)

void logDebug(const char* tag, const char* format, ...) { STAGE_LOG_AT(LogLevel::Debug); }
void logInfo(const char* tag, const char* format, ...) { STAGE_LOG_AT(LogLevel::Info); }
void logWarning(const char* tag, const char* format, ...) { STAGE_LOG_AT(LogLevel::Warning); }
void logError(const char* tag, const char* format, ...) { STAGE_LOG_AT(LogLevel::Error); }

#undef STAGE_LOG_AT

}  // namespace stage
