/*
 * Forks, drops the child to uid and gid 65534 when running as root, runs f there and pipes its
 * text back to the parent, which reads to the end.
 */
#include "testsupport/ordinary_user.h"

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

std::string AsOrdinaryUser(const std::function<std::string()>& f) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string out = "cannot become nobody";
    // Setting the group first matters: once the uid is dropped, setgid is no longer allowed.
    if (::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0)) out = f();
    ssize_t ignored = ::write(fds[1], out.data(), out.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

}  // namespace testsupport
