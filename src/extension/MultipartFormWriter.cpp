// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/MultipartFormWriter.h"

#include <random>

#include "extension/ErrorText.h"

namespace brenvik {

namespace {

// Each writer seeds its own generator from random_device and appends 24 hex digits, each chosen by
// generator() % 16, to a fixed prefix.
std::string RandomBoundary() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device device;
  std::mt19937_64 generator(device());
  std::string boundary = "----------------KaruFormBoundary";
  for (int i = 0; i < 24; ++i) boundary += kDigits[generator() % 16];
  return boundary;
}

// Only the quote, CR and LF could end the quoted name or its header line, so only they are
// replaced; other bytes pass through unchanged.
std::string EscapeFieldName(std::string_view name) {
  std::string escaped;
  escaped.reserve(name.size());
  for (const char c : name) {
    if (c == '"')
      escaped += "%22";
    else if (c == '\r')
      escaped += "%0D";
    else if (c == '\n')
      escaped += "%0A";
    else
      escaped += c;
  }
  return escaped;
}

}  // namespace

TMultipartFormWriter::TMultipartFormWriter() : boundary_(RandomBoundary()) {}

void TMultipartFormWriter::AddField(std::string_view name, std::string_view value) {
  // The check comes before anything is appended, so a refused field leaves the body as it was.
  if (value.find(boundary_) != std::string_view::npos)
    throw EKaruExtError("A form field holds the multipart boundary");
  body_ += "--" + boundary_ + "\r\n";
  body_ += "Content-Disposition: form-data; name=\"" + EscapeFieldName(name) + "\"\r\n";
  body_ += "Content-Type: text/plain; charset=UTF-8\r\n\r\n";
  body_.append(value);
  body_ += "\r\n";
}

std::string TMultipartFormWriter::Finish() {
  // With no fields the body is only this closing line; the move leaves body_ unspecified, so the
  // writer is not used after Finish.
  body_ += "--" + boundary_ + "--\r\n";
  return std::move(body_);
}

}  // namespace brenvik
