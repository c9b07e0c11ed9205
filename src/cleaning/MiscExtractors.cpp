// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/MiscExtractors.h"

#include <openssl/evp.h>

#include "cleaning/MiscFields.h"
#include "cleaning/MiscSettings.h"
#include "engine/runtime/Errors.h"

namespace brenvik {

std::string_view TAddressPartExtractor::Extract(std::string_view line) const noexcept {
  size_t start = 0, end = 0;
  if (!FindAddressField(line, start, end)) return {};
  const size_t at = line.find('@');
  if (domain_) return multiColumn_ ? line.substr(at + 1, end - at - 1) : line.substr(at + 1);
  return multiColumn_ ? line.substr(start, at - start) : line.substr(0, at);
}

bool TFieldExtractor::Extract(std::string_view line, std::string& out) {
  size_t count = 0;
  char delimiter = 0;
  size_t start = 0;
  // At most kMaxFields parts are split off; text after the last part's delimiter is ignored.
  while (count < kMaxFields) {
    const size_t end = ExtractFieldEnd(line, start);
    parts_[count++] = line.substr(start, end - start);
    if (end >= line.size()) break;
    if (delimiter == 0) delimiter = line[end];
    start = end + 1;
  }
  if (delimiter == 0) delimiter = ',';
  out.clear();
  bool first = true;
  for (const int field : fields_) {
    // A negative or too large field number is left out with all_, else written empty: fields {0,
    // 5} of "a,b" give "a," without all_ and "a" with it.
    const bool has = field >= 0 && static_cast<size_t>(field) < count;
    if (!has && all_) continue;
    if (!first) out.push_back(delimiter);
    first = false;
    if (has) out.append(parts_[field]);
  }
  return !out.empty();
}

// Owns the digest context reused for every line and freed with the extractor; Md points to a
// static OpenSSL digest and is not freed.
struct THashExtractor::TContext {
  const EVP_MD* Md = nullptr;
  EVP_MD_CTX* Context = nullptr;
  ~TContext() {
    if (Context) EVP_MD_CTX_free(Context);
  }
};

THashExtractor::THashExtractor(int hashKind, std::string_view salt, bool hexPrefix, int format,
                               bool multiColumn)
    : context_(std::make_unique<TContext>()),
      salt_(salt.substr(0, kMaxSalt)),
      hexPrefix_(hexPrefix),
      format_(format),
      multiColumn_(multiColumn) {
  // Any unknown hash kind falls back to MD5.
  switch (hashKind) {
    case hashSHA1:
      context_->Md = EVP_sha1();
      break;
    case hashSHA256:
      context_->Md = EVP_sha256();
      break;
    case hashSHA512:
      context_->Md = EVP_sha512();
      break;
    default:
      context_->Md = EVP_md5();
      break;
  }
  context_->Context = EVP_MD_CTX_new();
  if (!context_->Context) throw EBrenvikError("Out of memory");
}

THashExtractor::~THashExtractor() = default;

void THashExtractor::Compute(std::string_view address) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_MD_CTX* context = context_->Context;
  // The salt is hashed before the address; Init resets the shared context, so one context serves
  // every line. Any failing step throws.
  if (EVP_DigestInit_ex(context, context_->Md, nullptr) != 1 ||
      EVP_DigestUpdate(context, salt_.data(), salt_.size()) != 1 ||
      EVP_DigestUpdate(context, address.data(), address.size()) != 1 ||
      EVP_DigestFinal_ex(context, digest, &size) != 1)
    throw EBrenvikError("The digest could not be computed.");
  static constexpr char kHex[] = "0123456789abcdef";
  hex_.clear();
  if (hexPrefix_) hex_.append("0x");
  // Two lowercase hex digits per byte, high nibble first: a SHA-256 digest gives 64 characters, 66
  // with the prefix.
  for (unsigned int i = 0; i < size; ++i) {
    hex_.push_back(kHex[digest[i] >> 4]);
    hex_.push_back(kHex[digest[i] & 15]);
  }
}

bool THashExtractor::Extract(std::string_view line, std::string& out) {
  size_t start = 0, end = 0;
  if (!FindAddressField(line, start, end)) return false;
  // Without multiColumn the whole line is hashed, yet a line without "@" is still skipped.
  if (!multiColumn_) {
    start = 0;
    end = line.size();
  }
  const std::string_view address = line.substr(start, end - start);
  Compute(address);
  out.clear();
  switch (format_) {
    case hfEmailHash:
      out.append(address).append(",").append(hex_);
      break;
    case hfSourceLineHash:
      out.append(line).append(",").append(hex_);
      break;
    case hfHashEmail:
      out.append(hex_).append(",").append(address);
      break;
    case hfHashSourceLine:
      out.append(hex_).append(",").append(line);
      break;
    case hfHashSourceWithoutEmail:
      // The text before the address field is dropped; without multiColumn end is the line size, so
      // only the digest is written.
      out.append(hex_).append(line.substr(end));
      break;
    default:
      out.append(hex_);
      break;
  }
  return true;
}

}  // namespace brenvik
