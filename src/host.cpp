// Host services: the program's own file and running it as a child.
#include "host.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

char program_path[PROGRAM_PATH_MAX + 1];
char program_dir[PROGRAM_PATH_MAX + 1];

// A trail byte of CP932 is never '/', so a plain search finds the separator.
void program_dir_of(const char* path, char* dir) {
    const char* slash = std::strrchr(path, '/');
    size_t n = slash ? static_cast<size_t>(slash - path) : 0;
    std::memmove(dir, path, n);
    dir[n] = 0;
}

// The path keeps the bytes of the file system: it is used to open files and to
// run the program again, never shown.
void init_program_path() {
    program_path[0] = 0;
    program_dir[0] = 0;
    ssize_t n = readlink("/proc/self/exe", program_path, sizeof program_path);
    if (n <= 0 || n > PROGRAM_PATH_MAX) {
        program_path[0] = 0;
        return;
    }
    program_path[n] = 0;
    program_dir_of(program_path, program_dir);
}

int run_program(const char* path, char* const argv[]) {
    pid_t pid;
    int err = posix_spawn(&pid, path, nullptr, nullptr, argv, environ);
    if (err != 0) {
        errno = err;
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}
