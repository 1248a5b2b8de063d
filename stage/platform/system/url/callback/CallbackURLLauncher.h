#pragma once
// A launcher given as a function: a host that opens addresses its own way (or only reports them),
// or a test that records them.
#include <functional>
#include <utility>

#include "stage/platform/system/url/URLLauncher.h"

namespace stage {

class CallbackURLLauncher : public URLLauncher {
public:
    explicit CallbackURLLauncher(std::function<bool(const std::string&)> launch) : launch_(std::move(launch)) {}
    bool launch(const std::string& address) override { return launch_(address); }

private:
    std::function<bool(const std::string&)> launch_;
};

}  // namespace stage
