// Preloaded into a program under test: fsync of the folder named by ZK470_FAIL_FSYNC_FOLDER fails
// with EIO, as on a disk that reports a write error; every other call goes to the system. The
// folder is told by its device and inode, so any path to it counts.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>

int fsync(int fd) {
  const char* folder = getenv("ZK470_FAIL_FSYNC_FOLDER");
  struct stat fd_info;
  struct stat folder_info;
  if (folder != NULL && folder[0] != '\0' && fstat(fd, &fd_info) == 0 && S_ISDIR(fd_info.st_mode) &&
      stat(folder, &folder_info) == 0 && fd_info.st_dev == folder_info.st_dev &&
      fd_info.st_ino == folder_info.st_ino) {
    errno = EIO;
    return -1;
  }
  int (*next)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  return next != NULL ? next(fd) : -1;
}
