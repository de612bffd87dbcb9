#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::Files {

// A file the game writes as it goes (the log, the events, a recording, a screenshot). It is opened
// close-on-exec, so no child process inherits it, and only when it is a regular file: a pipe or a
// device in its place is refused at once instead of holding the game in open(). Not thread-safe;
// its owner locks.
class WritableFile {
public:
    enum class Mode { Append, Truncate };

    WritableFile() = default;
    ~WritableFile();
    WritableFile(WritableFile&& other) noexcept;
    WritableFile& operator=(WritableFile&& other) noexcept;

    // Opens `path`, creating it (its folder must exist), and closes what was open before. Empty on
    // success, else a sentence about "it" (the file) saying why not; the file is then closed.
    std::string Open(const std::string& path, Mode mode);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // Writes all of `bytes` at the end of the file, or leaves the file as it was: what a failing
    // write left of them (the disk filled half-way) is cut off again, so no line is ever torn.
    // Empty on success, else why not.
    std::string Write(std::string_view bytes);
    // The file's size: as it was opened plus what was written since.
    std::uintmax_t Size() const { return size_; }

private:
    int fd_ = -1;
    std::uintmax_t size_ = 0;
};

} // namespace engine::Files
