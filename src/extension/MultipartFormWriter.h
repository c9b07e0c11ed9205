// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace brenvik {

// Writes a multipart/form-data body (RFC 7578) of text fields.
class TMultipartFormWriter {
 public:
  // A fresh random boundary that no field is likely to contain; every field is checked
  // against it anyway (see AddField).
  TMultipartFormWriter();
  // A fixed boundary (tests).
  explicit TMultipartFormWriter(std::string boundary) : boundary_(std::move(boundary)) {}

  // One text field with character set UTF-8. Quotes and line breaks in the name are
  // percent-encoded as the form rules ask. Raises EKaruExtError when the value holds the
  // boundary (the body would be cut there).
  void AddField(std::string_view name, std::string_view value);
  // The whole body with the closing delimiter; the writer is done afterwards.
  std::string Finish();

  const std::string& Boundary() const noexcept { return boundary_; }
  std::string ContentType() const { return "multipart/form-data; boundary=" + boundary_; }

 private:
  std::string boundary_;
  std::string body_;
};

}  // namespace brenvik
