#pragma once

#include <cstdio>
#include <string>

namespace testing_support {

/// Runs a shell command of the test's own making, collecting stdout and stderr; returns pclose's
/// status (0 when the command exited 0).
inline int RunCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    return pclose(pipe);
}

}  // namespace testing_support
