/*
 * Tells whether a file's bytes are a document in the register. It reads the whole file, opens the
 * register for reading and looks up entries by the SHA-256 of the bytes. Any found entry that no
 * longer holds gives status 3. With no entry, a document stamp that the register lags behind gives
 * 3; otherwise the result is 1, with the signature text. Found entries are written with the
 * signature text and status 0, and register exceptions become status 3.
 */
#include "report/verifydocument.h"

#include <cerrno>
#include <memory>
#include <sstream>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/platform.h"
#include "register/chaincheck.h"
#include "register/documentregister.h"
#include "register/documentstamp.h"
#include "register/sha256.h"
#include "report/registerexport.h"
#include "report/signature.h"

namespace dosber {
namespace {

// The bytes of a document: false, with the reason, when the file cannot be
// read or is no regular file (a FIFO, a folder).
bool readdocument(const std::string& file, std::string& bytes, std::string& problem) {
  // On open failure, EINVAL is reported as "not a regular file". Reads are positional, from the
  // current offset, until the opened size is filled. A zero-length read is reported as EIO.
  readonlyfile f;
  if (!f.open(file)) {
    problem = "A fájl nem olvasható (" + (errno == EINVAL ? std::string("nem szabályos fájl") : systemreason(errno)) +
              "): " + file;
    return false;
  }
  bytes.resize(f.size());
  size_t done = 0;
  while (done < bytes.size()) {
    long long n = f.readat(bytes.data() + done, bytes.size() - done, done);
    if (n <= 0) {
      problem = "A fájl nem olvasható (" + systemreason(n < 0 ? errno : EIO) + "): " + file;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

verification verifydocument(const std::string& file, const std::string& location) {
  verification v;
  // A path that does not resolve gets status 1 before any reading.
  if (!resolvepath(file)) return {1, {}, "A fájl nem létezik: " + file, {}};
  std::string bytes;
  if (!readdocument(file, bytes, v.problem)) return v.status = 1, v;
  try {
    std::unique_ptr<documentregister> reg = openregisterforreading(location);
    v.where = reg->where();
    // Several entries can match the same bytes. Each entry must pass entryholds before anything is
    // written.
    std::vector<registerentry> found = reg->findbysha256(sha256hex(bytes));
    for (const registerentry& e : found)
      if (!entryholds(*reg, e)) {
        v.problem = "A dokumentum bejegyzése megváltozott (" + e.serial +
                    "): futtassa a 'dosber-cli register check' parancsot: " + reg->where();
        return v.status = 3, v;
      }
    if (found.empty()) {
      documentstamp stamp = readstamp(bytes);
      if (registerbehind(*reg, stamp)) {
        v.problem = "A nyilvántartás régebbi állapotban van, mint a dokumentum (" + stamp.serial + "): " + reg->where();
        return v.status = 3, v;
      }
      v.text = "A dokumentum nem szerepel a nyilvántartásban, vagy a kiadása óta megváltozott.\n" +
               signaturetext(readsignature(bytes));
      return v.status = 1, v;
    }
    std::ostringstream out;
    // Entries after the first are preceded by a newline.
    for (size_t i = 0; i < found.size(); ++i) {
      if (i) out << "\n";
      writeentrytext(out, found[i]);
    }
    // A signed document tells its signature too: who signed it and when.
    if (std::string signature = signaturetext(readsignature(bytes)); !signature.empty()) out << signature;
    v.text = out.str();
  } catch (const std::exception& e) {
    v.problem = describe(e);
    v.status = 3;
  }
  return v;
}

}  // namespace dosber
