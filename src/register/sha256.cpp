/*
 * Computes SHA-256 with nettle as 64 lower-case hex digits, either of bytes in memory or of a file
 * read in 64 KiB blocks; both finish through hexdigest.
 */
#include "register/sha256.h"

#include <nettle/sha2.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/platform.h"

namespace dosber {
namespace {

std::string hexdigest(sha256_ctx& ctx) {
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * sizeof digest);
  for (uint8_t b : digest) {
    // Each byte becomes two digits, high nibble first: 0x3a gives "3a".
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

}  // namespace

std::string sha256hex(std::string_view bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  return hexdigest(ctx);
}

std::string sha256file(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(openfile(path, "rb"), std::fclose);
  if (!file) throw failure("A fájl nem olvasható (" + systemreason(errno) + ")", path);
  sha256_ctx ctx;
  sha256_init(&ctx);
  std::vector<uint8_t> buffer(1 << 16);
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) sha256_update(&ctx, n, buffer.data());
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart, so a
  // failed read throws instead of hashing a shortened file.
  if (std::ferror(file.get())) throw failure("A fájl nem olvasható (" + systemreason(errno) + ")", path);
  return hexdigest(ctx);
}

}  // namespace dosber
