// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/sort/TempFile.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "engine/runtime/Errors.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brenvik {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Field ends: Translate has already turned every configured delimiter into ",", so only "," and
// TAB need a test here; TAB counts even when it is not in Delimiters.
bool IsDelimiter(char c) {
  return c == ',' || c == '\t';
}

// Only 0-9 and a-f pass, so a key in upper-case hex is not taken as a digest and gets hashed; an
// empty range passes.
bool IsLowerHex(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!((p[i] >= '0' && p[i] <= '9') || (p[i] >= 'a' && p[i] <= 'f'))) return false;
  return true;
}

}  // namespace

uint32_t ParseNumberKey(const char* p, size_t n) {
  if (n == 0) return 0;
  uint64_t value = 0;
  uint64_t part = 0;
  int dots = 0;
  bool digits = false;
  for (size_t i = 0; i < n; ++i) {
    const char c = p[i];
    if (c >= '0' && c <= '9') {
      part = part * 10 + static_cast<uint64_t>(c - '0');
      // Keeps each part within 32 bits, so the multiply never overflows and the plain-number cast
      // keeps the value.
      if (part > 0xFFFFFFFFu) return 0;
      digits = true;
    } else if (c == '.') {
      // A dot needs a digit before it (".1" and "1..2" fail), at most three dots are allowed, and
      // each finished part must be at most 255.
      if (!digits || ++dots > 3 || part > 255) return 0;
      value = (value << 8) | part;
      part = 0;
      digits = false;
    } else {
      return 0;
    }
  }
  // A text that ends in a dot, such as "1.2.", is invalid.
  if (!digits) return 0;
  if (dots == 0) return static_cast<uint32_t>(part);
  // The last dotted part has the same 255 limit; a plain number only has the 32-bit one.
  if (part > 255) return 0;
  return static_cast<uint32_t>((value << 8) | part);
}

namespace {

// The first CR or LF in [p, end), or end.
inline char* FindLineEnd(char* p, char* end) {
#if defined(__SSE2__)
  // Sixteen bytes are compared with CR and LF at once; the lowest set bit of the mask is the first
  // line end. The byte loop below finishes the last 15 bytes or fewer, and all bytes in builds
  // without SSE2.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  for (; p < end; ++p)
    if (*p == '\r' || *p == '\n') return p;
  return end;
}

}  // namespace

// The digest lengths are twice the digest sizes in bytes (16, 20, 32, 64), because AppendKeyText
// writes two hex digits per byte; keyNumber writes 8 hex digits and keyPadded 20 bytes.
uint16_t KeyTextLength(int keyType) noexcept {
  switch (keyType) {
    case keyMD5:
      return 32;
    case keySHA1:
      return 40;
    case keySHA256:
      return 64;
    case keySHA512:
      return 128;
    case keyNumber:
      return 8;
    case keyPadded:
      return 20;
    default:
      return 0;
  }
}

// Holds the chosen algorithm, one context reused for every line, and the digest size; the context
// is freed when the keyer goes.
struct TLineKeyer::TDigest {
  const EVP_MD* Md = nullptr;
  EVP_MD_CTX* Context = nullptr;
  size_t Size = 0;
  ~TDigest() {
    if (Context) EVP_MD_CTX_free(Context);
  }
};

// The map starts as identity with 0 turned into a blank. onlyZero_ stays true only when no
// delimiter other than 0 and "," is given, which lets Translate use its memchr path.
TLineKeyer::TLineKeyer(const TLineKeyOptions& options) : options_(options) {
  for (int i = 0; i < 256; ++i) translation_[i] = static_cast<unsigned char>(i);
  translation_[0] = ' ';
  for (const char c : options_.Delimiters) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != 0 && byte != ',') {
      translation_[byte] = ',';
      onlyZero_ = false;
    }
  }
  // Only the four digest types get a TDigest. AppendKeyText reads digest_ for any type up to
  // keySHA512; keyNone never gets there because Apply returns first.
  if (options_.KeyType >= keyMD5 && options_.KeyType <= keySHA512) {
    digest_ = std::make_unique<TDigest>();
    switch (options_.KeyType) {
      case keyMD5:
        digest_->Md = EVP_md5();
        break;
      case keySHA1:
        digest_->Md = EVP_sha1();
        break;
      case keySHA256:
        digest_->Md = EVP_sha256();
        break;
      default:
        digest_->Md = EVP_sha512();
        break;
    }
    digest_->Size = static_cast<size_t>(EVP_MD_get_size(digest_->Md));
    digest_->Context = EVP_MD_CTX_new();
    if (!digest_->Context) throw EBrenvikError("Out of memory");
    // The lower-cased copy is at most one line long, since a key lies inside its line.
    if (options_.LowerCaseAddresses) lowered_ = std::make_unique_for_overwrite<char[]>(kMaxLineLength);
  }
}

