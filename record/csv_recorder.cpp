/*
 * Gathers rows in memory under mutex_ and lets a writer thread move them to disk, so that callers
 * do not wait for file access. RunWriter switches the two buffers and passes the full one to
 * WriteWithBacklog, which puts it behind rows that failed earlier and calls WriteText. WriteText
 * cuts the text into whole-line pieces and begins, continues or leaves files as sizes and errors
 * demand. The writer works on its own FileTarget copy; Publish brings it back to the shared state
 * unless the path generation has changed. Callbacks are copied under the lock and called after it
 * is released.
 */
#include "csv_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

#include "chunk_writer.h"
#include "record_file_path.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// How many names a recording tries for one file: "<name>.csv", "<name>_2.csv", ...
constexpr int kMaxNumberedNames = 999;

// The length of the longest run of whole lines at the front of `text` within `limit`
// bytes; the first line alone when it is longer than `softLimit` but within `limit`.
std::size_t WholeLinesWithin(std::string_view text, std::uintmax_t softLimit,
                             std::uintmax_t limit) {
    // For "ab\ncd\n" and a limit of 10, a softLimit of 4 gives 3, the first line. A softLimit of 2
    // holds no line feed, yet the 3-byte first line still fits the limit and is returned. With a
    // limit of 2 the result is 0.
    const std::uintmax_t within = std::min(softLimit, limit);
    if (text.size() <= within) {
        return text.size();
    }
    // At 0 the subtraction would wrap round and the search would cover the whole text.
    const std::size_t cut = within == 0 ? std::string_view::npos : text.rfind('\n', within - 1);
    if (cut != std::string_view::npos) {
        return cut + 1;
    }
    const std::size_t firstEnd = text.find('\n');
    const std::size_t first = firstEnd == std::string_view::npos ? text.size() : firstEnd + 1;
    return first <= limit ? first : 0;
}

}  // namespace

CsvRecorder::CsvRecorder(CsvRecorderOptions options) : options_(std::move(options)) {}

CsvRecorder::~CsvRecorder() {
    // Destroying a std::thread that is still joinable would end the program.
    Finish();
}

void CsvRecorder::SetPathChangedCallback(PathChanged callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    pathChanged_ = std::move(callback);
}

void CsvRecorder::SetFailureCallback(FailureReport callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    failureReport_ = std::move(callback);
}

void CsvRecorder::SetRowsLostCallback(RowsLost callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    rowsLost_ = std::move(callback);
}

void CsvRecorder::SetSizeLimitCallback(SizeLimitReport callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    sizeLimit_ = std::move(callback);
}

void CsvRecorder::Start(const std::string& filePath, bool unitIsG) {
    // Never two writers on the same buffers: the old one writes out its rows and ends first.
    Finish();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        recordFilePath_ = filePath;
        ++pathGeneration_;
        fileBegun_ = false;
        fileHasRows_ = false;
        unitIsG_ = unitIsG;
        // The header line comes with the file, which the writer begins at once.
        rowBufferA_.clear();
        rowBufferB_.clear();
        unitIsGA_ = unitIsG;
        unitIsGB_ = unitIsG;
        failureReported_ = false;
        sizeLimitReported_ = false;
        activeRowBuffer_ = 1;
    }
    try {
        // Buffer 1 is already active, so rows that arrive before the thread runs are kept, and the
        // writer does not take itself for stopped.
        recordWriter_ = std::thread(&CsvRecorder::RunWriter, this, 1, unitIsG);
    } catch (const std::system_error& error) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Without a writer nothing would empty the buffers, so gathering ends. The report
            // follows outside this block because ReportOnce takes the same lock.
            activeRowBuffer_ = 0;
        }
        ReportOnce({filePath, std::string("cannot start the writer: ") + error.what()});
    }
}

void CsvRecorder::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Zero both shuts out new rows and tells the writer to end. It is set under the lock so
        // that the writer cannot miss it between its test and its wait.
        activeRowBuffer_ = 0;
    }
    wake_.notify_all();
}

void CsvRecorder::Finish() {
    Stop();
    // False before the first Start and after an earlier join, so Finish may be called repeatedly.
    if (recordWriter_.joinable()) {
        recordWriter_.join();
    }
}

