#pragma once
// A full disk for the files of this test process, which works for root too (root may write into
// the reserve a real disk keeps): while it exists no file grows past `bytes`, and a write that
// would is refused (EFBIG), after writing what fits, as a disk that fills does.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace velkar_test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Past the limit the kernel sends SIGXFSZ, which would end the test instead of failing the write.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &previous_), 0);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        Lift();
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // The disk has room again.
    void Lift() { ::setrlimit(RLIMIT_FSIZE, &previous_); }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

} // namespace velkar_test