TLineKeyer::~TLineKeyer() = default;

void TLineKeyer::Translate(char* data, size_t length) const noexcept {
  // When only byte 0 changes, memchr jumps between zero bytes instead of mapping every byte.
  if (onlyZero_) {
    char* p = data;
    char* const end = data + length;
    while ((p = static_cast<char*>(std::memchr(p, 0, static_cast<size_t>(end - p)))) != nullptr) *p++ = ' ';
    return;
  }
  for (size_t i = 0; i < length; ++i)
    data[i] = static_cast<char>(translation_[static_cast<unsigned char>(data[i])]);
}

void TLineKeyer::Apply(char* text, size_t length, TLineRef& line) {
  // Cutting comes first, so every key is searched for only in the cut line, and the cut length is
  // the one stored.
  if (options_.CutAtDelimiter) {
    for (size_t i = 0; i < length; ++i)
      if (IsDelimiter(text[i])) {
        length = i;
        break;
      }
  }
  // This writes the 0 byte behind the line, which StoredLength counts. KeyMark holds a position
  // plus one, so 0 means that no key was found.
  text[length] = 0;
  line.Text = text;
  line.LineLength = static_cast<uint16_t>(length);
  line.StoredLength = static_cast<uint16_t>(length + 1);
  line.KeyMark = 0;
  line.KeyStart = 0;

  // Skips Column - 1 fields. For example, "a,b,c" with Column 3 ends with start 4, so KeyStart is
  // 4 and KeyMark 5. A line with fewer fields leaves KeyMark at 0; Column 1 always matches at 0.
  if (options_.Column >= 1) {
    size_t start = 0;
    bool found = true;
    for (int column = 1; column < options_.Column; ++column) {
      size_t i = start;
      while (i < length && !IsDelimiter(text[i])) ++i;
      if (i >= length) {
        found = false;
        break;
      }
      start = i + 1;
    }
    if (found) {
      line.KeyStart = static_cast<uint16_t>(start);
      line.KeyMark = static_cast<uint16_t>(start + 1);
    }
  } else if (options_.DomainKey) {
    const char* at = static_cast<const char*>(std::memchr(text, '@', length));
    if (at) {
      const size_t atPos = static_cast<size_t>(at - text);
      // KeyMark is the position just after the "@", plus one. With AddressField, KeyStart walks
      // back to the first byte after the preceding delimiter.
      line.KeyMark = static_cast<uint16_t>(atPos + 2);
      if (options_.AddressField) {
        size_t start = atPos;
        while (start > 0 && !IsDelimiter(text[start - 1])) --start;
        line.KeyStart = static_cast<uint16_t>(start);
      }
    }
  }

  if (options_.KeyType == keyNone) return;
  // A domain line without "@" still gets a key, taken from the field at KeyStart 0; only a missing
  // column means no key.
  if (options_.Column >= 1 && line.KeyMark == 0) return;  // no such column: no key
  size_t keyEnd = line.KeyStart;
  while (keyEnd < length && !IsDelimiter(text[keyEnd])) ++keyEnd;
  AppendKeyText(text, line, line.KeyStart, keyEnd);
}

