// Documents signed with the office's certificate: each kind valid for a
// reader outside the program, a changed byte found, every fault of the
// certificate told with nothing issued, and what verify says of a signature.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/platform.h"
#include "register/documentregister.h"
#include "register/sha256.h"
#include "registertesting.h"
#include "report/issue.h"
#include "report/pdflist.h"
#include "report/signature.h"
#include "testing/certificates.h"

using namespace dosber;
using namespace dosber::testing;

namespace {

// The one password every test certificate is written with; runsigned passes it by default, so only
// a case that passes another one, such as "rossz", tests a wrong password.
const std::string password = "titok 123";

// Runs the command-line program through the shell with DOSBER_ROOT set to the test's root, the
// viewer turned off and the certificate password in DOSBER_SIGN_PASSWORD; root and password are
// each placed inside single quotes in the command.
commandresult runsigned(const std::string& args, const std::string& root, const std::string& pass = password) {
  return capture("DOSBER_ROOT='" + root + "' DOSBER_NO_VIEWER=1 DOSBER_SIGN_PASSWORD='" + pass + "' " +
                 std::string(DOSBER_CLI) + " " + args);
}

// Writes a PKCS#12 file of the given kind under the shared password and returns its path; distinct
// names let several kinds stand in one folder, as the fault test needs.
std::string certificate(const tempfolder& t, testcertificate kind = testcertificate::valid,
                        const std::string& name = "cert.p12") {
  std::string path = t / name;
  writetestcertificate(path, kind, password);
  return path;
}

// What poppler's checker says of a file's signature.
std::string pdfsig(const std::string& path) { return capture("pdfsig '" + path + "' 2>&1").out; }

// XOR with 0x01 flips the lowest bit, so the byte always changes: 0x61 becomes 0x60. The position
// must lie inside the file.
void flipbyte(const std::string& path, size_t at) {
  std::string bytes = readfile(path);
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  savefile(path, bytes);
}

}  // namespace

TEST(signature, everyKindOfDocumentIsSignedAndValidOutside) {
  DOSBER_NEEDS_PDFTOOLS();
  tempfolder t;
  std::string cert = certificate(t), sample = DOSBER_SAMPLE, root = t / "root";
  std::string folder = sample + "/ber99/kalibra";
  struct kind {
    std::string args, file;
  };
  // An empty file marks the cards command, which writes a whole folder of documents rather than
  // one named file.
  const kind kinds[] = {
      {"card " + folder + " --azon 16101052202 --output '" + (t / "card.pdf") + "'", t / "card.pdf"},
      {"cards " + folder + " --output-dir '" + (t / "cards") + "'", ""},
      {"person-cards " + sample + " --azon 16101052202 --output '" + (t / "person.pdf") + "'", t / "person.pdf"},
      {"summary " + sample + " --azon 16101052202 --place Szeged --issuer 'Kovács Anna' --output '" +
           (t / "summary.pdf") + "'",
       t / "summary.pdf"},
  };
  for (const kind& k : kinds) {
    commandresult r = runsigned(k.args + " --sign '" + cert + "'", root);
    ASSERT_EQ(r.status, 0) << k.args << "\n" << r.out;
    std::vector<std::string> files{k.file};
    // For the folder case every file written into cards is checked, and more than three are
    // required.
    if (k.file.empty()) {
      files.clear();
      for (const auto& e : std::filesystem::directory_iterator(fspath(t / "cards")))
        files.push_back(utf8path(e.path()));
      ASSERT_GT(files.size(), 3u);
    }
    for (const std::string& f : files) {
      std::string said = pdfsig(f);
      // poppler must accept the signature, name the certificate's common name, see a detached
      // CAdES signature and find the signed byte ranges covering the whole file.
      EXPECT_NE(said.find("Signature Validation: Signature is Valid."), std::string::npos) << f << "\n" << said;
      EXPECT_NE(said.find("Signer Certificate Common Name: Kovács Anna"), std::string::npos) << said;
      EXPECT_NE(said.find("ETSI.CAdES.detached"), std::string::npos) << said;
      EXPECT_NE(said.find("Total document signed"), std::string::npos) << said;
      // qpdf --check must also exit 0 on the signed file.
      EXPECT_EQ(capture("qpdf --check '" + f + "'").status, 0) << f;
      pdfsignature s = readsignature(readfile(f));
      // The program's own reader must agree with poppler: valid, and covering every byte.
      EXPECT_TRUE(s.valid && s.wholefile) << s.problem;
      // The reason carries the register number, beginning with the current year and a slash.
      EXPECT_NE(s.reason.find("Kiadott dokumentum, iktatószám " + std::to_string(yearnowfortest()) + "/"),
                std::string::npos)
          << s.reason;
    }
  }
  // The summary names its signer under the issuer; the others the place.
  EXPECT_NE(capture("pdftotext '" + (t / "summary.pdf") + "' -").out.find("Elektronikusan aláírta: Kovács Anna"),
            std::string::npos);
  // The location comes from the --place option given to the summary command.
  EXPECT_EQ(readsignature(readfile(t / "summary.pdf")).location, "Szeged");
  // The register knows the signed files and their signer.
  std::unique_ptr<documentregister> reg =
      openregister(root + "/Params/Veltor/dosber-register.sqlite", registeraccess::read);
  // The register is looked up by the SHA-256 of the file's bytes as written, so exactly one entry
  // must match; a signersha256 of 64 characters is a SHA-256 in hexadecimal.
  std::vector<registerentry> found = reg->findbysha256(sha256hex(readfile(t / "card.pdf")));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].signeddocument);
  EXPECT_NE(found[0].signer.find("CN=Kovács Anna"), std::string::npos) << found[0].signer;
  EXPECT_EQ(found[0].signersha256.size(), 64u);
}

