/*
 * Turns reported events into JSON lines in a file and remembers a failed write or close until the
 * next open, so that a host can ask once, at the end of its run.
 */
#include "host/common/EventLog.h"

#include <cmath>

#include "host/common/Json.h"

namespace host {

EventLog::~EventLog() { close(); }

bool EventLog::open(const std::string& path) {
    close();
    // Cleared only after close(), whose failure would belong to the previous file.
    failed_ = false;
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void EventLog::close() {
    // fclose() can still report an error of its own, so the flag outlives the file.
    if (file_ && std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
}

std::string EventLog::line(double t, const std::string& event, const stage::ValueFields& fields) {
    // Times are sums of frame intervals; rounding to the microsecond gives 1.3 rather than
    // 1.2999999999999998.
    double rounded = std::round(t * 1e6) / 1e6;
    JsonWriter w;
    w.beginObject();
    w.key("t").value(rounded);
    w.key("event").value(event);
    for (const auto& [k, v] : fields) w.key(k).value(v);
    w.endObject();
    return w.str();
}

void EventLog::write(const std::string& event, const stage::ValueFields& fields) {
    if (!file_) return;
    std::string text = line(clock_ ? clock_() : 0.0, event, fields);
    text += '\n';
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) failed_ = true;
}

}  // namespace host
