/*
 * Signs a finished PDF with a key from a PKCS#12 file, and reads such a signature back to check
 * it. signingkey::load and frombytes read the file, check its password, validity dates and key
 * usage, and keep the key, certificate, chain and their texts in one shared parts object. signpdf
 * adds a signature dictionary whose /Contents is a run of zeros, a hidden widget field, a new
 * catalog and a new first page through pdfupdate; fillsignature then writes the byte ranges,
 * hashes every byte except the /Contents string, and puts the CMS signature from cmssignature over
 * the zeros. readsignature finds the last /ByteRange, checks that the ranges frame /Contents,
 * decodes the CMS, finds the signer's certificate and verifies the signed bytes, and signaturetext
 * turns the result into Hungarian lines.
 */
#include "report/signature.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/platform.h"
#include "base/text.h"
#include "register/documentstamp.h"
#include "report/pagemodel.h"
#include "report/pdfupdate.h"

namespace dosber {

// The key material behind a signingkey, created by frombytes with make_shared; copying is deleted
// so the destructor frees each library object once.
struct signingkey::parts {
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;
  // The other certificates the file carried; it may stay null, and pop_free frees each certificate
  // along with the stack.
  STACK_OF(X509) * chain = nullptr;
  std::string subject, name, sha256;
  // The certificate's end of validity, or 0 when timeof could not convert it.
  std::time_t notafter = 0;
  parts() = default;
  parts(const parts&) = delete;
  parts& operator=(const parts&) = delete;
  ~parts() {
    EVP_PKEY_free(key);
    X509_free(certificate);
    sk_X509_pop_free(chain, X509_free);
  }
};

namespace {

// The library's own objects, freed when they go out of scope.
template <class T, void (*release)(T*)>
struct owned {
  T* p = nullptr;
  owned() = default;
  explicit owned(T* q) : p(q) {}
  owned(const owned&) = delete;
  owned& operator=(const owned&) = delete;
  // release is called only for a non-null pointer. Copying is deleted and no move is declared, so
  // the object stays in its scope.
  ~owned() {
    if (p) release(p);
  }
  T* get() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};
using ownedcms = owned<CMS_ContentInfo, CMS_ContentInfo_free>;
using ownedbio = owned<BIO, BIO_free_all>;
using ownedp12 = owned<PKCS12, PKCS12_free>;
using ownedmd = owned<EVP_MD_CTX, EVP_MD_CTX_free>;
// sk_X509_pop_free takes the stack and a free function, so this one-argument wrapper is what fits
// the template's release parameter.
void freecerts(STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); }
using ownedcerts = owned<STACK_OF(X509), freecerts>;

// The library's last error as text (for the bracket after a Hungarian
// sentence); its queue is emptied.
std::string librarymessage() {
  // Takes the newest entry, the one nearest the failure. The text stays empty when the queue holds
  // none.
  unsigned long code = ERR_peek_last_error();
  char text[256] = "";
  if (code) ERR_error_string_n(code, text, sizeof text);
  ERR_clear_error();
  return text;
}

// 1 << 20 bytes, 1 MiB.
constexpr size_t most_certificatefile = 1 << 20;  // a PKCS#12 file is a few kilobytes
constexpr long most_rounds = 10'000'000;          // offices' files use a few thousand up to some hundred thousand

std::string readcertificatefile(const std::string& path) {
  std::FILE* f = openfile(path, "rb");
  if (!f) throw failure("Az aláíró tanúsítvány nem olvasható (" + systemreason(errno) + "): " + path, {}, {});
  std::string bytes;
  char buffer[8192];
  size_t n = 0;
  // Reading stops once the total passes the cap, so at most one buffer beyond it is kept, and the
  // check below rejects the file.
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() <= most_certificatefile)
    bytes.append(buffer, n);
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) throw failure("Az aláíró tanúsítvány nem olvasható: " + path);
  if (bytes.size() > most_certificatefile)
    throw failure("Az aláíró tanúsítvány fájlja nem PKCS#12-fájl (.p12, .pfx): " + path);
  return bytes;
}

// ASN1_STRING_to_UTF8 allocates the text, which is freed after the copy. A negative length means
// the conversion failed and gives an empty string.
std::string utf8of(const ASN1_STRING* s) {
  unsigned char* text = nullptr;
  int n = ASN1_STRING_to_UTF8(&text, s);
  if (n < 0) return {};
  std::string out(reinterpret_cast<char*>(text), static_cast<size_t>(n));
  OPENSSL_free(text);
  return validutf8(out);
}