TEST(signature, aChangedByteOrAnAddedUpdateIsFound) {
  DOSBER_NEEDS_PDFTOOLS();
  tempfolder t;
  std::string cert = certificate(t), root = t / "root", file = t / "card.pdf";
  commandresult r = runsigned("card " + std::string(DOSBER_SAMPLE) + "/ber99/kalibra --azon 16101052202 --output '" +
                                  file + "' --sign '" + cert + "'",
                              root);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string bytes = readfile(file);
  std::string verified = runsigned("verify '" + file + "'", root).out;
  EXPECT_NE(verified.find("Elektronikusan aláírta: Kovács Anna, " + std::to_string(yearnowfortest()) + "."),
            std::string::npos)
      << verified;
  EXPECT_NE(verified.find("Az aláírás érvényes: a fájl az aláírása óta nem változott."), std::string::npos);

  // A byte of the page's text changed: invalid for any reader, and no issued document.
  std::string changed = t / "changed.pdf";
  savefile(changed, bytes);
  // The byte twenty past the first occurrence of "stream" lies inside the signed byte ranges, so
  // the digest no longer matches.
  flipbyte(changed, bytes.find("stream") + 20);
  std::string said = pdfsig(changed);
  EXPECT_NE(said.find("Signature Validation: Digest Mismatch."), std::string::npos) << said;
  EXPECT_FALSE(readsignature(readfile(changed)).valid);
  commandresult v = runsigned("verify '" + changed + "'", root);
  // verify exits with status 1 on a changed file.
  EXPECT_EQ(v.status, 1);
  EXPECT_NE(v.out.find("Az aláírás érvénytelen: a fájl az aláírása óta megváltozott"), std::string::npos) << v.out;

  // Bytes added after the signature: what was signed is intact, the file is not.
  std::string added = t / "added.pdf";
  // Text appended after the signed bytes leaves every signed range intact: the signature stays
  // valid, but wholefile turns false and verify names the appended bytes.
  savefile(added, bytes + "% hozzáírva\n");
  pdfsignature s = readsignature(readfile(added));
  EXPECT_TRUE(s.valid);
  EXPECT_FALSE(s.wholefile);
  EXPECT_NE(runsigned("verify '" + added + "'", root).out.find("a fájlhoz az aláírása után hozzáírtak"),
            std::string::npos);
}

