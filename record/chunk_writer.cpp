#include "chunk_writer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int error) {
    return error == 0 ? std::string("the system gave no reason")
                      : std::generic_category().message(error);
}

ChunkOutcome Failed(ChunkStep step, const std::string& path, const std::string& reason) {
    return {step, {path, reason}};
}

bool WriteAll(std::FILE* file, std::string_view text) {
    return text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// Takes back a chunk that did not go in whole.
void Undo(const std::string& path, bool existed, bool regular, std::uintmax_t sizeBefore,
          ChunkOutcome& outcome) {
    std::error_code ec;
    if (!existed) {
        fs::remove(path, ec);
    } else if (regular) {
        fs::resize_file(path, sizeBefore, ec);
    } else {
        return;  // a device or a pipe: nothing to cut back
    }
    if (ec) {
        outcome.failure.reason += " (the file could not be cut back: " + ec.message() + ")";
    }
}

}  // namespace

ChunkOutcome AppendChunkToFile(const std::string& path, std::string_view prefix,
                               std::string_view chunk) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A path whose state is unknown counts as existing, so it is never removed.
    const bool existed = status.type() != fs::file_type::not_found;
    bool regular = fs::is_regular_file(status);
    const std::uintmax_t sizeBefore = regular ? fs::file_size(path, ec) : 0;
    regular = regular && !ec;

    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        return Failed(ChunkStep::Open, path, "cannot open the file: " + ErrnoText(errno));
    }

    ChunkOutcome outcome;
    errno = 0;
    if (!WriteAll(file, prefix) || !WriteAll(file, chunk) || std::fflush(file) != 0) {
        outcome = Failed(ChunkStep::Write, path, "cannot write the file: " + ErrnoText(errno));
        std::fclose(file);
    } else if (errno = 0; std::fclose(file) != 0) {
        outcome = Failed(ChunkStep::Close, path, "cannot close the file: " + ErrnoText(errno));
    }
    if (!outcome.ok()) {
        Undo(path, existed, regular, sizeBefore, outcome);
    }
    return outcome;
}

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

ChunkOutcome EnsureFolderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec)) {
        return {};
    }
    fs::create_directories(folder, ec);
    if (ec) {
        return Failed(ChunkStep::Open, folder.string(),
                      "cannot create the folder: " + ec.message());
    }
    return {};
}

}  // namespace velmora
