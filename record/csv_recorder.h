#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "chunk_writer.h"
#include "csv_row.h"
#include "protocol/measurements.h"
#include "record_failure.h"
#include "row_backlog.h"

namespace velmora {

struct CsvRecorderOptions {
    // The writer's sleep between chunks, and its wait after switching the buffers
    // (rows of the last moment still go into the buffer it is about to write).
    std::chrono::milliseconds sleepPeriod{3000};
    std::chrono::milliseconds switchWait{1200};
    // A file larger than this is continued in a new file; one of exactly this size is not.
    std::uintmax_t rotateAbove = 41943040;
    // Rows reach the file at most this many bytes (whole rows) per write, so that a long
    // backlog written out at once is rotated on its way as well.
    std::size_t pieceLimit = 1u << 20;
    // Rows that could not be written (a full disk) are kept and written ahead of the next
    // chunk, up to this many bytes (64 MiB: about five minutes of rows at 1000 rows/s);
    // beyond it the oldest are dropped and counted.
    std::size_t backlogLimit = 64u << 20;
    // Local time source of the row stamps and the names of follow-up files.
    // Empty: the system clock.
    std::function<std::chrono::system_clock::time_point()> clock;
};

// Records every published measurement as one CSV row. Rows are gathered in two buffers
// under one lock; the writer thread `recordWriter` wakes every sleepPeriod, switches the
// rows to the other buffer, waits switchWait and appends the full buffer to the file in
// open-write-close steps of whole rows.
//
// A recording only ever writes into files it began itself: a file is begun with an
// exclusive open, under the next free name when the one chosen is taken (another
// recording began it in the same second: "<model>_<time>_2.csv"). The writer begins the
// first file at once, with its header line, so the name is settled from the start.
// A file that reaches the rotation size, or cannot grow any more (a file size limit), is
// continued in a new file begun the same way, headed like the first.
//
// Threads: Start, Stop, Finish, SetFilePath and the destructor are called from one thread
// (the UI thread). AppendRecordRow, AppendUnitHeader and SetOutputRateText take the lock
// and only format into memory; any thread may call them. The callbacks run on the writer
// thread: a window must post their content to its own thread and must not block on it
// (Start and Finish wait for the writer, which may be inside a callback), and whatever the
// callbacks reach must outlive the recorder's last Finish or its destruction.
class CsvRecorder : public RecordRowSink {
  public:
    // The recording goes into another file than the one last named: the name chosen was
    // taken, or after a rotation or a failed open.
    using PathChanged = std::function<void(const std::string& newPath)>;
    // The first failure of a recording (a folder that cannot be created, a file that cannot
    // be opened, a short write, a failed flush or close). Later failures of the same
    // recording are not reported again until Start or SetFilePath.
    using FailureReport = std::function<void(const RecordFailure& failure)>;
    // Rows given up for good: dropped from a full backlog, or still unwritten when the
    // recording ended. Said when the gap is final: once the rows after it are in the file,
    // or at the end of the recording.
    using RowsLost = std::function<void(const std::string& path, std::uint64_t rows)>;
    // The first time in a recording that a file cannot grow any more (a file size limit of
    // `limit` bytes; UINTMAX_MAX when the file system set it): the recording goes on in new
    // files, so no row is lost for it.
    using SizeLimitReport = std::function<void(const std::string& path, std::uintmax_t limit)>;

    explicit CsvRecorder(CsvRecorderOptions options = {});
    // Writes out what the buffers hold and ends the writer (as Finish).
    ~CsvRecorder() override;

    CsvRecorder(const CsvRecorder&) = delete;
    CsvRecorder& operator=(const CsvRecorder&) = delete;

    // Set these before Start.
    void SetPathChangedCallback(PathChanged callback);
    void SetFailureCallback(FailureReport callback);
    void SetRowsLostCallback(RowsLost callback);
    void SetSizeLimitCallback(SizeLimitReport callback);