void CsvRecorder::AppendRecordRow(const ValueTexts& texts) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (activeRowBuffer_ != 0) {
        // The clock is read under the lock, which keeps stamps in the order of the calls and
        // guards the cache in stamp_. A clock supplied in the options must therefore not call back
        // into the recorder's locking methods.
        AppendCsvRow(RowBuffer(activeRowBuffer_), texts, rateText_, stamp_, Now());
    }
}

void CsvRecorder::AppendUnitHeader(bool unitIsG) {
    std::lock_guard<std::mutex> lock(mutex_);
    unitIsG_ = unitIsG;
    if (activeRowBuffer_ != 0) {
        AppendWithCrLf(RowBuffer(activeRowBuffer_), unitIsG ? kHeaderG : kHeaderMs2);
    }
}

void CsvRecorder::SetOutputRateText(std::string_view rateText) {
    std::lock_guard<std::mutex> lock(mutex_);
    rateText_.assign(rateText);
}

void CsvRecorder::SetFilePath(const std::string& filePath) {
    std::lock_guard<std::mutex> lock(mutex_);
    recordFilePath_ = filePath;
    // Makes Publish refuse a target the writer took before this call. A piece being written still
    // ends in the old file; the text after it goes to the new one.
    ++pathGeneration_;
    fileBegun_ = false;
    fileHasRows_ = false;
    // A newly chosen place deserves its own report if it cannot be written either.
    failureReported_ = false;
}

std::string CsvRecorder::FilePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recordFilePath_;
}

bool CsvRecorder::Recording() const {
    return ActiveRowBuffer() != 0;
}

int CsvRecorder::ActiveRowBuffer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return activeRowBuffer_;
}

std::chrono::system_clock::time_point CsvRecorder::Now() const {
    return options_.clock ? options_.clock() : std::chrono::system_clock::now();
}

// With the default options a round takes about 4.2 s (3000 ms and 1200 ms) plus the writing.
// `current` is the buffer that gathers rows while the writer sleeps, and it must start as the one
// Start made active.
void CsvRecorder::RunWriter(int current, bool unitIsG) {
    std::string chunk;
    RowBacklog backlog(options_.backlogLimit);
    std::uint64_t rowsDropped = 0;
    // The file is begun at once, with its header line, so its real name is known from the
    // start (another recording may have taken the one chosen).
    WriteWithBacklog(chunk, unitIsG, backlog, rowsDropped);
    std::unique_lock<std::mutex> lock(mutex_);
    const auto stopped = [this] { return activeRowBuffer_ == 0; };
    for (;;) {
        if (wake_.wait_for(lock, options_.sleepPeriod, stopped)) {
            break;
        }
        // A backlog is retried even when no new rows came, for instance once a full disk has room
        // again.
        if (RowBuffer(current).empty() && backlog.Empty()) {
            continue;
        }
        // Turns 1 into 2 and 2 into 1.
        const int next = 3 - current;
        activeRowBuffer_ = next;
        // Records the unit in force at the switch, since a file that begins with these rows needs
        // the matching header. Headers added later stand in the text itself.
        RowBufferUnit(next) = unitIsG_;
        // Stop cuts the wait short; the chunk is written either way.
        wake_.wait_for(lock, options_.switchWait, stopped);
        // The swap moves no rows, so the lock is held briefly, and it leaves the buffer empty for
        // its next turn.
        chunk.swap(RowBuffer(current));
        const bool chunkUnitIsG = RowBufferUnit(current);
        current = next;
        // Writing must happen unlocked: it would hold up the row callers, and WriteText takes
        // mutex_ itself.
        lock.unlock();
        WriteWithBacklog(chunk, chunkUnitIsG, backlog, rowsDropped);
        chunk.clear();
        lock.lock();
    }
    // Stopped: what both buffers hold goes out, the older rows first.
    const int older = 3 - current;
    const bool chunkUnitIsG =
        RowBuffer(older).empty() ? RowBufferUnit(current) : RowBufferUnit(older);
    chunk.swap(RowBuffer(older));
    chunk += RowBuffer(current);
    RowBuffer(current).clear();
    lock.unlock();
    if (!chunk.empty() || !backlog.Empty()) {
        WriteWithBacklog(chunk, chunkUnitIsG, backlog, rowsDropped);
    }
    // The recording is over: what could still not be written is lost.
    rowsDropped += backlog.Discard();
    rowsHeld_ = 0;
    if (rowsDropped > 0) {
        ReportRowsLost(rowsDropped);
    }
}

