// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/io/InFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/runtime/MaybeLock.h"

namespace brenvik {

namespace {

constexpr unsigned kCR = 13;
constexpr unsigned kLF = 10;
constexpr size_t kInitialLineRoom = 256;

constexpr bool IsLineEnd(unsigned unit) noexcept {
  return unit == kCR || unit == kLF;
}
// The unit that completes a CR LF or LF CR pair with `unit`.
constexpr unsigned Partner(unsigned unit) noexcept {
  return kCR + kLF - unit;
}

// Bit i set when p[i] is CR or LF. REQUIRES: 16 readable bytes at p.
inline uint32_t LineEndMask16(const char* p) noexcept {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hit =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
  return static_cast<uint32_t>(_mm_movemask_epi8(hit));
#else
  uint32_t mask = 0;
  for (int i = 0; i < 16; ++i)
    if (p[i] == '\r' || p[i] == '\n') mask |= uint32_t{1} << i;
  return mask;
#endif
}

// Code units of 8-bit and UTF-8 files: scanned 16 bytes at a time.
struct TByteUnits {
  static constexpr size_t kSize = 1;
  static constexpr bool kUtf16 = false;
  static constexpr bool kBigEndian = false;

  static unsigned At(const char* p) noexcept { return static_cast<unsigned char>(*p); }

  // First CR or LF in [p, end), or end.
  static const char* FindEnd(const char* p, const char* end) noexcept {
    while (end - p >= 16) {
      if (const uint32_t mask = LineEndMask16(p)) return p + __builtin_ctz(mask);
      p += 16;
    }
    for (; p < end; ++p)
      if (*p == '\r' || *p == '\n') return p;
    return end;
  }

  // Last CR or LF in [begin, p), or nullptr.
  static const char* FindEndBackward(const char* begin, const char* p) noexcept {
    while (p - begin >= 16) {
      if (const uint32_t mask = LineEndMask16(p - 16)) return p - 16 + (31 - __builtin_clz(mask));
      p -= 16;
    }
    while (p > begin) {
      --p;
      if (*p == '\r' || *p == '\n') return p;
    }
    return nullptr;
  }
};

// 16-bit code units of UTF-16 files. REQUIRES: ranges hold whole units.
template <bool BigEndian>
struct TUtf16Units {
  static constexpr size_t kSize = 2;
  static constexpr bool kUtf16 = true;
  static constexpr bool kBigEndian = BigEndian;

  static unsigned At(const char* p) noexcept {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return BigEndian ? (unsigned{b[0]} << 8 | b[1]) : (unsigned{b[1]} << 8 | b[0]);
  }

  static const char* FindEnd(const char* p, const char* end) noexcept {
    for (; p < end; p += 2)
      if (IsLineEnd(At(p))) return p;
    return end;
  }

  static const char* FindEndBackward(const char* begin, const char* p) noexcept {
    while (p > begin) {
      p -= 2;
      if (IsLineEnd(At(p))) return p;
    }
    return nullptr;
  }
};

using TUtf16LEUnits = TUtf16Units<false>;
using TUtf16BEUnits = TUtf16Units<true>;

// Counts the lines of a text fed in pieces: one per line end (a CR LF or LF CR pair once, also
// across pieces) and one for a final line without a line end.
template <class TUnits>
class TLineEndCounter {
 public:
  void Feed(const char* data, size_t length) noexcept {
    constexpr size_t kUnit = TUnits::kSize;
    if (length == 0) return;
    const char* const end = data + length;
    // Offset of the last line end seen; -kUnit stands for the last unit of the piece before.
    ptrdiff_t previous = -static_cast<ptrdiff_t>(kUnit);
    for (const char* p = TUnits::FindEnd(data, end); p != end; p = TUnits::FindEnd(p + kUnit, end)) {
      const unsigned unit = TUnits::At(p);
      const ptrdiff_t offset = p - data;
      if (open_ != 0 && offset == previous + static_cast<ptrdiff_t>(kUnit) && unit == Partner(open_)) {
        open_ = 0;
      } else {
        ++count_;
        open_ = unit;
      }
      previous = offset;
    }
    endsWithText_ = previous != static_cast<ptrdiff_t>(length - kUnit);
    if (endsWithText_) open_ = 0;
  }

  int64_t Lines() const noexcept { return count_ + (endsWithText_ ? 1 : 0); }

