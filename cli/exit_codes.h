#pragma once

namespace velmora {

// The exit codes of velmora-cli, documented in the README.
enum ExitCode : int {
    kExitDone = 0,
    kExitBadArguments = 2,
    kExitNoAnswer = 3,
    kExitPortFailed = 4,
    kExitWriteFailed = 5,
    // record --mqtt: the broker refused the client or could not be used at start.
    kExitBrokerFailed = 6,
};

}  // namespace velmora