void CsvRecorder::WriteWithBacklog(const std::string& chunk, bool chunkUnitIsG, RowBacklog& backlog,
                                   std::uint64_t& rowsDropped) {
    // With nothing held back, the chunk is written without a copy. If 600 of 1000 bytes go in, the
    // other 400 enter the backlog with the unit WriteText left in unitIsG.
    if (backlog.Empty()) {
        bool unitIsG = chunkUnitIsG;
        const std::size_t written = WriteText(chunk, unitIsG);
        if (written < chunk.size()) {
            backlog.Append(chunk.substr(written), unitIsG);
        }
    } else {
        // Appended before writing, so older rows reach the file first.
        backlog.Append(chunk, chunkUnitIsG);
        bool unitIsG = backlog.UnitIsG();
        const std::size_t written = WriteText(backlog.Text(), unitIsG);
        backlog.Written(written, unitIsG);
        // The rows after the gap are in the file: the gap is final.
        if (written > 0 && rowsDropped > 0) {
            ReportRowsLost(rowsDropped);
            rowsDropped = 0;
        }
    }
    if (!backlog.Empty()) {
        rowsDropped += backlog.Trim();
    }
    rowsHeld_ = backlog.Empty() ? 0 : CountRows(backlog.Text(), 0, backlog.Text().size());
}

// Each turn settles the target first and then writes at most one piece. `pos` moves on only after
// a successful write, so the returned count is exact even when a later piece fails, and unitIsG
// stays the unit at `pos`.
std::size_t CsvRecorder::WriteText(std::string_view text, bool& unitIsG) {
    FileTarget target = CurrentTarget();
    bool movedOn = false;  // a begun file that failed was left for a new one
    std::size_t pos = 0;
    for (;;) {
        if (target.path.empty()) {
            ReportOnce({target.path, "no recording file was chosen"});
            return pos;
        }
        // An unbegun file goes on even with empty text; that is how RunWriter creates the first
        // file with nothing but its header.
        if (target.begun && pos == text.size()) {
            return pos;
        }
        std::uintmax_t size = 0;
        if (target.begun) {
            std::error_code ec;
            size = fs::file_size(target.path, ec);
            size = ec ? 0 : size;  // the append will say what is wrong
            // By default a file of 41943040 bytes still takes a piece of up to 1048576, so it can
            // reach 42991616 before the next turn rotates it. One without rows is not rotated.
            if (target.hasRows && size > options_.rotateAbove) {
                target = FollowUp(target);
                size = 0;
            }
        }
        const std::string_view rest = text.substr(pos);
        // Text that already opens with a header line must not get a second one.
        const std::string prefix =
            !target.begun && !StartsWithHeaderLine(rest) ? HeaderLine(unitIsG) : std::string();
        // A file size limit (ulimit -f) leaves this much room in the file.
        const std::uintmax_t limit = FileSizeLimit();
        const std::uintmax_t used = size + prefix.size();
        // Guards the unsigned subtraction: a limit of 1000 with 940 used leaves 60, and a file
        // already past the limit leaves 0.
        const std::uintmax_t room = limit > used ? limit - used : 0;
        const std::size_t length = WholeLinesWithin(rest, options_.pieceLimit, room);
        if (length == 0 && !rest.empty()) {
            // A new file offers more room because the rows are gone from it. If a file without
            // rows has no room either, another would not help, and the loop would go on for ever.
            if (target.begun && target.hasRows) {
                ReportSizeLimit(target.path, limit);
                target = FollowUp(target);
                continue;
            }
            ReportOnce(
                {target.path, "cannot write the file: " + std::generic_category().message(EFBIG) +
                                  " (not one row fits below the file size limit of " +
                                  std::to_string(limit) + " bytes)"});
            return pos;
        }
        const std::string_view piece = rest.substr(0, length);
        const ChunkOutcome outcome =
            target.begun ? AppendChunkToFile(target.path, {}, piece, ChunkFile::AppendExisting)
                         : BeginFile(target, prefix, piece);
        if (outcome.ok()) {
            target.begun = true;
            target.hasRows = target.hasRows || !piece.empty();
            unitIsG = UnitAfter(piece, unitIsG);
            pos += length;
            // The piece just written counts as done either way; the rest follows in the newly
            // chosen file, which gets its own header.
            if (!Publish(target)) {
                target = CurrentTarget();  // Browse chose another file meanwhile
            }
            continue;
        }
        // The file begun cannot be opened any more (removed, replaced by a folder) or
        // cannot grow: the rows go on in a new file.
        if (target.begun && !movedOn &&
            (outcome.failedAt == ChunkStep::Open || outcome.error == EFBIG)) {
            movedOn = true;
            if (outcome.error == EFBIG) {
                ReportSizeLimit(target.path, limit);
            }
            target = FollowUp(target);
            continue;
        }
        ReportOnce(outcome.failure);
        return pos;
    }
}

