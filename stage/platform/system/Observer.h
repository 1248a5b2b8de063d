#pragma once
// Every call into the platform services (sound, music, open-URL, HTTP, host bridge) is reported
// here as well, so that a host can record what the app asked of the platform (the headless runner
// writes these reports to its event log). Main thread only.
#include <functional>
#include <string>

#include "stage/base/Value.h"

namespace stage {

class ServiceObserver {
public:
    // event: "sound", "music", "url", "http", "http_done", "bridge"; fields in a fixed order.
    using Handler = std::function<void(const std::string& event, const ValueFields& fields)>;
    static void set(Handler handler);  // an empty handler detaches
    static void report(const std::string& event, const ValueFields& fields);
};

}  // namespace stage
