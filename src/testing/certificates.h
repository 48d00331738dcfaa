#pragma once
// Certificates for the tests of signed documents: a CA of the tests' own and
// signers it certifies, written as PKCS#12 files as offices receive them.
#include <string>

namespace dosber {

enum class testcertificate {
  valid,        // valid now, for digital signatures and non-repudiation
  expired,      // ended a month ago
  notyetvalid,  // begins in a month
  encryption,   // valid, but its key usage is key encipherment only
};

// Writes a PKCS#12 file with the signer's key, its certificate and the CA's
// certificate, protected by password; the signer's common name is name
// (O=Bérügyi Iroda, C=HU). Throws std::runtime_error when it cannot.
void writetestcertificate(const std::string& path, testcertificate kind, const std::string& password,
                          const std::string& name = "Kovács Anna");

// The CA's certificate in PEM, for tools that check a signature's chain.
std::string testcapem();

}  // namespace dosber
