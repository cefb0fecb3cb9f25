#include "self_build.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace vex {

namespace {

// What the tool is built from, below the source root (files in them, and the
// folders themselves, whose times change when a file is added or removed).
const char* const kSourceFolders[] = {"src", "tools", "cmake", "platform", "java"};
const char* const kSourceFiles[] = {"CMakeLists.txt"};

bool later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// True when an entry below the folder open as dir (dir is closed) changed
// after since.
bool changedBelow(int dir, const timespec& since, int depth) {
  DIR* d = fdopendir(dir);
  if (d == nullptr) {
    close(dir);
    return false;
  }
  bool changed = false;
  while (!changed) {
    const dirent* e = readdir(d);
    if (e == nullptr) break;
    const char* name = e->d_name;
    if (name[0] == '.' || std::strcmp(name, "__pycache__") == 0) continue;
    struct stat st;
    if (fstatat(dirfd(d), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (later(st.st_mtim, since)) {
      changed = true;
    } else if (S_ISDIR(st.st_mode) && depth < 32) {
      const int sub = openat(dirfd(d), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (sub >= 0) changed = changedBelow(sub, since, depth + 1);
    }
  }
  closedir(d);
  return changed;
}

// True when a source changed after the stamp was set, or there is no stamp.
bool sourcesChanged(const std::string& root, const std::string& stamp) {
  struct stat st;
  if (stat(stamp.c_str(), &st) != 0) return true;
  const timespec since = st.st_mtim;
  for (const char* f : kSourceFiles) {
    if (stat((root + "/" + f).c_str(), &st) == 0 && later(st.st_mtim, since)) return true;
  }
  for (const char* f : kSourceFolders) {
    const std::string path = root + "/" + f;
    if (stat(path.c_str(), &st) != 0) continue;
    if (later(st.st_mtim, since)) return true;
    const int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0 && changedBelow(dir, since, 0)) return true;
  }
  return false;
}

// The source tree named in the file the configuration wrote beside the tool
// ("" when there is none).
std::string sourceRoot(const std::string& file) {
  char text[PATH_MAX];
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return "";
  std::string root(text, static_cast<size_t>(n));
  while (!root.empty() && (root.back() == '\n' || root.back() == '/')) root.pop_back();
  return root;
}

// Runs the build of the tool in the tree build; its output goes nowhere
// (quiet) or to stderr. True when it succeeded.
bool runBuild(const std::string& build, bool quiet) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (quiet) {
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
      }
    } else {
      dup2(2, 1);
    }
    execlp("cmake", "cmake", "--build", build.c_str(), "--target", "vexdoc_cli", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Holds an exclusive lock on a file while it lives: parallel runs of the tool
// (the fidelity tools start several) build one at a time.
struct BuildLock {
  int fd;
  explicit BuildLock(const std::string& path) : fd(open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)) {
    if (fd >= 0) flock(fd, LOCK_EX);
  }
  ~BuildLock() {
    if (fd >= 0) close(fd);
  }
};

// Builds the tool and sets the stamp; false when the build failed (its
// messages then on stderr).
bool buildAndStamp(const std::string& build, const std::string& stamp) {
  // A source changed during the build is newer than the stamp, so the next
  // run builds again. Files take their times from the coarse clock: the
  // stamp is set just before its reading now, which every later change
  // passes (a change made earlier in the same tick costs one more build).
  timespec started;
  clock_gettime(CLOCK_REALTIME_COARSE, &started);
  if (started.tv_nsec > 0) {
    started.tv_nsec--;
  } else {
    started.tv_sec--;
    started.tv_nsec = 999999999;
  }
  if (!runBuild(build, true) && !runBuild(build, false)) return false;
  const int fd = open(stamp.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) {
    const timespec times[2] = {started, started};
    futimens(fd, times);
    close(fd);
  }
  return true;
}

}  // namespace

bool keepToolCurrent(char** argv) {
  if (std::getenv(kSelfBuildVariable) == nullptr) return true;
  unsetenv(kSelfBuildVariable);
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return true;
  exe[n] = 0;
  // The tool is <build>/tools/vexdoc; the stamp beside it holds, as its
  // time, when the tree was last brought up to date, and the .source file
  // names the source tree.
  std::string build = exe;
  for (int up = 0; up < 2; up++) build.resize(build.rfind('/') == std::string::npos ? 0 : build.rfind('/'));
  if (build.empty()) return true;
  const std::string root = sourceRoot(std::string(exe) + ".source");
  if (root.empty()) return true;
  const std::string stamp = std::string(exe) + ".stamp";
  if (!sourcesChanged(root, stamp)) return true;

  // The tool as it was when this run started: a run that waited for another
  // one's build runs the tool that build made.
  struct stat before, after;
  const bool had = stat(exe, &before) == 0;
  BuildLock lock(std::string(exe) + ".lock");
  if (sourcesChanged(root, stamp) && !buildAndStamp(build, stamp)) {
    std::fprintf(stderr, "vexdoc: the build of %s failed\n", exe);
    return false;
  }
  if (had && stat(exe, &after) == 0 && after.st_ino == before.st_ino && !later(after.st_mtim, before.st_mtim))
    return true;
  execv(exe, argv);
  std::fprintf(stderr, "vexdoc: cannot run the rebuilt %s\n", exe);
  return false;
}

}  // namespace vex
