// Standard streams closed at the start are opened on /dev/null, so that
// no file the program opens takes their numbers.
#include "platform/standardstreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, as those below it are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}
