#pragma once
// The one log of the engine, the app and its hosts. Every line has a level and a tag naming the
// part that says it. By default a line goes to Android's system log on the phone, at the level's
// priority, and to stderr elsewhere as "L/tag: text" (L is D, I, W or E). A host may give a sink
// that receives every line instead. Any thread may log.
#include <cstddef>
#include <functional>
#include <string>

namespace stage {

enum class LogLevel { Debug, Info, Warning, Error };

// The level's letter in the lines on stderr.
char logLevelLetter(LogLevel level);

// The longest text of a line, in bytes (Android's log keeps a little more per line). A longer text
// is cut between two characters and ends with kLogCutMark and its whole length, so a cut line
// never passes for a whole one.
constexpr size_t kLogLineMax = 4000;
constexpr const char* kLogCutMark = " [cut; the line had ";

// Receives each line's level, tag and text (no line break at its end), possibly from several
// threads at once.
using LogSink = std::function<void(LogLevel level, const char* tag, const std::string& text)>;

// Every line from now on goes to `sink`; an empty sink gives the lines back to the default
// backend. A line that the sink itself logs, on the thread it was called on, goes to the default
// backend. A call into the previous sink already under way on another thread may end after this
// returns. Returns the sink it replaces (empty: the default backend), for whoever puts it back.
LogSink setLogSink(LogSink sink);

// Writes one line to the default backend, whatever sink is set (a sink that declines a line).
void logToDefault(LogLevel level, const char* tag, const std::string& text);

void logDebug(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logInfo(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logWarning(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logError(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace stage