 private:
  int64_t count_ = 0;
  unsigned open_ = 0;  // a line end the next unit may complete to a pair, or 0
  bool endsWithText_ = false;
};

// The same for bytes, 64 at a time: every CR and LF counts, except the second unit of a pair.
// A unit completes a pair when the unit before is its partner and not itself a completing
// one; only runs like CR LF CR need that rule bit by bit.
template <>
class TLineEndCounter<TByteUnits> {
 public:
  void Feed(const char* data, size_t length) noexcept {
    size_t i = 0;
    for (; i + 64 <= length; i += 64) Word(data + i, 64);
    if (i < length) Word(data + i, length - i);
  }

  int64_t Lines() const noexcept { return count_ + (endsWithText_ ? 1 : 0); }

 private:
  void Word(const char* p, size_t n) noexcept {
    uint64_t cr = 0;
    uint64_t lf = 0;
    if (n == 64) {
#if defined(__SSE2__)
      for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        cr |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))))}
              << (16 * k);
        lf |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))))}
              << (16 * k);
      }
#else
      ScalarMasks(p, n, cr, lf);
#endif
    } else {
      ScalarMasks(p, n, cr, lf);
    }
    const uint64_t ends = cr | lf;
    const uint64_t afterPartner = (lf & ((cr << 1) | lastCr_)) | (cr & ((lf << 1) | lastLf_));
    uint64_t second = afterPartner;
    if (afterPartner & ((afterPartner << 1) | lastSecond_)) {
      second = 0;
      for (uint64_t bits = afterPartner; bits; bits &= bits - 1) {
        const int at = __builtin_ctzll(bits);
        const uint64_t before = at == 0 ? lastSecond_ : (second >> (at - 1)) & 1;
        if (!before) second |= uint64_t{1} << at;
      }
    }
    count_ += __builtin_popcountll(ends) - __builtin_popcountll(second);
    const int last = static_cast<int>(n) - 1;
    lastCr_ = (cr >> last) & 1;
    lastLf_ = (lf >> last) & 1;
    lastSecond_ = (second >> last) & 1;
    endsWithText_ = ((ends >> last) & 1) == 0;
  }

  static void ScalarMasks(const char* p, size_t n, uint64_t& cr, uint64_t& lf) noexcept {
    for (size_t k = 0; k < n; ++k) {
      if (p[k] == '\r') cr |= uint64_t{1} << k;
      if (p[k] == '\n') lf |= uint64_t{1} << k;
    }
  }

  int64_t count_ = 0;
  uint64_t lastCr_ = 0;  // the last unit fed was a CR
  uint64_t lastLf_ = 0;
  uint64_t lastSecond_ = 0;  // ... completing a pair
  bool endsWithText_ = false;
};

// Locks two readers' locks (each optional) without risk of deadlock.
class TPairLock {
 public:
  TPairLock(const std::unique_ptr<std::mutex>& a, const std::unique_ptr<std::mutex>& b) {
    if (a) first_ = std::unique_lock(*a, std::defer_lock);
    if (b) second_ = std::unique_lock(*b, std::defer_lock);
    if (a && b)
      std::lock(first_, second_);
    else if (a)
      first_.lock();
    else if (b)
      second_.lock();
  }

 private:
  std::unique_lock<std::mutex> first_;
  std::unique_lock<std::mutex> second_;
};

}  // namespace

TInFile::TInFile(bool shared) {
  if (shared) lock_ = std::make_unique<std::mutex>();
  line_.resize(kInitialLineRoom);
}

TInFile::~TInFile() = default;

void TInFile::Open(const TFileName& fileName, uint64_t position, bool readFirst) {
  TMaybeLock guard(lock_);
  OpenUnlocked(fileName, position, readFirst);
}

void TInFile::OpenFile(const TFileName& fileName) {
  TMaybeLock guard(lock_);
  lineLength_ = 0;
  hasLine_ = false;
  lineCount_ = -1;
  bytesRead_ = 0;
  percent_ = 0;
  stopped_ = false;
  OpenUnlocked(fileName, 0, true);
}

void TInFile::Release() noexcept {
  file_ = TFileHandle();
  fileName_.clear();
  encoding_ = TTextEncoding::encAnsi;
  markLength_ = 0;
  textStart_ = 0;
  textEnd_ = 0;
  fileSize_ = 0;
  blockStart_ = 0;
  blockLength_ = 0;
  SetNoLine(0);
}

