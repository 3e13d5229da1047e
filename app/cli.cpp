#include "app/cli.h"

#include "engine/log/log.h"

namespace app {

int RunCommandLine(int, char**) {
    engine::Log::Info("offroad");
    return 0;
}

}  // namespace app