// RFC 2253 style with ESC_MSB cleared, so non-ASCII characters stay as UTF-8 rather than escapes.
// Components are separated by ", " in reversed order, with short field names.
std::string subjectof(const X509* c) {
  ownedbio out(BIO_new(BIO_s_mem()));
  constexpr unsigned long flags =
      (ASN1_STRFLGS_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) | XN_FLAG_SEP_CPLUS_SPC | XN_FLAG_DN_REV | XN_FLAG_FN_SN;
  if (X509_NAME_print_ex(out.get(), X509_get_subject_name(c), 0, flags) < 0) return {};
  char* data = nullptr;
  long n = BIO_get_mem_data(out.get(), &data);
  // The memory BIO's data has no terminating zero, so the returned length bounds the copy; a
  // negative length is treated as 0.
  return validutf8(std::string(data, static_cast<size_t>(std::max(0L, n))));
}

// The first CN entry; the whole subject is used when there is none.
std::string commonname(const X509* c) {
  const X509_NAME* subject = X509_get_subject_name(c);
  int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  if (at < 0) return subjectof(c);
  return utf8of(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)));
}

// Lowercase, high nibble first: byte 0xA3 gives "a3".
std::string hex(const unsigned char* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

// SHA-256 over the certificate's DER, 64 hex digits; empty if digesting fails.
std::string fingerprint(const X509* c) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!X509_digest(c, EVP_sha256(), md, &n)) return {};
  return hex(md, n);
}

