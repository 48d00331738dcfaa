/*
 * Makes RSA keys and X.509 certificates with OpenSSL for tests of signed documents. ca() builds a
 * self-signed CA once per process. writetestcertificate issues a leaf certificate signed by that
 * CA for a key shared by all calls, with validity and key usage chosen by kind. It packs the key,
 * the leaf certificate and the CA certificate into a DER-encoded PKCS#12 file. testcapem returns
 * that same CA certificate in PEM, so a chain check built from it accepts every leaf written by
 * the same process.
 */
#include "testing/certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include "base/platform.h"

namespace dosber {
namespace {

// Validity is given as offsets in seconds from now, which X509_gmtime_adj adds to the current
// time.
constexpr long day = 24L * 60 * 60;

EVP_PKEY* newkey() {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  if (!key) throw std::runtime_error("the test key cannot be made");
  return key;
}

// Issuer and subject go into the context because the key identifier extensions are derived from
// them. X509_add_ext stores its own copy, so the built extension is freed here.
void extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext || !X509_add_ext(cert, ext, -1)) throw std::runtime_error("the test certificate's extension");
  X509_EXTENSION_free(ext);
}

// Version value 2 means X.509 v3, which extensions require. from and until are offsets from now in
// seconds. The certificate comes back unsigned and without an issuer name, which callers set.
X509* newcertificate(EVP_PKEY* key, const std::string& name, long from, long until, long serial) {
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert), from);
  X509_gmtime_adj(X509_getm_notAfter(cert), until);
  X509_set_pubkey(cert, key);
  X509_NAME* subject = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(subject, "C", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("HU"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Bérügyi Iroda"), -1,
                             -1, 0);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1,
                             0);
  return cert;
}

// The tests' CA, made once.
struct authority {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};
// call_once makes concurrent first callers wait for a single CA. Its key and certificate are never
// freed and stay valid for the whole process. The CA is valid from a day ago for ten years.
authority& ca() {
  static authority a;
  static std::once_flag made;
  std::call_once(made, [] {
    a.key = newkey();
    a.cert = newcertificate(a.key, "Bérügyi Iroda teszt-hitelesítője", -day, 3650 * day, 1);
    // The issuer is set to the CA's own subject, so the CA is self-signed.
    X509_set_issuer_name(a.cert, X509_get_subject_name(a.cert));
    extension(a.cert, a.cert, NID_basic_constraints, "critical,CA:TRUE");
    extension(a.cert, a.cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    extension(a.cert, a.cert, NID_subject_key_identifier, "hash");
    X509_sign(a.cert, a.key, EVP_sha256());
  });
  return a;
}

}  // namespace

void writetestcertificate(const std::string& path, testcertificate kind, const std::string& password,
                          const std::string& name) {
  authority& a = ca();
  static std::mutex keys;
  static EVP_PKEY* signerkey = nullptr;  // one key serves every signer
  // Serials are raised under the mutex, so leaf serials start at 101 and differ from each other
  // and from the CA's serial 1.
  static long serial = 100;
  long number = 0;
  {
    std::lock_guard<std::mutex> guard(keys);
    if (!signerkey) signerkey = newkey();
    number = ++serial;
  }
  // A valid or encryption certificate runs from yesterday for a year. An expired one ran from 400
  // to 30 days ago. A not-yet-valid one runs from 30 to 400 days ahead.
  long from = -day, until = 365 * day;
  if (kind == testcertificate::expired) from = -400 * day, until = -30 * day;
  if (kind == testcertificate::notyetvalid) from = 30 * day, until = 400 * day;
  X509* cert = newcertificate(signerkey, name, from, until, number);
  X509_set_issuer_name(cert, X509_get_subject_name(a.cert));
  extension(cert, a.cert, NID_basic_constraints, "CA:FALSE");
  extension(
      cert, a.cert, NID_key_usage,
      kind == testcertificate::encryption ? "critical,keyEncipherment" : "critical,digitalSignature,nonRepudiation");
  extension(cert, a.cert, NID_authority_key_identifier, "keyid");
  // The leaf is signed with the CA's key, not the signer's.
  X509_sign(cert, a.key, EVP_sha256());
  STACK_OF(X509)* chain = sk_X509_new_null();
  sk_X509_push(chain, a.cert);
  // The zero arguments select PKCS12_create's default algorithms, iteration counts and key type,
  // and name becomes the friendly name.
  PKCS12* p12 = PKCS12_create(password.c_str(), name.c_str(), signerkey, cert, chain, 0, 0, 0, 0, 0);
  // Only the stack is freed; a.cert stays owned by the CA.
  sk_X509_free(chain);
  X509_free(cert);
  if (!p12) throw std::runtime_error("the test PKCS#12 file cannot be made");
  unsigned char* der = nullptr;
  int n = i2d_PKCS12(p12, &der);
  PKCS12_free(p12);
  std::FILE* f = openfile(path, "wb");
  // The file is closed even when the write failed, and a failed close also counts as a failed
  // write.
  bool written = f && n > 0 && std::fwrite(der, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
  if (f) written = std::fclose(f) == 0 && written;
  OPENSSL_free(der);
  if (!written) throw std::runtime_error("the test PKCS#12 file cannot be written: " + path);
}

std::string testcapem() {
  BIO* out = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(out, ca().cert);
  char* data = nullptr;
  long n = BIO_get_mem_data(out, &data);
  std::string pem(data, static_cast<size_t>(n));
  BIO_free(out);
  return pem;
}

}  // namespace dosber
