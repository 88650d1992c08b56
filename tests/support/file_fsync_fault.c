// Preloaded into a program under test: fsync of a file whose path begins with
// ZK470_FAIL_FSYNC_FILES fails with EIO, as on a disk that reports a write error; every other call
// goes to the system. The path is the one the system shows for the open file (links resolved).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int fsync(int fd) {
  const char* prefix = getenv("ZK470_FAIL_FSYNC_FILES");
  if (prefix != NULL && prefix[0] != '\0') {
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length > 0) {
      path[length] = '\0';
      if (strncmp(path, prefix, strlen(prefix)) == 0) {
        errno = EIO;
        return -1;
      }
    }
  }
  int (*next)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  return next != NULL ? next(fd) : -1;
}
