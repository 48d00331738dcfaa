/*
 * Checks a register's hash chain and serial counters and reports, as Hungarian sentences, each
 * place where the register is not as its entries were made. walk follows the entries in chain
 * order, checking each entry's own hash and its link to the one before; serials counts duplicate
 * serials and compares each year's highest serial with its counter. checkchain runs both, then
 * compares the stored head with the last entry and asks the register for an entry held back on
 * this computer. entryholds and registerbehind answer for a single entry or a stamped document,
 * using findbyhash and the counters.
 */
#include "register/chaincheck.h"

#include <map>
#include <optional>

#include "register/backend.h"

namespace dosber {
namespace {

// The label that begins an entry's finding: its chain position and serial.
std::string named(const registerentry& e) { return std::to_string(e.position) + ". bejegyzés (" + e.serial + ")"; }

// The links of the chain: each entry's hash and its place after the one before.
void walk(const std::vector<registerentry>& chain, chainreport& r) {
  // Positions count from 1, and the first entry must name chain_start as its prevhash.
  long long expected = 1;
  std::string before = chain_start;
  for (const registerentry& e : chain) {
    // The format and hash checks run apart from the link check below, so one entry can give two
    // findings.
    if (!knownformat(e.format)) {
      r.findings.push_back(named(e) + ": ismeretlen formájú bejegyzés (" + std::to_string(e.format) + ")");
    } else if (!entryintact(e)) {
      r.findings.push_back(named(e) + ": a bejegyzés megváltozott (a saját hashe nem egyezik)");
    }
    // A gap is reported instead of a link finding, since the entry after a gap cannot follow its
    // missing predecessor. Example: expected 3, position 6 gives 3 missing, naming places 3 and 5.
    if (e.position > expected) {
      long long missing = e.position - expected;
      r.findings.push_back(std::to_string(missing) + " bejegyzés hiányzik a " + std::to_string(expected) + ". " +
                           (missing > 1 ? "és " + std::to_string(e.position - 1) + ". " : std::string()) +
                           "helyről (törölték)");
    } else if (e.prevhash != before) {
      r.findings.push_back(named(e) + ": nem az előző bejegyzést követi (beszúrták, vagy az előzőt kicserélték)");
    }
    // The next entry is checked against this one, even a faulty one, so one removal or change does
    // not repeat down the chain.
    expected = e.position + 1;
    before = e.hash;
  }
}

// Serials given twice, and counters behind the serials given.
void serials(const std::vector<registerentry>& chain, const std::vector<yearcounter>& counters, chainreport& r) {
  std::map<std::string, int> seen;
  std::map<int, long long> highest;
  for (const registerentry& e : chain) {
    // The finding is added when the count reaches exactly 2, so a serial given three times is
    // reported once.
    if (++seen[e.serial] == 2) r.findings.push_back("a " + e.serial + " iktatószám kétszer szerepel");
    int year = 0;
    long long number = 0;
    if (parseserial(e.serial, year, number) && number > highest[year]) highest[year] = number;
  }
  std::map<int, long long> last;
  // A year with no counter reads as 0 in last, so any serial issued in it is reported. Example:
  // highest 2024/000012 against counter 10 gives a finding.
  for (const yearcounter& c : counters) last[c.year] = c.last;
  for (const auto& [year, number] : highest)
    if (last[year] < number)
      r.findings.push_back("a " + std::to_string(year) + ". év számlálója (" + std::to_string(last[year]) +
                           ") a legnagyobb kiadott iktatószám (" + serialtext(year, number) + ") mögött van");
}

}  // namespace

bool entryholds(documentregister& reg, const registerentry& e) {
  // Format 0 is an entry of a chainless register, which holds without checks.
  if (e.format == 0) return true;
  if (!entryintact(e)) return false;
  if (e.position == 1) return e.prevhash == chain_start;
  std::optional<registerentry> before = reg.findbyhash(e.prevhash);
  // The entry named by prevhash must sit exactly one place before: position 7 needs a predecessor
  // at 6.
  return before && before->position == e.position - 1;
}

bool registerbehind(documentregister& reg, const documentstamp& stamp) {
  // A register that has given nothing yet (nothing issued here): the
  // document is simply not in it.
  std::vector<yearcounter> counters = reg.counters();
  // Without counters and with no head position, nothing has been issued, so the document cannot be
  // ahead of the register.
  if (counters.empty() && reg.head().position <= 0) return false;
  // A stamp naming a head the register does not hold means entries it knew are gone.
  if (!stamp.head.empty() && stamp.head != chain_start && !reg.findbyhash(stamp.head)) return true;
  int year = 0;
  long long number = 0;
  if (stamp.serial.empty() || !parseserial(stamp.serial, year, number)) return false;
  // The first counter of the document's year decides: counter 120 against serial 2024/000123 gives
  // true.
  for (const yearcounter& c : counters)
    if (c.year == year) return c.last < number;
  return true;  // no counter for the document's year at all
}

chainreport checkchain(documentregister& reg) {
  chainreport r;
  std::vector<registerentry> chain = reg.chain();
  r.entries = static_cast<long long>(chain.size());
  // A chainless register gets a single finding, and walk and serials are skipped.
  if (!chain.empty() && chain.front().format == 0) {
    r.findings.push_back("a nyilvántartás egy korábbi változaté, még nincs lánca (a következő bejegyzés elkészíti)");
    return r;
  }
  walk(chain, r);
  serials(chain, reg.counters(), r);
  chainhead h = reg.head();
  r.head = chain.empty() ? std::string(chain_start) : chain.back().hash;
  long long last = chain.empty() ? 0 : chain.back().position;
  // A negative head position means the head row is missing; otherwise the head must match the last
  // entry's position and then its hash.
  if (h.position < 0) {
    r.findings.push_back("hiányzik a lánc fejének sora");
  } else if (h.position > last) {
    r.findings.push_back("a lánc feje a " + std::to_string(h.position) + ". bejegyzés, de az utolsó meglévő a " +
                         std::to_string(last) + ". (a lánc végéről töröltek)");
  } else if (h.position < last) {
    r.findings.push_back("a lánc feje a " + std::to_string(h.position) + ". bejegyzés, de a " + std::to_string(last) +
                         ". is megvan (a lánc végére beszúrtak)");
  } else if (h.hash != r.head) {
    r.findings.push_back("a lánc feje nem az utolsó bejegyzés hashe");
  }
  if (std::string behind = reg.heldback(); !behind.empty())
    r.findings.push_back("a nyilvántartás régebbi, mint az ezen a gépen utoljára bejegyzett dokumentum: " + behind);
  return r;
}

}  // namespace dosber