void TInFile::OpenUnlocked(const TFileName& fileName, uint64_t position, bool readFirst) {
  Release();
  if (fileName.empty()) {
    block_.reset();
    lineCount_ = -1;
    bytesRead_ = 0;
    percent_ = 0;
    return;
  }
  if (!block_) block_ = std::make_unique<char[]>(kBlockSize);
  file_.Open(fileName, TFileHandle::TMode::Read);
  fileName_ = fileName;
  fileSize_ = file_.Size();
  // A file of one byte is one line of one byte, whatever that byte is.
  if (fileSize_ > 1) {
    unsigned char head[16] = {};
    const size_t n = file_.ReadFullAt(head, sizeof head, 0);
    if (n >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
      encoding_ = TTextEncoding::encUtf16LE;
      markLength_ = 2;
    } else if (n >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
      encoding_ = TTextEncoding::encUtf16BE;
      markLength_ = 2;
    } else if (n >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
      encoding_ = TTextEncoding::encUtf8Bom;
      markLength_ = 3;
    }
  }
  textStart_ = markLength_;
  const bool utf16 = encoding_ == TTextEncoding::encUtf16LE || encoding_ == TTextEncoding::encUtf16BE;
  const uint64_t textBytes = fileSize_ > textStart_ ? fileSize_ - textStart_ : 0;
  // A trailing odd byte of a UTF-16 file is not a unit and is ignored.
  textEnd_ = textStart_ + (utf16 ? textBytes & ~uint64_t{1} : textBytes);
  SetNoLine(AlignPosition(position));
  if (readFirst) ReadLineUnlocked();
}

uint64_t TInFile::AlignPosition(uint64_t position) const noexcept {
  if (position <= textStart_) return textStart_;
  if (position >= textEnd_) return textEnd_;
  const bool utf16 = encoding_ == TTextEncoding::encUtf16LE || encoding_ == TTextEncoding::encUtf16BE;
  return utf16 ? textStart_ + ((position - textStart_) & ~uint64_t{1}) : position;
}

void TInFile::SetNoLine(uint64_t position) noexcept {
  lineStart_ = position;
  scanPos_ = position;
  hasLine_ = false;
  lineLength_ = 0;
}

bool TInFile::ReadLine() {
  TMaybeLock guard(lock_);
  return ReadLineUnlocked();
}

bool TInFile::ReadLine(std::string& text) {
  TMaybeLock guard(lock_);
  const bool hasLine = ReadLineUnlocked();
  text.assign(line_.data(), lineLength_);
  return hasLine;
}

bool TInFile::PrevLine() {
  TMaybeLock guard(lock_);
  return PrevLineUnlocked();
}

bool TInFile::Rewind() {
  TMaybeLock guard(lock_);
  SetNoLine(textStart_);
  return ReadLineUnlocked();
}

void TInFile::SeekEnd() {
  TMaybeLock guard(lock_);
  SetNoLine(textEnd_);
}

void TInFile::Truncate(size_t length) {
  TMaybeLock guard(lock_);
  if (length < lineLength_) lineLength_ = length;
}

std::string TInFile::LineText() const {
  TMaybeLock guard(lock_);
  return std::string(line_.data(), lineLength_);
}

bool TInFile::ReadLineUnlocked() {
  switch (encoding_) {
    case TTextEncoding::encUtf16LE:
      return ReadLineIn<TUtf16LEUnits>();
    case TTextEncoding::encUtf16BE:
      return ReadLineIn<TUtf16BEUnits>();
    default:
      return ReadLineIn<TByteUnits>();
  }
}

bool TInFile::PrevLineUnlocked() {
  switch (encoding_) {
    case TTextEncoding::encUtf16LE:
      return PrevLineIn<TUtf16LEUnits>();
    case TTextEncoding::encUtf16BE:
      return PrevLineIn<TUtf16BEUnits>();
    default:
      return PrevLineIn<TByteUnits>();
  }
}

char* TInFile::Reserve(size_t extra) {
  if (line_.size() - lineLength_ < extra) line_.resize(std::max(line_.size() * 2, lineLength_ + extra));
  return line_.data() + lineLength_;
}

