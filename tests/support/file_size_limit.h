#pragma once
// While a FileSizeLimit lives, files this process writes may not grow beyond the given bytes: a
// write past it fails with the system's "File too large", as one on a full disk fails with "No
// space left on device". So a test sees what a program says of a full disk.
#include <QString>

#include <sys/resource.h>

#include <csignal>
#include <cerrno>
#include <cstring>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit r = old_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // The system's reason for a write past the limit.
    static QString reason() { return QString::fromLocal8Bit(std::strerror(EFBIG)); }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};