// "2026.12.13." of a certificate's time.
std::string daytext(const ASN1_TIME* t) {
  std::tm tm{};
  if (!ASN1_TIME_to_tm(t, &tm)) return "?";
  char text[32];
  std::snprintf(text, sizeof text, "%04d.%02d.%02d.", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

// With a null from, ASN1_TIME_diff measures from the current time, and the difference is added to
// now. For example, 2 days and 30 seconds ahead gives now + 172830. Returns 0 on failure.
std::time_t timeof(const ASN1_TIME* t) {
  int days = 0, seconds = 0;
  if (!ASN1_TIME_diff(&days, &seconds, nullptr, t)) return 0;
  return std::time(nullptr) + static_cast<std::time_t>(days) * 86400 + seconds;
}

// PKCS12_parse after the password was found right: false when the file's
// encryption is one the default provider lacks, until the legacy one is
// loaded (older offices' files).
bool parsepkcs12(PKCS12* p12, const char* password, EVP_PKEY** key, X509** cert, STACK_OF(X509) * *chain) {
  // The static makes the legacy provider's load attempt happen at most once per process, and its
  // result is kept even when it failed.
  if (PKCS12_parse(p12, password, key, cert, chain)) return true;
  ERR_clear_error();
  static const bool legacy = OSSL_PROVIDER_try_load(nullptr, "legacy", 1) != nullptr;
  ERR_clear_error();
  return legacy && PKCS12_parse(p12, password, key, cert, chain);
}

}  // namespace

// path is only read here and named in messages.
signingkey signingkey::load(const std::string& path, const std::string& password) {
  return frombytes(readcertificatefile(path), password, path);
}

signingkey signingkey::frombytes(std::string_view bytes, const std::string& password, const std::string& path) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // d2i_PKCS12 advances p and returns null when the bytes are not a DER PKCS#12.
  ownedp12 p12(d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size())));
  if (!p12) {
    ERR_clear_error();
    throw failure("Az aláíró tanúsítvány fájlja nem PKCS#12-fájl (.p12, .pfx): " + path);
  }
  // A file asking for more rounds of its password's hash than any office's
  // does would keep the program busy for minutes: refused as unreadable.
  const ASN1_INTEGER* rounds = nullptr;
  // The MAC's iteration count, or null when the file has no MAC. It is checked before any password
  // hashing starts.
  PKCS12_get0_mac(nullptr, nullptr, nullptr, &rounds, p12.get());
  if (rounds && ASN1_INTEGER_get(rounds) > most_rounds)
    throw failure("Az aláíró tanúsítvány nem olvasható ki (a jelszó kivonatának ismétlésszáma túl nagy): " + path);
  // An empty password is tried as none too, as files without one are made.
  const char* pass = password.c_str();
  // Without a MAC the password goes to parsing as given. With one, a failed check is retried
  // without a password only when the given password is empty; if that passes, parsing uses null.
  if (PKCS12_mac_present(p12.get())) {
    if (!PKCS12_verify_mac(p12.get(), pass, static_cast<int>(password.size()))) {
      if (!password.empty() || !PKCS12_verify_mac(p12.get(), nullptr, 0)) {
        ERR_clear_error();
        throw failure("Az aláíró tanúsítvány jelszava hibás: " + path);
      }
      pass = nullptr;
    }
  }
  // If any check below throws, the shared pointer's release frees whatever parsing filled in.
  auto k = std::make_shared<parts>();
  if (!parsepkcs12(p12.get(), pass, &k->key, &k->certificate, &k->chain))
    throw failure("Az aláíró tanúsítvány nem olvasható ki (" + librarymessage() + "): " + path);
  if (!k->key || !k->certificate)
    throw failure("Az aláíró tanúsítvány fájljában nincs aláíró kulcs a tanúsítványával: " + path);
  // The private key must match the certificate's public key.
  if (!X509_check_private_key(k->certificate, k->key)) {
    ERR_clear_error();
    throw failure("Az aláíró tanúsítvány fájljában a kulcs nem a tanúsítványhoz tartozik: " + path);
  }
  const ASN1_TIME* from = X509_get0_notBefore(k->certificate);
  const ASN1_TIME* until = X509_get0_notAfter(k->certificate);
  // A positive result means notBefore is still ahead. For notAfter, a negative result means it has
  // already passed.
  if (X509_cmp_current_time(from) > 0)
    throw failure("Az aláíró tanúsítvány még nem érvényes (érvényességének kezdete: " + daytext(from) + "): " + path);
  if (X509_cmp_current_time(until) < 0)
    throw failure("Az aláíró tanúsítvány lejárt (érvényességének vége: " + daytext(until) + "): " + path);
  // Without the extension every use is allowed; with it, a digital
  // signature (or non-repudiation) must be among the uses.
  if ((X509_get_extension_flags(k->certificate) & EXFLAG_KUSAGE) &&
      !(X509_get_key_usage(k->certificate) & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)))
    throw failure("Az aláíró tanúsítvány nem digitális aláírásra szól (a kulcshasználata nem engedi): " + path);
  // These texts are derived once here, and the accessors below return them by reference.
  k->subject = subjectof(k->certificate);
  k->name = commonname(k->certificate);
  k->sha256 = fingerprint(k->certificate);
  k->notafter = timeof(until);
  ERR_clear_error();
  signingkey out;
  out.parts_ = std::move(k);
  return out;
}

const std::string& signingkey::subject() const { return parts_->subject; }
const std::string& signingkey::name() const { return parts_->name; }
const std::string& signingkey::sha256() const { return parts_->sha256; }
std::time_t signingkey::notafter() const { return parts_->notafter; }

// For example, serial "2026/000123" gives "Kiadott dokumentum, iktatószám 2026/000123".
std::string signingreason(const std::string& serial) {
  return serial.empty() ? "Kiadott dokumentum" : "Kiadott dokumentum, iktatószám " + serial;
}

namespace {

// --- writing the signature -------------------------------------------------------------------

failure unsignable(const std::string& why) { return failure("A dokumentum nem írható alá (" + why + ")"); }

// A PDF text string: UTF-16BE after its byte order mark, in hexadecimal.
std::string pdftext(std::string_view utf8) {
  // The lead byte decides the sequence length. "é" (C3 A9) gives n = 2 and c = 0x03 << 6 | 0x29 =
  // 0xE9, so the result is "<FEFF00E9>".
  std::string valid = validutf8(utf8), out = "<FEFF";
  char unit[8];
  auto put = [&](unsigned u) {
    std::snprintf(unit, sizeof unit, "%04X", u);
    out += unit;
  };
  for (size_t i = 0; i < valid.size();) {
    auto b = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(valid[k])); };
    unsigned c = b(i);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (n == 2) c &= 0x1F;
    if (n == 3) c &= 0x0F;
    if (n == 4) c &= 0x07;
    // The bound stops a sequence cut short at the end of the text from reading past it.
    for (size_t k = 1; k < n && i + k < valid.size(); ++k) c = c << 6 | (b(i + k) & 0x3F);
    i += n;
    // Above the BMP a surrogate pair is written: U+1F600 gives 0xF600 after the subtraction, so
    // D83D then DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      put(0xD800 + (c >> 10));
      put(0xDC00 + (c & 0x3FF));
    } else {
      put(c);
    }
  }
  return out + ">";
}