    // Begins a recording into `filePath` (see BuildRecordFilePath; the next free name when
    // it is taken) with the header line of the unit. A writer of an earlier recording first
    // writes out its rows and ends.
    void Start(const std::string& filePath, bool unitIsG);
    // Ends gathering rows and wakes the writer, which writes out everything the buffers hold
    // and ends. Returns at once.
    void Stop();
    // Stop, then wait until the writer has written everything and ended: the window's close
    // and SIGTERM path.
    void Finish();

    // One row of 23 fields, while recording; otherwise nothing.
    void AppendRecordRow(const ValueTexts& texts) override;
    // The header line of the unit now selected, while recording; called on every click of
    // a unit button.
    void AppendUnitHeader(bool unitIsG);
    // Field 22: the measured output rate as last shown ("0" until the first rate tick).
    void SetOutputRateText(std::string_view rateText);

    // The following chunks go to `filePath` (Browse; the next free name when it is taken);
    // a new file begins with its header.
    void SetFilePath(const std::string& filePath);
    // The file that the next chunk goes to: once begun, the name it really has.
    std::string FilePath() const;
    bool Recording() const;
    // Rows that could not be written yet and wait in memory (a full disk); any thread.
    std::uint64_t RowsHeld() const { return rowsHeld_.load(); }
    // 0: no rows are gathered; 1 or 2: rows go to buffer A or B.
    int ActiveRowBuffer() const;

  private:
    // The file the writer writes to, as it sees it.
    struct FileTarget {
        std::string path;
        std::uint64_t generation = 0;  // of the path chosen by Start or SetFilePath
        bool begun = false;            // this recording created the file
        bool hasRows = false;          // it holds more than its header
    };

    void RunWriter(int current, bool unitIsG);
    // Writes what the backlog holds and then `chunk`; what fails stays in the backlog.
    void WriteWithBacklog(const std::string& chunk, bool chunkUnitIsG, RowBacklog& backlog,
                          std::uint64_t& rowsDropped);
    // Writes whole-line `text`, whose first rows have the unit `unitIsG`, beginning and
    // continuing files as needed. Returns how many bytes went in (whole lines); `unitIsG`
    // is then the unit of the rest.
    std::size_t WriteText(std::string_view text, bool& unitIsG);
    // Creates the target's file exclusively, under the next free name, with `prefix` and
    // `piece` in it.
    ChunkOutcome BeginFile(FileTarget& target, std::string_view prefix, std::string_view piece);
    FileTarget FollowUp(const FileTarget& full) const;
    FileTarget CurrentTarget() const;
    // Makes the target the recording's file, unless another was chosen meanwhile; false
    // then.
    bool Publish(const FileTarget& target);
    void ReportOnce(const RecordFailure& failure);
    void ReportRowsLost(std::uint64_t rows);
    void ReportSizeLimit(const std::string& path, std::uintmax_t limit);
    std::chrono::system_clock::time_point Now() const;
    std::string& RowBuffer(int which) { return which == 1 ? rowBufferA_ : rowBufferB_; }
    bool& RowBufferUnit(int which) { return which == 1 ? unitIsGA_ : unitIsGB_; }

    const CsvRecorderOptions options_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    int activeRowBuffer_ = 0;
    std::string rowBufferA_;
    std::string rowBufferB_;
    bool unitIsGA_ = true;  // the unit of the first rows of each buffer
    bool unitIsGB_ = true;
    bool unitIsG_ = true;
    std::string rateText_ = "0";
    RowStamp stamp_;
    std::string recordFilePath_;
    std::uint64_t pathGeneration_ = 0;
    bool fileBegun_ = false;
    bool fileHasRows_ = false;
    bool failureReported_ = false;
    bool sizeLimitReported_ = false;
    PathChanged pathChanged_;
    FailureReport failureReport_;
    RowsLost rowsLost_;
    SizeLimitReport sizeLimit_;

    std::atomic<std::uint64_t> rowsHeld_{0};  // written by the writer

    // Touched by the controlling thread only.
    std::thread recordWriter_;
};

}  // namespace velmora
