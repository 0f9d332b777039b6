// support_test_helper lock <file>: holds the file open exclusively.
// support_test_helper running <name>: takes the instance lock for name.
// Prints one line ("held", "failed", or the AlreadyRunning result "1"/"0"),
// then waits until its standard input ends or it is killed.
#include <iostream>
#include <memory>
#include <string>

#include "platform/streams.h"
#include "support/general.h"
#include "tests/common/testhome.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  UseTestHomeOfParent();
  std::string command = argv[1];
  std::unique_ptr<TFileStream> held;
  if (command == "lock") {
    try {
      held = std::make_unique<TFileStream>(argv[2], fmOpenReadWrite, fmShareExclusive);
      std::cout << "held" << std::endl;
    } catch (...) {
      std::cout << "failed" << std::endl;
    }
  } else if (command == "running") {
    std::cout << (General()->AlreadyRunning(argv[2]) ? "1" : "0") << std::endl;
  } else {
    return 2;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