std::string withoutspace(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

// The DER of a SET OF attributes: each one's encoding, sorted as DER
// sorts them, under the SET's tag and length.
std::string signedattributes(CMS_SignerInfo* si) {
  // The signature covers exactly these bytes, and a verifier encodes the attribute SET in DER
  // order, so the bytes must be sorted the same way to match.
  std::vector<std::string> each;
  for (int i = 0; i < CMS_signed_get_attr_count(si); ++i) {
    unsigned char* der = nullptr;
    int n = i2d_X509_ATTRIBUTE(CMS_signed_get_attr(si, i), &der);
    if (n <= 0) throw unsignable("az aláírt tulajdonságok nem kódolhatók");
    each.emplace_back(reinterpret_cast<char*>(der), static_cast<size_t>(n));
    OPENSSL_free(der);
  }
  // Bytewise order, with a shorter string first when it is a prefix of the longer one.
  std::sort(each.begin(), each.end(), [](const std::string& a, const std::string& b) {
    int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return c != 0 ? c < 0 : a.size() < b.size();
  });
  std::string body;
  for (const std::string& e : each) body += e;
  // 0x31 is DER's tag for a constructed SET, as signing needs, rather than the implicit tag the
  // attributes carry inside SignerInfo.
  std::string out(1, '\x31');
  size_t n = body.size();
  // Short form below 128 bytes. Otherwise 0x80 plus the count of length bytes, then the length
  // big-endian: a 300-byte body gives 31 82 01 2C.
  if (n < 0x80) {
    out.push_back(static_cast<char>(n));
  } else {
    std::string length;
    for (; n; n >>= 8) length.insert(length.begin(), static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(0x80 | length.size()));
    out += length;
  }
  return out + body;
}

// The CMS signature (CAdES, detached) of content whose SHA-256 is digest:
// content type, message digest and the signing certificate (ESS v2) as
// signed attributes; the signing time is the PDF's own (/M), so the CMS
// carries none.
std::string cmssignature(const signingkey::parts& k, const unsigned char* digest, size_t digestlength) {
  // CMS_PARTIAL leaves the structure unfinished and no content is passed. The attributes and the
  // signature value are set by hand below from a digest fillsignature already computed.
  ownedcms cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_DETACHED | CMS_BINARY | CMS_PARTIAL));
  if (!cms) throw unsignable(librarymessage());
  // CMS_CADES adds the ESS signing-certificate-v2 attribute, and NOSMIMECAP leaves out the
  // capabilities attribute.
  CMS_SignerInfo* si = CMS_add1_signer(cms.get(), k.certificate, k.key, EVP_sha256(),
                                       CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP | CMS_CADES);
  if (!si) throw unsignable(librarymessage());
  // The signer's own certificate is skipped here, as CMS_add1_signer has already added it.
  for (int i = 0; k.chain && i < sk_X509_num(k.chain); ++i)
    if (X509_cmp(sk_X509_value(k.chain, i), k.certificate) != 0) CMS_add1_cert(cms.get(), sk_X509_value(k.chain, i));
  // The content type and message digest are set explicitly, because no content reaches the CMS for
  // them to be computed from.
  if (CMS_signed_add1_attr_by_NID(si, NID_pkcs9_contentType, V_ASN1_OBJECT, OBJ_nid2obj(NID_pkcs7_data), -1) <= 0 ||
      CMS_signed_add1_attr_by_NID(si, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING, digest,
                                  static_cast<int>(digestlength)) <= 0)
    throw unsignable(librarymessage());
  std::string attributes = signedattributes(si);
  ownedmd md(EVP_MD_CTX_new());
  // The first call, without a buffer, learns the largest signature length. The second signs and
  // sets length to the real size.
  size_t length = 0;
  if (!md || EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, k.key) != 1 ||
      EVP_DigestSign(md.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(attributes.data()),
                     attributes.size()) != 1)
    throw unsignable(librarymessage());
  std::vector<unsigned char> signature(length);
  if (EVP_DigestSign(md.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(attributes.data()),
                     attributes.size()) != 1 ||
      !ASN1_STRING_set(CMS_SignerInfo_get0_signature(si), signature.data(), static_cast<int>(length)))
    throw unsignable(librarymessage());
  unsigned char* der = nullptr;
  // i2d allocates the DER, which is freed after it is copied into the string.
  int n = i2d_CMS_ContentInfo(cms.get(), &der);
  if (n <= 0) throw unsignable(librarymessage());
  std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(n));
  OPENSSL_free(der);
  return out;
}

