// dosber-issuemany LOCATION FOLDER TAG N: issues N small documents into the
// register at LOCATION, the files in FOLDER named TAG_<n>.pdf. One of the
// processes that write into one register at the same time in the tests.
// Prints "start <ns>", each serial, "end <ns>" (the monotonic clock, shared
// by the processes of the machine); exit status 3 when an entry failed.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "base/errors.h"
#include "register/documentregister.h"
#include "report/issue.h"
#include "report/pdflist.h"

using namespace dosber;

namespace {
long long now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: dosber-issuemany LOCATION FOLDER TAG N\n";
    return 2;
  }
  std::string folder = argv[2], tag = argv[3];
  int n = std::atoi(argv[4]), failed = 0;
  try {
    registersession reg(argv[1], folder + "/" + tag + ".par");
    std::cout << "start " << now() << "\n";
    for (int i = 1; i <= n; ++i) {
      tpdflist document;
      document.writeat("Próba " + tag + " " + std::to_string(i), "", 0, false, 100);
      documentfacts facts{kind_card, "1000000000" + std::to_string(i % 10), "Próba Anna " + tag, 1999, "ceg"};
      issueoutcome o = issue(document, folder + "/" + tag + "_" + std::to_string(i) + ".pdf", facts, reg);
      if (o.entered) {
        std::cout << o.serial << "\n";
      } else {
        std::cerr << o.message << "\n";
        ++failed;
      }
    }
    std::cout << "end " << now() << "\n";
  } catch (const std::exception& e) {
    std::cerr << describe(e) << "\n";
    return 1;
  }
  return failed ? 3 : 0;
}
