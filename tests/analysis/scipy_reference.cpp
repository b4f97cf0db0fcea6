/*
 * Passes signals and requests to an external Python script and reads its results back, through
 * files in one temporary folder. AddSignal writes its sample file at once, but the request lines
 * gather in memory until Run writes them out and starts the script. Calls therefore go in order:
 * signals and requests, then Run, then Result with the ids that Request returned. The folder is
 * deleted with the object, so results have to be read before then.
 */
#include "scipy_reference.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace velmora::test {

ScipyReference::ScipyReference() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/velmora-scipy-XXXXXX";
    // mkdtemp fills in the XXXXXX inside the string itself, so pattern becomes the real path. On
    // failure folder_ stays empty, which Run reports and the destructor takes as nothing to
    // remove.
    if (mkdtemp(pattern.data()) != nullptr) {
        folder_ = pattern;
    }
}

ScipyReference::~ScipyReference() {
    if (!folder_.empty()) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

void ScipyReference::AddSignal(const std::string& name, const std::vector<double>& samples,
                               double rate) {
    std::ofstream out(folder_ + "/" + name + ".signal");
    char text[32];
    for (const double value : samples) {
        // 17 significant digits are enough to read back the same double. The longest text, such as
        // -1.7976931348623157e+308, takes 26 bytes with newline and terminator.
        std::snprintf(text, sizeof text, "%.17g\n", value);
        out << text;
    }
    std::snprintf(text, sizeof text, "%.17g", rate);
    requests_ += "signal " + name + " " + text + "\n";
}

std::string ScipyReference::Request(const std::string& kind, const std::string& arguments) {
    // The first request gets r0, and its result is then looked for in r0.ref.
    const std::string id = "r" + std::to_string(nextId_++);
    requests_ += kind + " " + id + " " + arguments + "\n";
    return id;
}

bool ScipyReference::Run() {
    if (folder_.empty()) {
        error_ = "no temporary folder for the reference check";
        return false;
    }
    const std::string python = VELMORA_SYSTEM_PYTHON;
    if (python.empty()) {
        error_ = "no /usr/bin/python3 for the reference check: run scripts/setup.sh";
        return false;
    }
    // The unnamed stream closes at the end of this statement, so the list is complete on disk
    // before the child starts.
    std::ofstream(folder_ + "/requests.txt") << requests_;
    const std::string script = VELMORA_SCIPY_REFERENCE_SCRIPT;
    const std::string messages = folder_ + "/messages.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, messages.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                               const_cast<char*>(folder_.c_str()), nullptr};
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, python.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, hence strerror(spawned).
    if (spawned != 0) {
        error_ = "cannot start " + python + ": " + std::strerror(spawned);
        return false;
    }
    int status = 0;
    waitpid(child, &status, 0);
    // An exit code exists only after a normal exit; a child killed by a signal counts as failed.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return true;
    }
    std::ifstream in(messages);
    error_ = python + " " + script + " failed: " +
             std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return false;
}

std::vector<std::vector<double>> ScipyReference::Result(const std::string& id) const {
    std::vector<std::vector<double>> lines;
    // A file that cannot be opened gives no rows, while a blank line gives an empty row.
    std::ifstream in(folder_ + "/" + id + ".ref");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream numbers(line);
        lines.emplace_back(std::istream_iterator<double>(numbers), std::istream_iterator<double>());
    }
    return lines;
}

}  // namespace velmora::test