// Room for the signature: the certificates, the signature value and the
// attributes, generously.
size_t signatureroom(const signingkey::parts& k) {
  // A fixed 4096 plus the key's largest signature and each certificate's DER size, rounded up to
  // whole KiB. For example, 4096 + 256 + 1200 = 5552 rounds up to 6144.
  size_t room = 4096 + static_cast<size_t>(std::max(0, EVP_PKEY_get_size(k.key)));
  room += static_cast<size_t>(std::max(0, i2d_X509(k.certificate, nullptr)));
  for (int i = 0; k.chain && i < sk_X509_num(k.chain); ++i)
    room += static_cast<size_t>(std::max(0, i2d_X509(sk_X509_value(k.chain, i), nullptr)));
  return (room + 1023) / 1024 * 1024;
}

// The signature put into its place in a file written with room for it:
// the byte ranges, then the CMS signature over the bytes but the
// hexadecimal string of /Contents (its brackets included).
void fillsignature(std::string& out, size_t rangeat, size_t gapfrom, size_t room, const signingkey::parts& k) {
  // The gap is the whole hex string: 2 * room digits plus '<' and '>'. With gapfrom 1000 and room
  // 6144, gapto is 13290.
  size_t gapto = gapfrom + 2 * room + 2;
  std::string ranges =
      "0 " + std::to_string(gapfrom) + " " + std::to_string(gapto) + " " + std::to_string(out.size() - gapto);
  // The range numbers are written over the spaces left in /ByteRange before hashing, since those
  // bytes are themselves signed.
  out.replace(rangeat, ranges.size(), ranges);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestlength = 0;
  ownedmd md(EVP_MD_CTX_new());
  // The digest covers everything before the '<' and everything after the '>'.
  if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(md.get(), out.data(), gapfrom) != 1 ||
      EVP_DigestUpdate(md.get(), out.data() + gapto, out.size() - gapto) != 1 ||
      EVP_DigestFinal_ex(md.get(), digest, &digestlength) != 1)
    throw unsignable(librarymessage());
  std::string cms = cmssignature(k, digest, digestlength);
  // The hex overwrites the zeros from just after '<', and the unused zeros stay as padding. The
  // file's length and offsets are therefore unchanged.
  if (cms.size() > room) throw unsignable("az aláírás nem fér el");
  std::string contents = hex(reinterpret_cast<const unsigned char*>(cms.data()), cms.size());
  out.replace(gapfrom + 1, contents.size(), contents);
}

}  // namespace

