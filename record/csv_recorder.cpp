#include "csv_recorder.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "chunk_writer.h"
#include "record_file_path.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

bool MissingOrEmpty(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec || size == 0;
}

}  // namespace

CsvRecorder::CsvRecorder(CsvRecorderOptions options) : options_(std::move(options)) {}

CsvRecorder::~CsvRecorder() {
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

void CsvRecorder::Start(const std::string& filePath, bool unitIsG) {
    // Never two writers on the same buffers: the old one writes out its rows and ends first.
    Finish();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        recordFilePath_ = filePath;
        unitIsG_ = unitIsG;
        rowBufferA_.clear();
        AppendWithCrLf(rowBufferA_, unitIsG ? kHeaderG : kHeaderMs2);
        rowBufferB_.clear();
        unitIsGA_ = unitIsG;
        unitIsGB_ = unitIsG;
        failureReported_ = false;
        activeRowBuffer_ = 1;
    }
    try {
        recordWriter_ = std::thread(&CsvRecorder::RunWriter, this, 1);
    } catch (const std::system_error& error) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            activeRowBuffer_ = 0;
        }
        ReportOnce({filePath, std::string("cannot start the writer: ") + error.what()});
    }
}

void CsvRecorder::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        activeRowBuffer_ = 0;
    }
    wake_.notify_all();
}

void CsvRecorder::Finish() {
    Stop();
    if (recordWriter_.joinable()) {
        recordWriter_.join();
    }
}

void CsvRecorder::AppendRecordRow(const ValueTexts& texts) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (activeRowBuffer_ != 0) {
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

void CsvRecorder::RunWriter(int current) {
    std::string chunk;
    RowBacklog backlog(options_.backlogLimit);
    std::uint64_t rowsDropped = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    const auto stopped = [this] { return activeRowBuffer_ == 0; };
    for (;;) {
        if (wake_.wait_for(lock, options_.sleepPeriod, stopped)) {
            break;
        }
        if (RowBuffer(current).empty() && backlog.Empty()) {
            continue;
        }
        const int next = 3 - current;
        activeRowBuffer_ = next;
        RowBufferUnit(next) = unitIsG_;
        // Stop cuts the wait short; the chunk is written either way.
        wake_.wait_for(lock, options_.switchWait, stopped);
        chunk.swap(RowBuffer(current));
        const bool chunkUnitIsG = RowBufferUnit(current);
        current = next;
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
    if (rowsDropped > 0) {
        ReportRowsLost(rowsDropped);
    }
}

void CsvRecorder::WriteWithBacklog(const std::string& chunk, bool chunkUnitIsG, RowBacklog& backlog,
                                   std::uint64_t& rowsDropped) {
    if (backlog.Empty()) {
        if (WriteChunk(chunk, chunkUnitIsG)) {
            return;
        }
        backlog.Append(chunk, chunkUnitIsG);
    } else {
        backlog.Append(chunk, chunkUnitIsG);
        if (WriteChunk(backlog.Text(), backlog.UnitIsG())) {
            backlog.Written();
            // The rows after the gap are in the file: the gap is final.
            if (rowsDropped > 0) {
                ReportRowsLost(rowsDropped);
                rowsDropped = 0;
            }
            return;
        }
    }
    rowsDropped += backlog.Trim();
}

bool CsvRecorder::WriteChunk(const std::string& chunk, bool chunkUnitIsG) {
    std::string path = FilePath();
    if (path.empty()) {
        ReportOnce({path, "no recording file was chosen"});
        return false;
    }
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    bool newFile = false;
    if (!ec && size > options_.rotateAbove) {
        path = MoveToFollowUpFile(path);
        newFile = true;
    }
    const ChunkOutcome folder = EnsureFolderOf(path);
    if (!folder.ok()) {
        ReportOnce(folder.failure);
        return false;
    }
    ChunkOutcome outcome = WriteChunkTo(path, chunk, chunkUnitIsG, newFile);
    if (outcome.failedAt == ChunkStep::Open) {
        const ChunkOutcome retry =
            WriteChunkTo(MoveToFollowUpFile(path), chunk, chunkUnitIsG, true);
        if (retry.ok()) {
            return true;
        }
    }
    if (!outcome.ok()) {
        ReportOnce(outcome.failure);
        return false;
    }
    return true;
}

ChunkOutcome CsvRecorder::WriteChunkTo(const std::string& path, const std::string& chunk,
                                       bool chunkUnitIsG, bool newFile) {
    // Every file begins with a header line: one begun by Start already has it in its chunk;
    // one begun by rotation, a failed open or Browse gets it here.
    const bool needsHeader = (newFile || MissingOrEmpty(path)) && !StartsWithHeaderLine(chunk);
    return AppendChunkToFile(path, needsHeader ? HeaderLine(chunkUnitIsG) : std::string(), chunk);
}

std::string CsvRecorder::MoveToFollowUpFile(const std::string& fromPath) {
    const std::string newPath =
        FollowUpRecordFilePath(fromPath, std::chrono::system_clock::to_time_t(Now()));
    PathChanged callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A path chosen by Browse meanwhile stays.
        if (recordFilePath_ == fromPath && newPath != fromPath) {
            recordFilePath_ = newPath;
            callback = pathChanged_;
        }
    }
    if (callback) {
        callback(newPath);
    }
    return newPath;
}

void CsvRecorder::ReportOnce(const RecordFailure& failure) {
    FailureReport callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (failureReported_) {
            return;
        }
        failureReported_ = true;
        callback = failureReport_;
    }
    if (callback) {
        callback(failure);
    }
}

void CsvRecorder::ReportRowsLost(std::uint64_t rows) {
    RowsLost callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        callback = rowsLost_;
    }
    if (callback) {
        callback(FilePath(), rows);
    }
}

}  // namespace velmora
