#include "new_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orvane {
namespace {

std::string failure(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// An open descriptor, closed once.
class Fd {
  public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // close(2)'s own answer: a write can fail there too.
    int close() { return ::close(std::exchange(m_fd, -1)); }

  private:
    int m_fd;
};

// The temporary file: removed unless it was linked under its final name.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::filesystem::path path) : m_path(std::move(path)) {}
    ~TemporaryFile() { ::unlink(m_path.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

Result<std::monostate> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return make_error(failure("cannot write the file", errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return std::monostate{};
}

std::string temporary_name() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char name[64];
    std::snprintf(name, sizeof name, ".orvane-%d-%016llx.part", static_cast<int>(::getpid()),
                  static_cast<unsigned long long>(random()));
    return name;
}

// Gives the written file its final name without replacing anything: a hard link fails
// on an existing name; where the file system has no hard links, a rename that refuses
// to replace does the same. Answers 0 or the errno.
int link_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0)
        return 0;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOTSUP && errno != EMLINK)
        return errno;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    return errno;
}

} // namespace

Result<std::filesystem::path> write_new_file(const std::filesystem::path& folder,
                                             const NameForAttempt& name_for, std::string_view bytes,
                                             int max_attempts) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return make_error("cannot create the folder " + folder.string() + ": " + error.message());

    // O_EXCL: the temporary name is ours alone, never a file someone left there.
    std::filesystem::path temporary;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 16; ++tries) {
        temporary = folder / temporary_name();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return make_error(failure("cannot create a file in " + folder.string(), errno));
    }
    if (fd < 0)
        return make_error("cannot create a file in " + folder.string());
    Fd file(fd);
    TemporaryFile cleanup(temporary);

    if (auto written = write_all(file.get(), bytes); !written)
        return written.error();
    if (::fsync(file.get()) != 0)
        return make_error(failure("cannot write the file", errno));
    if (file.close() != 0)
        return make_error(failure("cannot write the file", errno));

    for (int n = 1; n <= max_attempts; ++n) {
        const std::filesystem::path target = folder / name_for(n);
        const int failed = link_without_replacing(cleanup.path(), target);
        if (failed == EEXIST)
            continue;
        if (failed != 0)
            return make_error(failure("cannot name the file " + target.string(), failed));
        return target;
    }
    return make_error("every name of " + name_for(1) + " up to (" + std::to_string(max_attempts) +
                      ") is taken in " + folder.string());
}

} // namespace orvane