std::string signpdf(std::string_view pdf, const signingkey& key, const signingfacts& facts) {
  // The parts of the key, through signingkey::inside.
  const signingkey::parts& k = key.inside();
  pdfupdate update{std::string(pdf)};
  if (!update.understood()) throw unsignable("a PDF vége nem értelmezhető");
  std::string catalog = withoutspace(update.dictionary(update.root()));
  // The catalog's /Pages object, then the first number after its /Kids taken as the first page.
  // Non-positive numbers mean nothing was found.
  long pages = numberafter(catalog, "/Pages");
  long first = pages > 0 ? numberafter(update.dictionary(pages), "/Kids") : -1;
  std::string page = first > 0 ? withoutspace(update.dictionary(first)) : std::string();
  if (catalog.empty() || page.empty() || page.find("/Type /Page") == std::string::npos)
    throw unsignable("a PDF első oldala nem található");
  // Files that already have a form or page annotations are refused, since the catalog and first
  // page written below carry only the signature field.
  if (catalog.find("/AcroForm") != std::string::npos || page.find("/Annots") != std::string::npos)
    throw unsignable("a PDF-ben már van űrlap");

  // The signature dictionary: /ByteRange written with room for its numbers,
  // /Contents as zeros the signature then takes the place of.
  size_t room = signatureroom(k);
  // A when of 0 means the current time.
  std::time_t when = facts.when ? facts.when : std::time(nullptr);
  std::string dictionary = "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /ETSI.CAdES.detached\n/ByteRange [";
  // Offsets within the dictionary. Adding the dictionary's start in the file, returned by add,
  // gives file offsets.
  size_t rangeat = dictionary.size();
  dictionary += std::string(3 * 11 + 1, ' ') + "]\n/Contents <";
  // Points at the '<' that opens /Contents.
  size_t contentsat = dictionary.size() - 1;
  dictionary += std::string(2 * room, '0') + ">\n/M (" + pdfdate(when) + ")\n/Name " + pdftext(k.name) + "\n/Reason " +
                pdftext(facts.reason);
  if (!facts.location.empty()) dictionary += "\n/Location " + pdftext(facts.location);
  dictionary += "\n/Prop_Build << /App << /Name /dosber >> >>\n>>";
  // The number is taken first so the field can refer to the signature.
  long signature = update.nextnumber();
  size_t at = update.add(signature, dictionary);
  // /F 132 sets the Print (4) and Locked (128) flags, and the zero /Rect leaves the field with no
  // visible area.
  long field =
      update.addnew("<< /Type /Annot /Subtype /Widget /FT /Sig /T " + pdftext("Aláírás") + " /V " +
                    std::to_string(signature) + " 0 R /F 132 /Rect [0 0 0 0] /P " + std::to_string(first) + " 0 R >>");
  // /SigFlags 3 sets SignaturesExist and AppendOnly.
  update.add(update.root(),
             "<<" + catalog + "\n   /AcroForm << /Fields [" + std::to_string(field) + " 0 R] /SigFlags 3 >>\n>>");
  update.add(first, "<<" + page + "\n   /Annots [" + std::to_string(field) + " 0 R]\n>>");
  std::string out = update.finish();
  // Runs on the finished file, because the ranges depend on its final length.
  fillsignature(out, at + rangeat, at + contentsat, room, k);
  return out;
}

// --- reading a signature ---------------------------------------------------------------------