// Each fault is tried twice: through signingkey::load directly and through the card command.
// Messages are matched as substrings, so the cases whose text goes on with a date or reason give
// only its start.
TEST(signature, everyCertificateFaultIsToldAndNothingIsIssued) {
  tempfolder t;
  std::string good = certificate(t);
  // A PEM text with a certificate header, which is not a PKCS#12 file.
  std::string notpkcs12 = t / "cert.pem";
  savefile(notpkcs12, "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
  struct fault {
    std::string file, pass, message;
  };
  const fault faults[] = {
      {good, "rossz", "Az aláíró tanúsítvány jelszava hibás: " + good},
      {certificate(t, testcertificate::expired, "expired.p12"), password,
       "Az aláíró tanúsítvány lejárt (érvényességének vége: "},
      {certificate(t, testcertificate::notyetvalid, "later.p12"), password,
       "Az aláíró tanúsítvány még nem érvényes (érvényességének kezdete: "},
      {certificate(t, testcertificate::encryption, "encryption.p12"), password,
       "Az aláíró tanúsítvány nem digitális aláírásra szól (a kulcshasználata nem engedi): "},
      {notpkcs12, password, "Az aláíró tanúsítvány fájlja nem PKCS#12-fájl (.p12, .pfx): " + notpkcs12},
      {t / "missing.p12", password, "Az aláíró tanúsítvány nem olvasható ("},
  };
  std::string root = t / "root", out = t / "card.pdf";
  for (const fault& f : faults) {
    EXPECT_NE(told([&] { signingkey::load(f.file, f.pass); }).find(f.message), std::string::npos) << f.message;
    commandresult r = runsigned("card " + std::string(DOSBER_SAMPLE) + "/ber99/kalibra --azon 16101052202 --output '" +
                                    out + "' --sign '" + f.file + "'",
                                root, f.pass);
    EXPECT_EQ(r.status, 1) << f.message;
    EXPECT_NE(r.out.find(f.message), std::string::npos) << r.out;
    // The same output path serves every case, so a document left by any failure would also show up
    // in the cases after it.
    EXPECT_FALSE(std::filesystem::exists(fspath(out))) << f.message;
  }
#ifndef _WIN32  // where the root is the test's folder
  // Nothing was entered either: the register was not even made.
  EXPECT_FALSE(std::filesystem::exists(fspath(root + "/Params/Veltor/dosber-register.sqlite")));
  // The settings file names the certificate where no --sign is given.
  std::filesystem::create_directories(fspath(root + "/Params/Veltor"));
  // faults[1] is the expired certificate; named in the settings file, it is used when no --sign is
  // given, and the same expiry message must stop the command.
  savefile(root + "/Params/Veltor/veltor.par", "[exepar]\naláíró tanúsítvány=" + faults[1].file + "\n");
  commandresult r = runsigned(
      "card " + std::string(DOSBER_SAMPLE) + "/ber99/kalibra --azon 16101052202 --output '" + out + "'", root);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("lejárt"), std::string::npos) << r.out;
#endif
}

TEST(signature, aSignatureThatCannotBeMadeLeavesTheFileUnwritten) {
  tempfolder t;
  signingkey key = signingkey::load(certificate(t), password);
  // A document signed in the program is valid; bytes that are no PDF of
  // this program's are refused, and the writer writes nothing.
  std::unique_ptr<tpdflist> d = smalldocument("Aláírt oldal", 2);
  // Signs a rendered two-page document in memory, with the reason and the location that
  // readsignature must read back.
  std::string signedpdf = signpdf(d->render(), key, {"Kiadott dokumentum", "Budapest", 0});
  pdfsignature s = readsignature(signedpdf);
  EXPECT_TRUE(s.valid && s.wholefile) << s.problem;
  EXPECT_EQ(s.signer, "Kovács Anna");
  EXPECT_EQ(s.sha256, key.sha256());
  EXPECT_EQ(s.location, "Budapest");
  // Bytes that start with a PDF header but are not a document written by this program are refused
  // with this message.
  EXPECT_NE(told([&] { signpdf("%PDF-1.5\nnem PDF", key, {}); }).find("A dokumentum nem írható alá"),
            std::string::npos);
  // A signed file cannot be signed again in place of its form.
  EXPECT_NE(told([&] { signpdf(signedpdf, key, {}); }).find("már van űrlap"), std::string::npos);
  // A beforesaving hook that throws stands for a signature that fails at save time; the test
  // expects savetofile to pass the message to onmessage, leave saved false and write no file.
  d->beforesaving = [](std::string) -> std::string { throw failure("A dokumentum nem írható alá (teszt)"); };
  std::string said;
  d->onmessage = [&said](const std::string& m) { said = m; };
  d->savetofile(t / "x.pdf");
  EXPECT_FALSE(d->saved);
  EXPECT_EQ(said, "A dokumentum nem írható alá (teszt)");
  EXPECT_FALSE(std::filesystem::exists(fspath(t / "x.pdf")));
  // Bytes that are no PDF, or a PDF without a signature, have none to read.
  for (std::string_view bytes : {std::string_view(""), std::string_view("/ByteRange [0 5 1000 3]"),
                                 std::string_view("1 0 obj << /ByteRange [0 1 2 3] /Contents <zz> >> endobj")})
    EXPECT_FALSE(readsignature(bytes).valid);
  // A rendered document that was never signed has no signature at all: present is false.
  EXPECT_FALSE(readsignature(d->render()).present);
}
