// velmora-cli: the command-line companion of the window.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analyze_command.h"
#include "decode_command.h"
#include "exit_codes.h"
#include "record/chunk_writer.h"
#include "velmora_version.h"

#ifdef VELMORA_CLI_WITH_DEVICE
#include <QCoreApplication>

#include "read_command.h"
#include "record_command.h"
#include "scan_command.h"
#include "set_command.h"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: velmora-cli COMMAND [OPTION]...\n"
    "Find, read, record and configure a three-axis vibration sensor on a serial port\n"
    "without the window, and replay captured traffic.\n"
    "\n"
    "Commands:\n"
    "  scan     find sensors whose settings are not known\n"
    "  read     read one measurement\n"
    "  record   record measurements into CSV files, as the window does\n"
    "  set      change the sensor's baud rate, output rate, address or parity, or\n"
    "           save its settings\n"
    "  decode   replay captured traffic (a traffic log or hex bytes) and print the\n"
    "           values\n"
    "  analyze  statistics, spectral peaks and severity zones of a stretch of a\n"
    "           recording\n"
    "\n"
    "Run 'velmora-cli COMMAND --help' for the options of a command.\n"
    "\n"
    "Options:\n"
    "  -h, --help  show this help\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 done, 2 bad arguments, 3 no answer, 4 the port cannot be opened,\n"
    "5 a write failed.\n";

// One row of the dispatch table that main() searches by name. `run` gets the arguments after the
// command name, the output stream and the error stream, and its result becomes the exit status of
// the process.
struct Command {
    const char* name;
    // A function rather than a text, so that a command can put its help together when asked.
    std::string (*usage)();
    int (*run)(const std::vector<std::string>&, std::FILE*, std::FILE*);
    // True for commands that need a QCoreApplication while they run. It is looked at only in
    // builds with device support.
    bool needsEventLoop;
};

// Fits the constant text to the function type that the table expects.
std::string DecodeUsage() {
    return velmora::kDecodeUsage;
}

std::string AnalyzeUsage() {
    return velmora::kAnalyzeUsage;
}

// The commands that talk to a sensor exist only in builds with device support; elsewhere their
// names end in the unknown command message, though the general help still lists them.
const Command kCommands[] = {
    {"decode", DecodeUsage, velmora::RunDecodeCommand, false},
    {"analyze", AnalyzeUsage, velmora::RunAnalyzeCommand, false},
#ifdef VELMORA_CLI_WITH_DEVICE
    {"scan", velmora::ScanUsage, velmora::RunScanCommand, true},
    {"read", velmora::ReadUsage, velmora::RunReadCommand, true},
    {"record", velmora::RecordUsage, velmora::RunRecordCommand, true},
    {"set", velmora::SetUsage, velmora::RunSetCommand, true},
#endif
};

bool IsHelp(const std::string& argument) {
    return argument == "--help" || argument == "-h";
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file size limit a write fails (EFBIG) and is reported, instead of ending the
    // program in the middle of a row.
    velmora::IgnoreFileSizeSignal();
    // A missing command is an error, so the help goes to standard error; when asked for, it goes
    // to standard output with status 0.
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return velmora::kExitBadArguments;
    }
    if (IsHelp(argv[1])) {
        std::fputs(kUsage, stdout);
        return velmora::kExitDone;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::puts("velmora-cli " VELMORA_VERSION);
        return velmora::kExitDone;
    }
    const std::string name = argv[1];
    // argc is at least 2 here, so the range is valid; it is empty when only the command name was
    // given.
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    for (const Command& command : kCommands) {
        if (name != command.name) {
            continue;
        }
        // Help is looked for before the command parses anything, so it wins wherever it stands and
        // even if other arguments are wrong: "decode --bogus --help" prints the help and gives 0.
        for (const std::string& argument : arguments) {
            if (IsHelp(argument)) {
                std::fputs(command.usage().c_str(), stdout);
                return velmora::kExitDone;
            }
        }
#ifdef VELMORA_CLI_WITH_DEVICE
        if (command.needsEventLoop) {
            // Must exist before the command uses the event loop and live until it returns, so it
            // is a local of this block. Commands without that need run without creating it.
            QCoreApplication application(argc, argv);
            return command.run(arguments, stdout, stderr);
        }
#endif
        return command.run(arguments, stdout, stderr);
    }
    // Reached only when no row matched, since a match returns from inside the loop.
    std::fprintf(stderr, "velmora-cli: unknown command '%s'\n%s", name.c_str(), kUsage);
    return velmora::kExitBadArguments;
}
