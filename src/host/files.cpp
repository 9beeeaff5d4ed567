// Host file services: appending with knowledge of who made the file, and
// replacing a file through a new one written beside it.
#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

FILE* open_appending(const char* name, AppendedFile* file) {
    *file = AppendedFile{};
    int fd = open(name, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) file->made = true;
    else if (errno == EEXIST) fd = open(name, O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (file->made && fstat(fd, &st) == 0) {
        file->device = st.st_dev;
        file->inode = st.st_ino;
    } else {
        file->made = false;
    }
    FILE* f = fdopen(fd, "a");
    if (f == nullptr) {
        int err = errno;
        close(fd);
        if (file->made) unlink(name);
        errno = err;
        *file = AppendedFile{};
    }
    return f;
}

void remove_if_made_and_empty(const char* name, const AppendedFile& file) {
    if (!file.made) return;
    struct stat st;
    if (lstat(name, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) return;
    if (st.st_dev != file.device || st.st_ino != file.inode) return;
    unlink(name);
}

namespace {

bool open_in_place(const char* name, ReplacedFile* file) {
    file->target = file->written = name;
    file->stream = std::fopen(name, "w");
    return file->stream != nullptr;
}

}  // namespace

bool open_replaced(const char* name, ReplacedFile* file) {
    *file = ReplacedFile{};
    file->target = name;
    struct stat st;
    const bool exists = stat(name, &st) == 0;
    // Nothing can be put in the place of a device or a pipe: it is written as it is.
    if (exists && !S_ISREG(st.st_mode)) return open_in_place(name, file);
    struct stat link;
    if (exists && lstat(name, &link) == 0 && S_ISLNK(link.st_mode)) {
        char real[PATH_MAX];
        if (realpath(name, real) != nullptr) file->target = real;
    }
    file->written = file->target + "." + std::to_string(getpid()) + ".tmp";
    int fd = open(file->written.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    // A directory that takes no new file still lets an existing file be rewritten.
    if (fd < 0 && exists && (errno == EACCES || errno == EPERM)) return open_in_place(name, file);
    if (fd < 0) return false;
    // The new file keeps the permissions of the one it replaces.
    if (exists) fchmod(fd, st.st_mode & 07777);
    file->stream = fdopen(fd, "w");
    if (file->stream == nullptr) {
        int err = errno;
        close(fd);
        unlink(file->written.c_str());
        errno = err;
        return false;
    }
    return true;
}

bool finish_replaced(ReplacedFile* file) {
    FILE* f = file->stream;
    file->stream = nullptr;
    const bool beside = file->written != file->target;
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (ok && beside && fsync(fileno(f)) != 0) ok = false;
    if (std::fclose(f) != 0) ok = false;
    if (!beside) return ok;
    if (ok && std::rename(file->written.c_str(), file->target.c_str()) == 0) return true;
    unlink(file->written.c_str());
    return false;
}
