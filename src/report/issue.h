#pragma once
// Issuing a document for a person: its serial from the register, the serial
// and the chain's head in the document, the file written (always), then its
// entry in the register. A register that cannot be written never stops the
// document; the outcome says so, and the caller tells the user.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "register/documentregister.h"
#include "report/signature.h"

namespace dosber {
class tpdflist;
class memtable;
struct archivestate;

// What the register is told of a document besides its file.
struct documentfacts {
  std::string kind;           // kind_card, kind_personcards or kind_summary
  std::string azon, nev;      // the person
  int year = 0;               // the archive year (1992 … 2005); 0 where none applies
  std::string companyfolder;  // the company's folder name; empty where none applies
  // The signing certificate of a signed document (subject, SHA-256 of its
  // DER); empty for one not signed.
  std::string signer = {}, signersha256 = {};
};

// The facts of the wage card of a row of a loaded company's employee table.
documentfacts cardfacts(const archivestate& state, const memtable& table, size_t row);

// The office's signature on the documents of a run: its certificate, and
// the place its signatures name (the issuer's).
struct documentsigner {
  signingkey key;
  std::string location;
};

struct issueoutcome {
  bool saved = false;    // the file was written
  bool entered = false;  // and its entry is in the register
  std::string serial;    // the serial in the document; empty when none could be reserved
  std::string head;      // the chain's head the document carries: an entry made before its own
  std::string message;   // why there is no entry, naming the register; empty otherwise
};

// "Iktatószám: 2026/000123": the line a document prints.
std::string serialline(const std::string& serial);
// The document's keywords: its serial and the chain's head
// ("Iktatószám: 2026/000123; Lánc: 3f2a…"); empty without a serial.
std::string documentkeywords(const issueoutcome& reserved);

// Makes the document be signed as it is saved, naming the serial it
// carries, and the facts name the signer for the register. Without a
// signer nothing changes.
void signwhensaved(tpdflist& document, const documentsigner* signer, const std::string& serial, documentfacts& facts);

// Saves the document to path with its serial and head in its keywords and
// enters it. outcome.saved is the document's own saved flag (the writer
// told its messages through onmessage); without it nothing is entered. The
// serial is reserved here, unless reserved is the outcome of reserveserial
// for a document laid out with its serial already. With a signer the file
// is signed before it is written; a signature that cannot be made leaves
// the file unwritten (its message told like the writer's).
issueoutcome issue(tpdflist& document, const std::string& path, const documentfacts& facts, registersession& reg,
                   const issueoutcome* reserved = nullptr, const documentsigner* signer = nullptr);

// A document laid out for the serial it will carry ("" when the register
// gave none).
using documentlayout = std::function<std::unique_ptr<tpdflist>(const std::string& serial)>;

// The first half of issuing a new document: its serial reserved and the
// document laid out with it (on whatever thread lays documents out).
struct reserveddocument {
  issueoutcome reserved;
  std::unique_ptr<tpdflist> document;
};
reserveddocument reserveandlayout(registersession& reg, const documentlayout& layout);

// The whole flow of one document, as every front end issues one: the
// serial reserved, the document laid out with it, prepared (its messages
// routed), signed where a signer is given, written, entered. The outcome's
// saved is false when nothing was written (the writer told why).
issueoutcome issuedocument(registersession& reg, const documentlayout& layout, const std::string& path,
                           const documentfacts& facts, const documentsigner* signer,
                           const std::function<void(tpdflist&)>& prepare = {});

// The same flow in two halves, for writers that save the bytes themselves
// (a document rendered at once); the session may be shared by threads. A
// register whose connection was lost is opened anew and tried once more.
// The serial for the next document (outcome.serial and outcome.head);
// empty, with outcome.message set, when the register cannot give one.
std::string reserveserial(registersession& reg, issueoutcome& outcome);
// The entry of a document written to path from bytes (outcome.saved is
// set); outcome.serial is the serial reserved before. Sets outcome.entered,
// or outcome.message when the entry failed.
void enterissued(registersession& reg, const documentfacts& facts, const std::string& path, std::string_view bytes,
                 int pages, issueoutcome& outcome);

// The entry of a document before it is entered: the facts, the file's full
// path, hash and pages, and who issues it.
registerentry entryof(const documentfacts& facts, const std::string& serial, const std::string& path,
                      std::string_view bytes, int pages);

// Many documents of one run (cards): serials reserved a block at a time,
// and entries entered a group at a time, each group one transaction of
// documents already written. A register that fails is opened anew and
// tried once more; after that its documents go without entries (or
// serials) for a few seconds, and then it is asked again. next() is called
// by the thread that lays documents out, written() by the one that writes
// them.
class issuebatch {
 public:
  // block: serials reserved at once; group: entries entered at once, or
  // those of wait, whichever comes first; rest: how long a register that
  // failed is left alone.
  explicit issuebatch(registersession& reg, int block = 64, size_t group = 256,
                      std::chrono::milliseconds wait = std::chrono::milliseconds(5000),
                      std::chrono::milliseconds rest = std::chrono::milliseconds(3000));
  ~issuebatch();
  issuebatch(const issuebatch&) = delete;
  issuebatch& operator=(const issuebatch&) = delete;
  // The serial and head of the next document; an empty serial when the
  // register cannot give one now.
  issueoutcome next();
  // A document written: its entry waits for its group.
  void written(const documentfacts& facts, const std::string& path, std::string_view bytes, int pages,
               const issueoutcome& reserved);
  // Enters every entry waiting.
  void finish();
  // Documents without an entry, and the register's last failure.
  int unentered();
  std::string lastfailure();

 private:
  void enterwaiting();
  void enteronebyone(std::vector<registerentry>& group);
  void failed(const std::string& message, int documents);
  bool resting();

  registersession& reg_;
  int block_;
  size_t group_;
  std::chrono::milliseconds wait_, rest_;
  std::mutex lock_;
  reservation reserved_;
  int used_ = 0;
  std::vector<registerentry> waiting_;
  std::chrono::steady_clock::time_point firstwaiting_, restuntil_;
  int unentered_ = 0;
  std::string lastfailure_;
};

}  // namespace dosber
