#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

// The complete lines of a file, read in large blocks. The file's
// size is taken at opening: what is appended later is not read, and a last line without
// its line feed (a file still being written) is not given. Memory stays at one block and
// one longest line, however long a line in the file is.
class BlockLineReader {
  public:
    static constexpr std::size_t kBlockSize = std::size_t{4} << 20;

    // Reads `blockSize` bytes at a time. `longestLine` (at most blockSize): a longer line
    // is given empty, marked overlong.
    explicit BlockLineReader(std::size_t longestLine, std::size_t blockSize = kBlockSize);
    ~BlockLineReader();
    BlockLineReader(const BlockLineReader&) = delete;
    BlockLineReader& operator=(const BlockLineReader&) = delete;

    // Opens a regular file and reads its first block. False with `reason` ("is a folder",
    // "No such file or directory") when it cannot.
    [[nodiscard]] bool Open(const std::string& path, std::string& reason);
    // Called before each further block is read; returning false ends the reading (a
    // cancelled read).
    void SetBlockCallback(std::function<bool()> beforeBlock) {
        beforeBlock_ = std::move(beforeBlock);
    }

    // The file's size when it was opened.
    std::uint64_t FileSize() const { return fileSize_; }
    // What the first block holds, up to blockSize bytes; valid until the first call of
    // Next.
    std::string_view FirstBlock() const { return firstBlock_; }

    // The next complete line without its line feed. False at the end, after a read error
    // (ReadError) or when the block callback said stop.
    bool Next(std::string_view& line, bool& overlong);

    // Lines given so far: the number of the last one.
    std::uint64_t LinesGiven() const { return lines_; }
    // The file offset after the last line given, and the bytes read so far.
    std::uint64_t LineEndOffset() const { return lineEndOffset_; }
    std::uint64_t BytesRead() const { return offset_; }
    // After the end: the file ended inside a line, which was not given.
    bool EndsInsideLine() const { return end_ > next_ || skipping_; }
    // After the end inside a line: that line's bytes, or nothing when it was overlong.
    std::string_view UnendedLine() const {
        return skipping_ ? std::string_view()
                         : std::string_view(buffer_.get() + next_, end_ - next_);
    }
    const std::string& ReadError() const { return readError_; }
    bool Stopped() const { return stopped_; }

  private:
    bool Refill();

    const std::size_t blockSize_;
    const std::size_t longestLine_;
    std::FILE* file_ = nullptr;
    std::uint64_t fileSize_ = 0;
    std::uint64_t limit_ = 0;         // the size at opening, or where the file was found cut
    std::uint64_t offset_ = 0;        // where the next read starts
    std::unique_ptr<char[]> buffer_;  // blockSize_ + longestLine_, not cleared
    std::size_t next_ = 0;            // the bytes in buffer_ not yet given: [next_, end_)
    std::size_t end_ = 0;
    bool skipping_ = false;  // inside an overlong line
    std::uint64_t lines_ = 0;
    std::uint64_t lineEndOffset_ = 0;
    std::string_view firstBlock_;
    std::string readError_;
    bool stopped_ = false;
    std::function<bool()> beforeBlock_;
};

}  // namespace velmora
