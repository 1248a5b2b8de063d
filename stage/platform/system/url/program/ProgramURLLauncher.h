#pragma once
// The system's opener: starts a program (a name looked up on PATH, or a path) with the address as
// its one argument, through fork and exec, detached (see launchProgram in OpenURL.h).
#include <string>
#include <utility>

#include "stage/platform/system/url/URLLauncher.h"

namespace stage {

class ProgramURLLauncher : public URLLauncher {
public:
    explicit ProgramURLLauncher(std::string program) : program_(std::move(program)) {}
    bool launch(const std::string& address) override;

private:
    std::string program_;
};

}  // namespace stage
