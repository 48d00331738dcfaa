#pragma once
// The office's electronic signature on the documents it issues: a PKCS#12
// certificate with its key, a PDF signed in an incremental update of its
// own (a CAdES detached CMS signature over the file's bytes but the
// signature itself), and what a signed file says of its signature.
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace dosber {

// A signing certificate and its private key, with the chain the file holds.
class signingkey {
 public:
  // Reads a PKCS#12 file (.p12, .pfx). Throws a failure in Hungarian that
  // names the file when it cannot be read, is no PKCS#12 file, the password
  // is wrong, it holds no key with its certificate, the certificate is not
  // valid now, or it is not meant for digital signatures.
  static signingkey load(const std::string& path, const std::string& password);
  // The same of the file's bytes (path names it in the messages).
  static signingkey frombytes(std::string_view bytes, const std::string& password, const std::string& path);
  // The certificate's subject ("CN=Kovács Anna, O=Bérügyi Iroda, C=HU"), its
  // common name (the subject where it has none), and the SHA-256 of its DER
  // bytes in lower-case hex.
  const std::string& subject() const;
  const std::string& name() const;
  const std::string& sha256() const;
  // When the certificate stops being valid.
  std::time_t notafter() const;

  struct parts;
  const parts& inside() const { return *parts_; }

 private:
  std::shared_ptr<const parts> parts_;
};

// What a signature tells besides the signer: why and where, and when.
struct signingfacts {
  std::string reason;    // "Kiadott dokumentum, iktatószám 2026/000123"
  std::string location;  // the issuer's place; may be empty
  std::time_t when = 0;  // 0: now
};

// "Kiadott dokumentum, iktatószám 2026/000123" ("Kiadott dokumentum" without a serial).
std::string signingreason(const std::string& serial);

// The PDF bytes signed: an incremental update that adds the signature, its
// invisible field on the first page and the form that holds it. Throws a
// failure when the file's structure is not one this program wrote.
std::string signpdf(std::string_view pdf, const signingkey& key, const signingfacts& facts);

// The last signature of a PDF file, as read from it.
struct pdfsignature {
  bool present = false;    // the file has a signature
  bool valid = false;      // its bytes are those signed: the digest and the signature agree
  bool wholefile = false;  // the signed bytes reach the file's end: nothing was added after signing
  std::string signer;      // the signing certificate's common name
  std::string subject;     // and its subject
  std::string sha256;      // and the SHA-256 of its DER bytes
  std::string time;        // the signing time the file gives, "2026.12.13. 14:05:09"
  std::string reason, location;
  std::string problem;  // why it is not valid, where it is not
};
// Never fails on bytes that are no PDF: present is false then.
pdfsignature readsignature(std::string_view pdf);

// The lines verify prints of a signature: who signed it and when, and
// whether the file was changed after signing; empty without a signature.
std::string signaturetext(const pdfsignature& s);

}  // namespace dosber
