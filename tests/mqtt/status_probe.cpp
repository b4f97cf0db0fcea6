// A gateway that connects and then waits to be killed: the peer of the last-will test.
// Usage: mqtt_status_probe URL HOST-LEVEL
#include <unistd.h>

#include <cstdio>
#include <string>

#include "record/mqtt_publisher.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mqtt_status_probe URL HOST-LEVEL\n");
        return 2;
    }
    velmora::MqttOptions options;
    std::string error;
    if (!velmora::ParseMqttUrl(argv[1], options.endpoint, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    options.hostLevel = argv[2];
    options.clientId = std::string("probe-") + argv[2];
    velmora::MqttPublisher publisher(options);
    const velmora::MqttStartResult result = publisher.Start();
    std::printf("%s\n", result.Ok() ? "connected" : result.message.c_str());
    std::fflush(stdout);
    if (!result.Ok()) {
        return 6;
    }
    while (true) {
        pause();
    }
}
