// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace brenvik {

// Field `number` (1-based) of a record whose fields are split at "," or TAB; a field that
// begins with a double quote runs to its closing quote (a doubled quote does not close it) and
// is returned without its quotes. Empty when the record has fewer fields.
std::string_view RecordField(std::string_view line, int number) noexcept;

// The host part of a URL-like value: after "://" when the value holds one; otherwise a ":"
// ends it; then it ends at the first "/".
std::string_view StripUrlToHost(std::string_view value) noexcept;

// What a line of Separate Emails is grouped by.
struct TSeparateKey {
  std::string_view Key;      // domain (modes 0, 1) or field value (mode 2); never empty
  std::string_view Address;  // modes 0, 1: the address the listed endings are tested on
};

// Finds the key of each line; a line without one goes to no file at all.
class TSeparateKeyFinder {
 public:
  TSeparateKeyFinder(int mode, bool multiColumn, int fieldNumber, bool stripUrl)
      : byField_(mode == 2), multiColumn_(multiColumn), fieldNumber_(fieldNumber), stripUrl_(stripUrl) {}

  bool Find(std::string_view line, TSeparateKey& key) const noexcept;

 private:
  bool byField_;
  bool multiColumn_;
  int fieldNumber_;
  bool stripUrl_;
};

// The file name of a group (without directory): a domain loses a leading "@" or "."; the text is
// lower-cased, cut to a length the file system takes, its control characters and
// "\"*/:<>?\\|" become "_", ".txt" is appended, and a name that starts with a reserved device
// name and a "." gets "_" in front. The name never holds "/", so the file always lies directly in
// the output directory. Writes into `out` (no allocation once it has grown).
void MakeGroupFileName(std::string_view key, bool fromDomain, std::string& out);
std::string GroupFileName(std::string_view key, bool fromDomain);

// The country code of a domain: the text after its last "." when it has 1 to 3 characters;
// empty otherwise (also for a domain without ".").
std::string_view CountryCodeOf(std::string_view domain) noexcept;

}  // namespace brenvik