// Key text goes behind the line's 0 byte, at text + LineLength + 1. That takes at most 1 + 128 + 1
// bytes, within kKeyRoom.
void TLineKeyer::AppendKeyText(char* text, TLineRef& line, size_t keyStart, size_t keyEnd) {
  const size_t n = keyEnd - keyStart;
  const char* key = text + keyStart;
  char* out = text + line.LineLength + 1;
  size_t outLength = 0;
  const int type = options_.KeyType;
  if (type <= keySHA512) {
    const size_t hexLength = 2 * digest_->Size;
    // A key that is already the right-length lower-case hex is compared where it stands. Nothing
    // is appended, so StoredLength stays length + 1.
    if (n == hexLength && IsLowerHex(key, n)) {
      line.KeyMark = static_cast<uint16_t>(keyStart + 1);
      return;  // already a digest: compared where it stands
    }
    // With a "0x" prefix, KeyStart and KeyMark move past the two prefix bytes.
    if (n == hexLength + 2 && key[0] == '0' && key[1] == 'x' && IsLowerHex(key + 2, hexLength)) {
      line.KeyStart = static_cast<uint16_t>(keyStart + 2);
      line.KeyMark = static_cast<uint16_t>(keyStart + 3);
      return;
    }
    // Lower-casing works on a copy, so the stored line keeps its case; it only happens when the
    // key holds "@".
    if (lowered_ && std::memchr(key, '@', n)) {
      for (size_t i = 0; i < n; ++i) {
        const char c = key[i];
        lowered_[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
      }
      key = lowered_.get();
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestInit_ex(digest_->Context, digest_->Md, nullptr) != 1 ||
        EVP_DigestUpdate(digest_->Context, key, n) != 1 ||
        EVP_DigestFinal_ex(digest_->Context, digest, &size) != 1)
      throw EBrenvikError("The digest of a line could not be computed.");
    // Digest bytes become lower-case hex, high nibble first, so they match keys that IsLowerHex
    // accepts in place.
    for (unsigned i = 0; i < size; ++i) {
      out[2 * i] = kHexDigits[digest[i] >> 4];
      out[2 * i + 1] = kHexDigits[digest[i] & 15];
    }
    outLength = 2 * size;
  } else if (type == keyNumber) {
    const uint32_t value = ParseNumberKey(key, n);
    // Eight hex digits, high nibble first, make text order equal numeric order; invalid numbers
    // become "00000000".
    for (int i = 0; i < 8; ++i) out[i] = kHexDigits[(value >> (28 - 4 * i)) & 15];
    outLength = 8;
  } else {
    // Keys are left-padded with '0' to 20 bytes, so "42" becomes eighteen zeros and "42", and
    // digit strings then compare like numbers; a key longer than 20 keeps only its first 20 bytes.
    const size_t m = n < 20 ? n : 20;
    std::memset(out, '0', 20 - m);
    std::memcpy(out + (20 - m), key, m);
    outLength = 20;
  }
  // For example, a 10-byte line with a SHA-1 key gets StoredLength 10 + 1 + 40 + 1 = 52, and its
  // marks point at the appended text.
  out[outLength] = 0;
  line.KeyStart = static_cast<uint16_t>(line.LineLength + 1);
  line.KeyMark = static_cast<uint16_t>(line.KeyStart + 1);
  line.StoredLength = static_cast<uint16_t>(line.LineLength + 1 + outLength + 1);
}

TTempFile::TTempFile(const TFileName& fileName, const TLineKeyOptions& keys, bool keepFile)
    : TTempFile(fileName, keys, keepFile, 0, UINT64_MAX) {}

TTempFile::TTempFile(const TFileName& fileName, const TLineKeyOptions& keys, bool keepFile, uint64_t begin,
                     uint64_t end)
    : fileName_(fileName), keepFile_(keepFile), keyer_(keys), offset_(begin), limit_(end) {
  handle_.Open(fileName_, TFileHandle::TMode::Read);
  size_ = handle_.Size();
  // Each byte is read into a buffer with one spare byte, so keying in place can write the 0 byte
  // behind a last line that has no line end.
  capacity_ = kReadSize;
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_ + 1);
  // Without this buffer, lines are keyed in place in buffer_.
  if (keyer_.NeedsRoom())
    lineBuffer_ = std::make_unique_for_overwrite<char[]>(TLineKeyer::kMaxLineLength + TLineKeyer::kKeyRoom);
}