ChunkOutcome CsvRecorder::BeginFile(FileTarget& target, std::string_view prefix,
                                    std::string_view piece) {
    const ChunkOutcome folder = EnsureFolderOf(target.path);
    if (!folder.ok()) {
        return folder;
    }
    // If the chosen name and its _2 are taken, _3 is tried. The exclusive create is itself the
    // test, so two recordings cannot both get a name. Errors other than EEXIST end the search, and
    // target.path changes only on success.
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const std::string path = NumberedRecordFilePath(target.path, n);
        const ChunkOutcome outcome = AppendChunkToFile(path, prefix, piece, ChunkFile::CreateNew);
        if (outcome.error != EEXIST) {
            if (outcome.ok()) {
                target.path = path;
            }
            return outcome;
        }
    }
    return {ChunkStep::Open,
            {target.path, "cannot open the file: every name up to _" +
                              std::to_string(kMaxNumberedNames) + " is taken"},
            EEXIST};
}

CsvRecorder::FileTarget CsvRecorder::FollowUp(const FileTarget& full) const {
    FileTarget next;
    next.path = FollowUpRecordFilePath(full.path, std::chrono::system_clock::to_time_t(Now()));
    // Same generation, so Publish accepts the new file as a continuation of the same choice; begun
    // and hasRows start out false.
    next.generation = full.generation;
    return next;
}

CsvRecorder::FileTarget CsvRecorder::CurrentTarget() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read under one lock, so path, generation and flags belong together.
    return {recordFilePath_, pathGeneration_, fileBegun_, fileHasRows_};
}

bool CsvRecorder::Publish(const FileTarget& target) {
    PathChanged callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // If the writer took generation 4 and SetFilePath has made it 5, the new choice is left
        // untouched.
        if (pathGeneration_ != target.generation) {
            return false;
        }
        if (recordFilePath_ != target.path) {
            recordFilePath_ = target.path;
            callback = pathChanged_;
        }
        fileBegun_ = target.begun;
        fileHasRows_ = target.hasRows;
    }
    if (callback) {
        callback(target.path);
    }
    return true;
}

void CsvRecorder::ReportOnce(const RecordFailure& failure) {
    FailureReport callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failureReported_) {
            return;
        }
        // Set even without a callback; Start and SetFilePath clear it.
        failureReported_ = true;
        callback = failureReport_;
    }
    if (callback) {
        callback(failure);
    }
}

void CsvRecorder::ReportSizeLimit(const std::string& path, std::uintmax_t limit) {
    SizeLimitReport callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (sizeLimitReported_) {
            return;
        }
        // Cleared by Start alone, so choosing another file does not bring a second report.
        sizeLimitReported_ = true;
        callback = sizeLimit_;
    }
    if (callback) {
        callback(path, limit);
    }
}

void CsvRecorder::ReportRowsLost(std::uint64_t rows) {
    RowsLost callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        callback = rowsLost_;
    }
    if (callback) {
        // FilePath locks mutex_, so this must stay outside the block above.
        callback(FilePath(), rows);
    }
}

}  // namespace velmora
