#pragma once
// The event log: one JSON object a line, {"t": seconds, "event": name, fields...}, written as the
// events happen (each line is flushed, so a crashed run still leaves what it did).
#include <cstdio>
#include <functional>
#include <string>

#include "stage/base/Value.h"

namespace host {

class EventLog {
public:
    EventLog() = default;
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Opens (truncates) the file; false when it cannot be written.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    // Whether a line (or the close) could not be written since the last open: the log on disk
    // misses events.
    bool hasFailed() const { return failed_; }

    // Where the times come from (seconds since the start of the run).
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }

    // Writes one line; does nothing while closed.
    void write(const std::string& event, const stage::ValueFields& fields);
    // The line write() would produce at time t (without the newline).
    static std::string line(double t, const std::string& event, const stage::ValueFields& fields);

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::function<double()> clock_;
};

}  // namespace host