template <class TUnits>
void TInFile::Append(const char* data, size_t length) {
  if (length == 0) return;
  if constexpr (TUnits::kUtf16) {
    char* out = Reserve(TUtf16Decoder::MaxOutput(length));
    lineLength_ += decoder_.Decode(data, length, out);
  } else {
    std::memcpy(Reserve(length), data, length);
    lineLength_ += length;
  }
}

template <class TUnits>
bool TInFile::ReadLineIn() {
  constexpr size_t kUnit = TUnits::kSize;
  uint64_t pos = scanPos_;
  if (pos >= textEnd_) {
    SetNoLine(textEnd_);
    return false;
  }
  lineStart_ = pos;
  lineLength_ = 0;
  decoder_.Reset(TUnits::kBigEndian);
  for (;;) {
    if (!BlockHolds(pos) && !LoadForward(pos)) break;  // the file has become shorter
    const char* const data = block_.get() + (pos - blockStart_);
    const char* const end = block_.get() + blockLength_;
    const char* const lineEnd = TUnits::FindEnd(data, end);
    Append<TUnits>(data, static_cast<size_t>(lineEnd - data));
    pos += static_cast<uint64_t>(lineEnd - data);
    if (lineEnd != end) {
      const unsigned unit = TUnits::At(lineEnd);
      pos += kUnit;
      // The partner of a CR LF / LF CR pair may lie in the next block.
      if (pos < textEnd_ && (BlockHolds(pos) || LoadForward(pos)) &&
          TUnits::At(block_.get() + (pos - blockStart_)) == Partner(unit))
        pos += kUnit;
      break;
    }
    if (pos >= textEnd_) break;
  }
  if (pos == lineStart_) {
    SetNoLine(pos);
    return false;
  }
  hasLine_ = true;
  scanPos_ = pos;
  return true;
}

template <class TUnits>
bool TInFile::EnsureBefore(uint64_t position) {
  if (position - TUnits::kSize >= blockStart_ && position <= blockStart_ + blockLength_ && blockLength_ > 0)
    return true;
  LoadBackward(position);
  return blockLength_ > 0 && position - TUnits::kSize >= blockStart_ &&
         position <= blockStart_ + blockLength_;
}

template <class TUnits>
bool TInFile::CopyRange(uint64_t start, uint64_t end) {
  decoder_.Reset(TUnits::kBigEndian);
  for (uint64_t pos = start; pos < end;) {
    if (!BlockHolds(pos) && !LoadForward(pos)) return false;
    const uint64_t take = std::min<uint64_t>(end, blockStart_ + blockLength_) - pos;
    Append<TUnits>(block_.get() + (pos - blockStart_), static_cast<size_t>(take));
    pos += take;
  }
  return true;
}

template <class TUnits>
bool TInFile::PrevLineIn() {
  constexpr size_t kUnit = TUnits::kSize;
  // Each pass that finds the file shorter than when it was opened starts again from its new end.
  for (;;) {
    const uint64_t pos = std::min(lineStart_, textEnd_);
    if (pos <= textStart_) {
      SetNoLine(textStart_);
      return false;
    }
    // The line before ends where the line end before `pos` begins. Only at the end of a file
    // whose last line is unterminated is there no line end to step over.
    if (!EnsureBefore<TUnits>(pos)) continue;
    uint64_t end = pos;
    const unsigned last = TUnits::At(block_.get() + (pos - kUnit - blockStart_));
    if (IsLineEnd(last)) {
      end -= kUnit;
      if (end > textStart_) {
        if (!EnsureBefore<TUnits>(end)) continue;
        if (TUnits::At(block_.get() + (end - kUnit - blockStart_)) == Partner(last)) end -= kUnit;
      }
    }
    // It starts after the last line end before `end`, or at the start of the text.
    uint64_t start = textStart_;
    bool shorter = false;
    for (uint64_t p = end; p > textStart_;) {
      if (!EnsureBefore<TUnits>(p)) {
        shorter = true;
        break;
      }
      const char* const base = block_.get();
      if (const char* found = TUnits::FindEndBackward(base, base + (p - blockStart_))) {
        start = blockStart_ + static_cast<uint64_t>(found - base) + kUnit;
        break;
      }
      p = blockStart_;
    }
    if (shorter) continue;
    lineLength_ = 0;
    if (!CopyRange<TUnits>(start, end)) continue;
    hasLine_ = true;
    scanPos_ = pos;
    lineStart_ = start;
    return true;
  }
}

int64_t TInFile::CountLines() {
  TMaybeLock guard(lock_);
  return CountLinesUnlocked();
}

