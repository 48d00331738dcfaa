/*
 * Builds byte strings whose plain byte comparison follows Hungarian alphabetical order, using an
 * ICU collator kept per thread. When no collator can be made, every thread falls back to the UTF-8
 * bytes themselves.
 */
#include "base/collator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <atomic>
#include <memory>

#include "base/platform.h"

namespace dosber {
namespace {

std::unique_ptr<icu::Collator> makecollator() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale("hu", "HU"), status));
  if (U_FAILURE(status)) return nullptr;
  // At secondary strength, accents are told apart but letter case is ignored.
  c->setStrength(icu::Collator::SECONDARY);
  return c;
}

// One collator per thread: the search sorts on its own thread while the
// window loads a company.
icu::Collator* collator() {
  static perthread slot([](void* c) { delete static_cast<icu::Collator*>(c); });
  // Once creation fails on any thread, no thread tries again.
  static std::atomic<bool> unavailable{false};
  auto* c = static_cast<icu::Collator*>(slot.get());
  if (!c && !unavailable.load(std::memory_order_relaxed)) {
    c = makecollator().release();
    if (c) {
      slot.set(c);
    } else {
      unavailable.store(true, std::memory_order_relaxed);  // no collation data: byte order, as before
    }
  }
  return c;
}

}  // namespace

void appendsortkey(std::string& key, std::string_view utf8) {
  icu::Collator* c = collator();
  if (!c) {
    key.append(utf8);
    // The zero byte ends this key like an ICU key, so a key appended after it compares only once
    // this whole string is equal.
    key.push_back('\0');
    return;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  uint8_t buffer[256];
  // Returns the full length needed, including the terminating zero, even when that is more than
  // the buffer.
  int32_t n = c->getSortKey(u, buffer, sizeof buffer);
  if (n <= static_cast<int32_t>(sizeof buffer)) {
    key.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));  // ends with its zero byte
    return;
  }
  // For longer keys, the key is grown and ICU is asked again to write straight into it.
  size_t at = key.size();
  key.resize(at + static_cast<size_t>(n));
  c->getSortKey(u, reinterpret_cast<uint8_t*>(key.data() + at), n);
}

std::string sortkey(std::string_view utf8) {
  std::string key;
  appendsortkey(key, utf8);
  return key;
}

}  // namespace dosber
