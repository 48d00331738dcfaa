/*
 * Issues documents against a register: a serial is reserved first and carried in the document's
 * keywords, then the file is saved (signed by a hook that runs just before writing, where a signer
 * is given), and then an entry built from the bytes actually written is entered. issue and
 * issuedocument run this for one document. issuebatch does it for many under one mutex, reserving
 * serials in blocks and entering entries in groups, and leaves a failed register alone for a rest
 * period. A failed entry is looked up by its hash, because the transaction may have landed
 * although its answer was lost.
 */
#include "report/issue.h"

#include <cstdlib>
#include <filesystem>

#include "archive/archivestate.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/platform.h"
#include "register/documentstamp.h"
#include "register/sha256.h"
#include "report/pdflist.h"
#include "table/table.h"

namespace dosber {
namespace {

// An entry whose transaction reached the register although its answer was
// lost with the connection is in the register: the same serial and file.
bool alreadyentered(registersession& reg, const registerentry& e) {
  // Looks the entry up by SHA-256 and matches the serial; any exception during the lookup counts
  // as not entered.
  try {
    for (const registerentry& found : reg.retrying([&](documentregister& r) { return r.findbysha256(e.sha256); }))
      if (found.serial == e.serial) return true;
  } catch (const std::exception&) {
  }
  return false;
}

}  // namespace

documentfacts cardfacts(const archivestate& state, const memtable& table, size_t row) {
  // atoi gives 0 for a year text that is not a number; the company is the last component of its
  // folder path.
  return {kind_card, table.textat(row, table.fieldindex("azon")), table.textat(row, table.fieldindex("nev")),
          std::atoi(state.yeartext.c_str()), lastcomponent(state.companyfolder)};
}

std::string serialline(const std::string& serial) { return "Iktatószám: " + serial; }

std::string documentkeywords(const issueoutcome& reserved) {
  // The head goes in only together with a serial, so a failed reservation leaves both parts empty.
  return stampkeywords({reserved.serial, reserved.serial.empty() ? std::string() : reserved.head});
}

registerentry entryof(const documentfacts& facts, const std::string& serial, const std::string& path,
                      std::string_view bytes, int pages) {
  registerentry e;
  e.serial = serial;
  // Time, user and host are those of the issuing machine at the moment the entry is built, not
  // when the serial was reserved.
  e.time = timestampnow();
  e.user = username();
  e.host = hostname();
  e.kind = facts.kind;
  e.azon = facts.azon;
  e.nev = facts.nev;
  e.year = facts.year;
  e.companyfolder = facts.companyfolder;
  // A document counts as signed exactly when the signer's certificate hash is known.
  e.signeddocument = !facts.signersha256.empty();
  e.signer = facts.signer;
  e.signersha256 = facts.signersha256;
  std::error_code ec;
  // If the path cannot be made absolute, the path is kept as given; otherwise it is normalized, so
  // "out/./x/../a.pdf" becomes the absolute ".../out/a.pdf".
  std::filesystem::path full = std::filesystem::absolute(fspath(path), ec);
  e.path = ec ? path : utf8path(full.lexically_normal());
  // The hash is of the bytes handed in, which are the written and possibly signed file;
  // alreadyentered relies on this hash to find the entry again.
  e.sha256 = sha256hex(bytes);
  e.pages = pages;
  return e;
}

std::string reserveserial(registersession& reg, issueoutcome& outcome) {
  try {
    // One serial is reserved, and the session is told the head that came with it before
    // outcome.head is read back from knownhead.
    reservation r = reg.retrying([](documentregister& d) { return d.reserve(1); });
    reg.noticehead(r.head);
    outcome.serial = r.serial(0);
    outcome.head = reg.knownhead();
  } catch (const std::exception& e) {
    // On failure, serial and head are both cleared so the document carries neither, and the reason
    // goes into message.
    outcome.serial.clear();
    outcome.head.clear();
    outcome.message = describe(e);
  }
  return outcome.serial;
}

void enterissued(registersession& reg, const documentfacts& facts, const std::string& path, std::string_view bytes,
                 int pages, issueoutcome& outcome) {
  // The caller calls this only after the file was written, so saved is set unconditionally.
  outcome.saved = true;
  outcome.entered = false;
  // Without a serial the failure that kept it is the message.
  if (outcome.serial.empty()) return;
  std::vector<registerentry> group{entryof(facts, outcome.serial, path, bytes, pages)};
  try {
    // entergroup takes the group by reference; the head noticed afterwards is the last entry's
    // hash as it stands after the call.
    reg.retrying([&group](documentregister& r) { r.entergroup(group); });
    reg.noticehead(group.back().hash);
    outcome.entered = true;
    outcome.message.clear();
  } catch (const std::exception& x) {
    // A lost answer may hide a successful transaction, so the register is asked; if the entry is
    // found, no message is kept.
    outcome.entered = alreadyentered(reg, group.front());
    outcome.message = outcome.entered ? std::string() : describe(x);
  }
}

void signwhensaved(tpdflist& document, const documentsigner* signer, const std::string& serial, documentfacts& facts) {
  if (!signer) return;
  // The signer's subject and hash go into the facts so that the register entry records who signed.
  facts.signer = signer->key.subject();
  facts.signersha256 = signer->key.sha256();
  signingfacts about{signingreason(serial), signer->location, 0};
  signingkey key = signer->key;
  // The key and the signing facts are copied into the hook, so it does not depend on the signer
  // object outliving this call.
  document.beforesaving = [key, about](const std::string& bytes) { return signpdf(bytes, key, about); };
}

issueoutcome issue(tpdflist& document, const std::string& path, const documentfacts& facts, registersession& reg,
                   const issueoutcome* reserved, const documentsigner* signer) {
  issueoutcome outcome;
  // A reserved outcome is copied whole, including a reservation failure's message; otherwise the
  // serial is reserved now.
  if (reserved)
    outcome = *reserved;
  else
    reserveserial(reg, outcome);
  // The keywords must be set before saving so that they are part of the rendered bytes.
  document.info.keywords = documentkeywords(outcome);
  // A copy, so that the caller's facts are not changed by signwhensaved.
  documentfacts entered = facts;
  signwhensaved(document, signer, outcome.serial, entered);
  std::string written;
  // The hook writes into a local string, so it and beforesaving are cleared right after saving; a
  // later save of the same document then neither signs again nor writes into a dead local.
  document.onsaved = [&written](std::string_view bytes) { written = bytes; };
  document.savetofile(path);
  document.onsaved = nullptr;
  document.beforesaving = nullptr;
  if (!document.saved) {
    // When nothing was written, the outcome carries no message, so a reservation failure's text is
    // dropped too.
    outcome.message.clear();  // the writer told why; nothing was issued
    return outcome;
  }
  enterissued(reg, entered, path, written, document.pagecount(), outcome);
  return outcome;
}

reserveddocument reserveandlayout(registersession& reg, const documentlayout& layout) {
  reserveddocument out;
  reserveserial(reg, out.reserved);
  // The layout is called even with an empty serial, so a document is still produced when the
  // register gave none.
  out.document = layout(out.reserved.serial);
  return out;
}

issueoutcome issuedocument(registersession& reg, const documentlayout& layout, const std::string& path,
                           const documentfacts& facts, const documentsigner* signer,
                           const std::function<void(tpdflist&)>& prepare) {
  reserveddocument d = reserveandlayout(reg, layout);
  // A layout that returns null yields a default outcome with saved false.
  if (!d.document) return issueoutcome{};  // nothing to issue: not saved
  if (prepare) prepare(*d.document);
  return issue(*d.document, path, facts, reg, &d.reserved, signer);
}

// --- many documents -----------------------------------------------------------------------

issuebatch::issuebatch(registersession& reg, int block, size_t group, std::chrono::milliseconds wait,
                       std::chrono::milliseconds rest)
    : reg_(reg), block_(block), group_(group), wait_(wait), rest_(rest) {}

// Entries still waiting are entered at destruction; exceptions are swallowed because they must not
// leave a destructor.
issuebatch::~issuebatch() {
  try {
    finish();
  } catch (...) {
  }
}

// A server that does not answer costs its connection timeout at every ask:
// a register that failed is asked again only after a rest.
bool issuebatch::resting() { return std::chrono::steady_clock::now() < restuntil_; }

// Counts the group's documents as unentered and starts the rest period.
void issuebatch::failed(const std::string& message, int documents) {
  lastfailure_ = message;
  unentered_ += documents;
  restuntil_ = std::chrono::steady_clock::now() + rest_;
}

// Serials are handed out from the current block; e.g. with block 64, the 65th call finds used_
// equal to the count and reserves a new block. While resting, the last failure is returned without
// asking.
issueoutcome issuebatch::next() {
  std::lock_guard<std::mutex> guard(lock_);
  issueoutcome out;
  if (used_ >= reserved_.count) {
    if (resting()) {
      out.message = lastfailure_;
      return out;
    }
    try {
      reserved_ = reg_.retrying([this](documentregister& r) { return r.reserve(block_); });
      reg_.noticehead(reserved_.head);
      used_ = 0;
    } catch (const std::exception& e) {
      // The document left without a serial is not counted here; written() counts it when its file
      // arrives with an empty serial.
      lastfailure_ = describe(e);
      restuntil_ = std::chrono::steady_clock::now() + rest_;
      out.message = lastfailure_;
      return out;
    }
  }
  out.serial = reserved_.serial(used_++);
  out.head = reg_.knownhead();
  return out;
}

void issuebatch::written(const documentfacts& facts, const std::string& path, std::string_view bytes, int pages,
                         const issueoutcome& reserved) {
  std::lock_guard<std::mutex> guard(lock_);
  // Only the first failure's text is kept when none is recorded yet.
  if (reserved.serial.empty()) {
    ++unentered_;
    if (lastfailure_.empty()) lastfailure_ = reserved.message;
    return;
  }
  // The group's age is measured from its oldest entry. It is flushed when it reaches group_
  // entries (256 by default) or is at least wait_ old, checked only when a document arrives;
  // finish enters whatever remains.
  if (waiting_.empty()) firstwaiting_ = std::chrono::steady_clock::now();
  waiting_.push_back(entryof(facts, reserved.serial, path, bytes, pages));
  if (waiting_.size() >= group_ || std::chrono::steady_clock::now() - firstwaiting_ >= wait_) enterwaiting();
}

void issuebatch::finish() {
  // enterwaiting assumes the lock is held, so finish takes it.
  std::lock_guard<std::mutex> guard(lock_);
  enterwaiting();
}

int issuebatch::unentered() {
  std::lock_guard<std::mutex> guard(lock_);
  return unentered_;
}

std::string issuebatch::lastfailure() {
  std::lock_guard<std::mutex> guard(lock_);
  return lastfailure_;
}

void issuebatch::enterwaiting() {
  if (waiting_.empty()) return;
  // The entries are moved out and waiting_ is cleared, so the vector is in a known empty state
  // whatever happens below.
  std::vector<registerentry> group = std::move(waiting_);
  waiting_.clear();
  // During a rest, the whole group is counted as unentered without asking the register.
  if (resting()) {
    failed(lastfailure_, static_cast<int>(group.size()));
    return;
  }
  try {
    reg_.retrying([&group](documentregister& r) { r.entergroup(group); });
    reg_.noticehead(group.back().hash);
  } catch (const std::exception& e) {
    // A register that is there but refuses one entry keeps the others:
    // each is tried alone.
    std::string message = describe(e);
    bool open = true;
    try {
      // A no-op use tells a reachable register from one that is gone. Only a reachable one gets
      // each entry tried alone; otherwise the whole group fails together.
      reg_.use([](documentregister&) {});
    } catch (const std::exception&) {
      open = false;
    }
    if (open)
      enteronebyone(group);
    else
      failed(message, static_cast<int>(group.size()));
  }
}

// Each entry goes in its own transaction. A failed one is counted only if the hash lookup does not
// find it, and no rest is started here.
void issuebatch::enteronebyone(std::vector<registerentry>& group) {
  for (registerentry& e : group) {
    std::vector<registerentry> one{e};
    try {
      reg_.retrying([&one](documentregister& r) { r.entergroup(one); });
      reg_.noticehead(one.back().hash);
    } catch (const std::exception& x) {
      if (!alreadyentered(reg_, e)) {
        lastfailure_ = describe(x);
        ++unentered_;
      }
    }
  }
}

}  // namespace dosber