int64_t TInFile::CountLinesUnlocked() {
  // The percent shown while counting is the count's own; the reading counters come back after.
  struct TRestore {
    TInFile& reader;
    uint64_t bytesRead;
    int percent;
    ~TRestore() {
      reader.bytesRead_ = bytesRead;
      reader.percent_ = percent;
    }
  } restore{*this, bytesRead_.load(), percent_.load()};
  bytesRead_ = 0;
  percent_ = 0;
  stopped_ = false;
  switch (encoding_) {
    case TTextEncoding::encUtf16LE:
      lineCount_ = CountLinesIn<TUtf16LEUnits>();
      break;
    case TTextEncoding::encUtf16BE:
      lineCount_ = CountLinesIn<TUtf16BEUnits>();
      break;
    default:
      lineCount_ = CountLinesIn<TByteUnits>();
      break;
  }
  return lineCount_;
}

template <class TUnits>
int64_t TInFile::CountLinesIn() {
  TLineEndCounter<TUnits> counter;
  for (uint64_t pos = textStart_; pos < textEnd_;) {
    if (!LoadForward(pos)) break;  // the file has become shorter
    if (stopped_) return -1;
    counter.Feed(block_.get(), blockLength_);
    pos += blockLength_;
  }
  return counter.Lines();
}

bool TInFile::LoadForward(uint64_t start) {
  if (start >= textEnd_) return false;
  LoadRange(start, std::min<uint64_t>(textEnd_, start + kBlockSize));
  return blockLength_ > 0;
}

void TInFile::LoadBackward(uint64_t end) {
  const uint64_t start = end - textStart_ > kBlockSize ? end - kBlockSize : textStart_;
  LoadRange(start, end);
}

void TInFile::LoadRange(uint64_t start, uint64_t end) {
  blockStart_ = start;
  blockLength_ = 0;
  size_t n = file_.ReadFullAt(block_.get(), static_cast<size_t>(end - start), start);
  if (n < end - start) {
    // The file was shortened by someone else: its text now ends here.
    if (encoding_ == TTextEncoding::encUtf16LE || encoding_ == TTextEncoding::encUtf16BE) n &= ~size_t{1};
    textEnd_ = start + n;
  }
  blockLength_ = n;
  CountRead(start, n);
}

void TInFile::CountRead(uint64_t start, size_t length) {
  // The mark and a trailing odd byte are read with the text around them, as far as the
  // percent is concerned, so a whole pass over the file reaches 100.
  uint64_t bytes = length;
  if (start == textStart_) bytes += markLength_;
  if (start + length == textEnd_ && fileSize_ > textEnd_) bytes += fileSize_ - textEnd_;
  bytesRead_ += bytes;
  SetPercent(bytesRead_);
}

void TInFile::SetPercent(uint64_t done) {
  if (fileSize_ == 0) return;
  const int percent = done >= fileSize_ ? 100 : static_cast<int>(done * 100 / fileSize_);
  if (percent == percent_) return;
  percent_ = percent;
  if (!onPercent_) return;
  bool stop = false;
  onPercent_(*this, stop);
  if (stop) stopped_ = true;
}

void TInFile::Assign(const TInFile& other) {
  if (&other == this) return;
  TPairLock guard(lock_, other.lock_);
  OpenUnlocked(other.fileName_, other.scanPos_, false);
  if (!IsOpen()) return;
  // The same view of the file as the other reader, even if the file has changed since.
  encoding_ = other.encoding_;
  markLength_ = other.markLength_;
  textStart_ = other.textStart_;
  textEnd_ = other.textEnd_;
  fileSize_ = other.fileSize_;
  lineLength_ = 0;
  std::memcpy(Reserve(other.lineLength_), other.line_.data(), other.lineLength_);
  lineLength_ = other.lineLength_;
  hasLine_ = other.hasLine_;
  lineStart_ = other.lineStart_;
  scanPos_ = other.scanPos_;
  lineCount_ = other.lineCount_;
  bytesRead_ = other.bytesRead_.load();
  percent_ = other.percent_.load();
  if (other.block_ && other.blockLength_ > 0) {
    std::memcpy(block_.get(), other.block_.get(), other.blockLength_);
    blockStart_ = other.blockStart_;
    blockLength_ = other.blockLength_;
  }
}

}  // namespace brenvik