TTempFile::~TTempFile() {
  Finish();
}

void TTempFile::Finish() noexcept {
  // Finish runs from Next at the end and from the destructor; once the handle is closed, later
  // calls do nothing.
  if (!handle_.IsOpen()) return;
  handle_ = TFileHandle();
  if (!keepFile_) FileSystem().Unlink(fileName_.c_str());
}

bool TTempFile::Refill() {
  // Unread bytes move to the front so the new read joins them; any line pointers into buffer_ are
  // then stale.
  if (pos_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  const size_t want =
      static_cast<size_t>(std::min<uint64_t>(capacity_ - end_, limit_ > offset_ ? limit_ - offset_ : 0));
  const size_t n = want == 0 ? 0 : handle_.ReadFullAt(buffer_.get() + end_, want, offset_);
  // Only the newly read bytes are translated, so each byte is translated once.
  keyer_.Translate(buffer_.get() + end_, n);
  offset_ += n;
  end_ += n;
  // A short read or reaching limit_ sets eof_; the bytes still in the buffer are read from there.
  if (n < want || offset_ >= limit_) eof_ = true;
  return n > 0;
}

bool TTempFile::Next() {
  for (;;) {
    char* const start = buffer_.get() + pos_;
    char* const end = buffer_.get() + end_;
    char* const lineEnd = FindLineEnd(start, end);
    if (lineEnd < end) {
      // A line end that is the last buffered byte may be the first half of a CR LF pair split
      // across reads. The loop refills first and recomputes its pointers, because Refill moves the
      // bytes.
      if (lineEnd + 1 == end && !eof_) {  // the pair partner may be in the next block
        Refill();
        continue;
      }
      size_t next = static_cast<size_t>(lineEnd - buffer_.get()) + 1;
      if (next < end_) {
        const char c = *lineEnd;
        const char partner = buffer_[next];
        // Only mixed pairs join into one line end; CR CR or LF LF leaves an empty line between
        // them.
        if ((c == '\r' && partner == '\n') || (c == '\n' && partner == '\r')) ++next;
      }
      rawStart_ = start;
      rawLength_ = static_cast<size_t>(lineEnd - start);
      pos_ = next;
      break;
    }
    if (eof_ || !handle_.IsOpen()) {
      // At the end of input, bytes without a line end form the last line.
      if (start < end) {
        rawStart_ = start;
        rawLength_ = static_cast<size_t>(end - start);
        pos_ = end_;
        break;
      }
      hasLine_ = false;
      Finish();
      return false;
    }
    // No line end within kMaxLineLength unread bytes means that the line is too long, so reading
    // stops here.
    if (static_cast<size_t>(end - start) > TLineKeyer::kMaxLineLength)
      throw EBrenvikError("A line of \"" + fileName_.string() + "\" is too long to be sorted.");
    Refill();
  }
  if (rawLength_ > TLineKeyer::kMaxLineLength)
    throw EBrenvikError("A line of \"" + fileName_.string() + "\" is too long to be sorted.");
  // In place, Apply writes its 0 byte over the line-end byte, or over the spare byte at the end of
  // input; pos_ is already past it.
  char* text = const_cast<char*>(rawStart_);
  // The copy leaves room for key text and keeps buffer_ as read.
  if (keyer_.NeedsRoom()) {
    std::memcpy(lineBuffer_.get(), rawStart_, rawLength_);
    text = lineBuffer_.get();
  }
  keyer_.Apply(text, rawLength_, line_);
  hasLine_ = true;
  return true;
}

uint64_t CountFileLines(const TFileName& fileName) {
  // With default options, nothing but byte 0 is translated and no keys are computed; the file is
  // kept.
  TTempFile file(fileName, TLineKeyOptions{}, true);
  uint64_t lines = 0;
  while (file.Next()) ++lines;
  return lines;
}

}  // namespace brenvik
