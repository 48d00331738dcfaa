#include "report/issue.h"

#include <filesystem>

#include "base/errors.h"
#include "base/platform.h"
#include "register/sha256.h"
#include "report/pdflist.h"

namespace dosber {

std::string serialline(const std::string& serial) { return "Iktatószám: " + serial; }

std::string reserveserial(registersession& reg, issueoutcome& outcome) {
  try {
    outcome.serial = reg.use([](documentregister& r) { return r.reserveserial(); });
  } catch (const std::exception& e) {
    outcome.serial.clear();
    outcome.message = describe(e);
  }
  return outcome.serial;
}

void enterissued(registersession& reg, const documentfacts& facts, const std::string& path, std::string_view bytes,
                 int pages, issueoutcome& outcome) {
  outcome.saved = true;
  outcome.entered = false;
  // Without a serial the failure that kept it is the message.
  if (outcome.serial.empty()) return;
  registerentry e;
  e.serial = outcome.serial;
  e.time = timestampnow();
  e.user = username();
  e.host = hostname();
  e.kind = facts.kind;
  e.azon = facts.azon;
  e.nev = facts.nev;
  e.year = facts.year;
  e.companyfolder = facts.companyfolder;
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(fspath(path), ec);
  e.path = ec ? path : utf8path(full.lexically_normal());
  e.sha256 = sha256hex(bytes);
  e.pages = pages;
  try {
    reg.use([&e](documentregister& r) { r.enter(e); });
    outcome.entered = true;
    outcome.message.clear();
  } catch (const std::exception& x) {
    outcome.message = describe(x);
  }
}

issueoutcome issue(tpdflist& document, const std::string& path, const documentfacts& facts, registersession& reg,
                   const issueoutcome* reserved) {
  issueoutcome outcome;
  std::string serial = reserved ? (outcome = *reserved).serial : reserveserial(reg, outcome);
  document.info.keywords = serial.empty() ? std::string() : serialline(serial);
  std::string written;
  document.onsaved = [&written](std::string_view bytes) { written = bytes; };
  document.savetofile(path);
  document.onsaved = nullptr;
  if (!document.saved) {
    outcome.message.clear();  // the writer told why; nothing was issued
    return outcome;
  }
  enterissued(reg, facts, path, written, document.pagecount(), outcome);
  return outcome;
}

}  // namespace dosber