namespace {

// "2026.12.13. 14:05:09" of a PDF date ("D:20261213140509+01'00'"), as
// written (the signer's local time); the text itself where it is no date.
std::string datetext(const std::string& pdfdate) {
  // A leading "D:" is dropped. The time zone after the 14 digits is ignored.
  std::string d = pdfdate.rfind("D:", 0) == 0 ? pdfdate.substr(2) : pdfdate;
  if (d.size() < 14 || !std::all_of(d.begin(), d.begin() + 14, [](char c) { return c >= '0' && c <= '9'; }))
    return pdfdate;
  return d.substr(0, 4) + "." + d.substr(4, 2) + "." + d.substr(6, 2) + ". " + d.substr(8, 2) + ":" + d.substr(10, 2) +
         ":" + d.substr(12, 2);
}

int hexdigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

pdfsignature readsignature(std::string_view pdf) {
  pdfsignature s;
  // Only the last /ByteRange in the file is examined.
  size_t at = pdf.rfind("/ByteRange");
  if (at == std::string_view::npos) return s;
  // The signature's dictionary: the object around its /ByteRange.
  size_t begin = pdf.rfind(" obj", at), end = pdf.find("endobj", at);
  if (begin == std::string_view::npos || end == std::string_view::npos) return s;
  std::string_view dict = pdf.substr(begin, end - begin);
  s.present = true;
  s.time = datetext(pdftextafter(dict, "/M"));
  s.reason = pdftextafter(dict, "/Reason");
  s.location = pdftextafter(dict, "/Location");
  // /ByteRange [a b c d]: two ranges, the first from the file's start.
  long long range[4];
  // 10 is the length of "/ByteRange".
  size_t i = at + 10;
  while (i < pdf.size() && (pdf[i] == ' ' || pdf[i] == '[' || pdf[i] == '\n' || pdf[i] == '\r')) ++i;
  for (long long& r : range) {
    r = -1;
    // Digits stop being read once a value reaches 2^40, so it cannot overflow. A missing number
    // stays -1 and fails the check below.
    for (; i < pdf.size() && pdf[i] >= '0' && pdf[i] <= '9' && r < (1LL << 40); ++i)
      r = (r < 0 ? 0 : r * 10) + (pdf[i] - '0');
    while (i < pdf.size() && (pdf[i] == ' ' || pdf[i] == '\n' || pdf[i] == '\r')) ++i;
  }
  auto size = static_cast<long long>(pdf.size());
  // The first range must start at 0, and the second must start after the first ends and lie within
  // the file.
  if (range[0] != 0 || range[1] < 0 || range[2] < range[1] || range[3] < 0 || range[2] + range[3] > size) {
    s.problem = "az aláírt tartomány nem illik a fájlra";
    return s;
  }
  // False when bytes follow the second range, that is, when something was appended after signing.
  s.wholefile = range[2] + range[3] == size;
  // /Contents <hex>: the gap between the ranges.
  size_t contents = dict.find("/Contents");
  size_t open = contents == std::string_view::npos ? std::string_view::npos : dict.find('<', contents);
  // The '<' of /Contents must sit exactly where the first range ends.
  if (open == std::string_view::npos || static_cast<long long>(begin) + static_cast<long long>(open) != range[1]) {
    s.problem = "az aláírás nem ott van, ahol az aláírt tartomány hagyja";
    return s;
  }
  std::string der;
  // Hex pairs are decoded up to the byte before range[2] and stop at the first non-hex character.
  // The zero padding decodes to trailing zero bytes after the DER.
  for (size_t k = static_cast<size_t>(range[1]) + 1; k + 1 < static_cast<size_t>(range[2]); k += 2) {
    int high = hexdigit(pdf[k]), low = hexdigit(pdf[k + 1]);
    if (high < 0 || low < 0) break;
    der.push_back(static_cast<char>(high * 16 + low));
  }
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  ownedcms cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
  if (!cms) {
    ERR_clear_error();
    s.problem = "az aláírás nem értelmezhető";
    return s;
  }
  // The signer's certificate, whatever the signature's fate.
  ownedcerts certificates(CMS_get1_certs(cms.get()));
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
  // Only the first SignerInfo is matched. If several certificates match, the last one's texts
  // remain.
  if (signers && sk_CMS_SignerInfo_num(signers) > 0)
    for (int c = 0; certificates && c < sk_X509_num(certificates.get()); ++c) {
      X509* x = sk_X509_value(certificates.get(), c);
      if (CMS_SignerInfo_cert_cmp(sk_CMS_SignerInfo_value(signers, 0), x) == 0) {
        s.signer = commonname(x);
        s.subject = subjectof(x);
        s.sha256 = fingerprint(x);
      }
    }
  // The signed bytes go to BIO_new_mem_buf, which takes an int length.
  if (range[1] + range[3] > std::numeric_limits<int>::max()) {
    s.problem = "a fájl túl nagy";
    return s;
  }
  std::string signedbytes(pdf.substr(0, static_cast<size_t>(range[1])));
  signedbytes += pdf.substr(static_cast<size_t>(range[2]), static_cast<size_t>(range[3]));
  ownedbio content(BIO_new_mem_buf(signedbytes.data(), static_cast<int>(signedbytes.size())));
  // CMS_NO_SIGNER_CERT_VERIFY checks the signature and the message digest against the signed
  // bytes, but not the certificate's chain. valid says the signed bytes are unchanged.
  s.valid = content && CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr,
                                  CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) == 1;
  if (!s.valid) s.problem = "az aláírt bájtok megváltoztak";
  ERR_clear_error();
  return s;
}

// Empty when there is no signature. An invalid signature is reported before the appended-bytes
// case is checked.
std::string signaturetext(const pdfsignature& s) {
  if (!s.present) return {};
  std::string out = "Elektronikusan aláírta: " + (s.signer.empty() ? std::string("?") : s.signer);
  if (!s.time.empty()) out += ", " + s.time;
  out += "\n";
  if (!s.subject.empty()) out += "Tanúsítvány: " + s.subject + " (SHA-256: " + s.sha256 + ")\n";
  if (!s.valid)
    out += "Az aláírás érvénytelen: a fájl az aláírása óta megváltozott (" + s.problem + ").\n";
  else if (!s.wholefile)
    out += "Az aláírás érvényes, de a fájlhoz az aláírása után hozzáírtak.\n";
  else
    out += "Az aláírás érvényes: a fájl az aláírása óta nem változott.\n";
  return out;
}

}  // namespace dosber
