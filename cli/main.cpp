// velmora-cli: the command-line companion of the window.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "decode_command.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli COMMAND [OPTIONS]\n"
    "commands:\n"
    "  decode   replay captured traffic (a traffic log or hex bytes) and print the values\n"
    "run 'velmora-cli decode --help' for its options\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string command = argv[1];
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    if (command == "decode") {
        if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
            std::fputs(velmora::kDecodeUsage, stdout);
            return 0;
        }
        return velmora::RunDecodeCommand(arguments, stdout, stderr);
    }
    std::fprintf(stderr, "velmora-cli: unknown command '%s'\n%s", command.c_str(), kUsage);
    return 2;
}
