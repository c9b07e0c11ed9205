// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cleaning/AddressChecker.h"
#include "support/TestDir.h"

namespace brenvik {
namespace {

// Runs the check on a whole candidate; returns the (lower-cased) address when it passes.
struct TCheckRun {
  // The tests change Rules after the checker is built and expect each later Check to obey the new
  // values, so the checker must see this member as it is at call time.
  TAddressRules Rules;
  // The constructor fills this with the three country domains that the TLD and domain-dot tests
  // depend on.
  TCountryDomainList Countries;
  // Collects every line the checker passes to its logging callback, in order; the pattern tests
  // count these lines.
  std::vector<std::string> Log;
  // Declared after Rules, Countries and Log on purpose: members are initialised in declaration
  // order, so those three already exist when Checker is constructed and the lambda captures them.
  TAddressChecker Checker{Rules, Countries, [this](const std::string& line) { Log.push_back(line); }};

  TCheckRun() { Countries.Set({".de", ".uk", ".fr"}); }

  // The text is taken by value because the checker works on a writable buffer and lower-cases it
  // in place; the returned string is that edited copy.
  std::optional<std::string> Check(std::string text) {
    // The character classes are rebuilt before each check, so a rule set between two calls, such
    // as a new RejectPattern, applies to the next one.
    Checker.BuildAddressCharClasses();
    const size_t at = text.find('@');
    // A candidate without '@' never reaches the checker and simply fails.
    if (at == std::string::npos) return std::nullopt;
    char* start = text.data();
    // last points at the final character itself, not one past it; the found '@' guarantees the
    // text is not empty, so size() - 1 cannot wrap.
    char* last = start + text.size() - 1;
    // The AOL test gets the span from the '@' to the last character, and the '@' position is
    // passed again so the checker can split the local part from the domain.
    if (!Checker.CheckAddress(start, last, IsAolDomain(start + at, last), start + at)) return std::nullopt;
    return text;
  }
};

struct TCheckCase {
  const char* Address;
  bool Passes;
  const char* Why;
};

// The temporary-folder fixture is used for uniformity only; no test in this file reads or writes a
// file.
class AddressCheckTest : public test::TTempDirTest {};

// Each case is checked separately, so one failing row reports its address and reason without
// stopping the rest.
void ExpectCases(TCheckRun& run, const std::vector<TCheckCase>& cases) {
  for (const TCheckCase& c : cases)
    EXPECT_EQ(run.Check(c.Address).has_value(), c.Passes) << c.Address << " (" << c.Why << ")";
}

TEST_F(AddressCheckTest, DefaultRulesPassFailPairs) {
  TCheckRun run;
  // With 12 characters in "@example.com", 33 a's give exactly 45 characters and one more letter
  // gives 46, which brackets the default length limit.
  const std::string local33(33, 'a');
  ExpectCases(run, {
                       {"ab@example.com", true, "two-character local part"},
                       {"a@example.com", false, "one-character local part"},
                       {"ab.c@d", true, "one-character domain, dot in the local part"},
                       {"ab@", false, "empty domain"},
                       {(local33 + "@example.com").c_str(), true, "45 characters"},
                       {(local33 + "b@example.com").c_str(), false, "46 characters"},
                       {"1abc@example.com", true, "digit first"},
                       {"_abc@example.com", false, "underscore first"},
                       {"-abc@example.com", false, "hyphen first"},
                       {"john@mail.example.com", true, "plain domain"},
                       {"john@-mail.example.com", false, "hyphen after the @"},
                       {"john@1mail.com", true, "digit after the @ allowed by default"},
                       {"john@example.com1", false, "last character a digit"},
                       {"x1@1.2.3.4", false, "numeric domain ends in a digit"},
                       {"jo+hn@example.com", false, "'+' is in no class"},
                       {"jo hn@example.com", false, "blank in a non-AOL local part"},
                       {"john@localhost", false, "no dot anywhere"},
                       {"john.smith@localhost", true, "a dot in the local part is enough"},
                       {".john@example.com", false, "dot first"},
                       {"john.@example.com", false, "dot before the @"},
                       {"john@.example.com", false, "dot after the @"},
                       {"jo..hn@example.com", false, "two dots"},
                       {"john@example..com", false, "two dots in the domain"},
                       {"12345@example.com", true, "numbers only allowed by default"},
                   });
}

TEST_F(AddressCheckTest, ValidAddressIsLowerCasedInPlace) {
  TCheckRun run;
  EXPECT_EQ(run.Check("John@Example.COM"), "john@example.com");
}

// Zero turns the length check off: 60 + 12 = 72 characters pass, yet with a limit of 20 the
// 20-character address passes and the 21-character one fails.
TEST_F(AddressCheckTest, MaxAddressLengthZeroMeansNoLimit) {
  TCheckRun run;
  run.Rules.MaxAddressLength = 0;
  EXPECT_TRUE(run.Check(std::string(60, 'a') + "@example.com"));
  run.Rules.MaxAddressLength = 20;
  EXPECT_TRUE(run.Check("abcdefgh@example.com"));    // 20
  EXPECT_FALSE(run.Check("abcdefghi@example.com"));  // 21
}

TEST_F(AddressCheckTest, AolUserNameRule) {
  TCheckRun run;
  ExpectCases(run, {
                       {"abc@aol.com", true, "three letters"},
                       {"ab@aol.com", false, "AOL name shorter than 3"},
                       {"1abc@aol.com", false, "AOL name must start with a letter"},
                       {"1abc@AOL.COM", false, "the AOL domain is matched ignoring case"},
                   });
  // A name of 33 characters passes, 34 fail (the default length limit allows both).
  EXPECT_TRUE(run.Check(std::string(33, 'a') + "@aol.com"));
  // 34 + 8 = 42 characters is within the default limit of 45, so this address fails only through
  // the AOL name rule, which allows at most 33 characters.
  EXPECT_FALSE(run.Check(std::string(34, 'a') + "@aol.com"));
  // The AOL rules apply only to the exact domain aol.com, so a digit-first name is accepted under
  // aol.net.
  EXPECT_TRUE(run.Check("1abc@aol.net")) << "only @aol.com is an AOL domain";
}

TEST_F(AddressCheckTest, RejectNumericDomains) {
  TCheckRun run;
  run.Rules.RejectNumericDomains = true;
  // With this rule a digit right after the '@' fails, while a digit later in the domain is still
  // accepted.
  EXPECT_FALSE(run.Check("john@1mail.com"));
  EXPECT_TRUE(run.Check("john@mail1.com"));
}

TEST_F(AddressCheckTest, RejectNumbersOnly) {
  TCheckRun run;
  run.Rules.RejectNumbersOnly = true;
  EXPECT_FALSE(run.Check("12345@example.com"));
  // Dots do not count as non-numeric characters: "12.34" is still numbers only.
  EXPECT_FALSE(run.Check("12.34@example.com"));
  EXPECT_TRUE(run.Check("1a@example.com"));
}

TEST_F(AddressCheckTest, RejectInvalidTld) {
  TCheckRun run;
  run.Rules.RejectInvalidTld = true;
  ExpectCases(run, {
                       {"ab@example.xyz", false, "neither generic nor a country"},
                       {"ab@example.de", true, "country domain of the list"},
                       {"a1@example.com", true, "generic"},
                       {"ab@example.info", true, "generic, four letters"},
                       {"ab@example.MUSEUM", true, "generic, any case"},
                       {"ab@example.co", false, "'.co' is only the start of '.com'"},
                       {"ab@example.inf", false, "'.inf' is only the start of '.info'"},
                       {"john.smith@localhost", false, "no dot in the domain"},
                   });
}

// One dot is allowed in the domain, plus one more when the domain ends in a listed country domain;
// three dots fail even then.
TEST_F(AddressCheckTest, RejectDomainDots) {
  TCheckRun run;
  run.Rules.RejectDomainDots = 1;
  ExpectCases(run, {
                       {"ab@example.com", true, "one dot"},
                       {"ab@mail.example.com", false, "two dots, '.com' is no country"},
                       {"ab@mail.example.uk", true, "two dots allowed for a country domain"},
                       {"ab@a.mail.example.uk", false, "three dots"},
                   });
  run.Rules.RejectInvalidTld = true;  // the country found by the TLD step counts too
  EXPECT_TRUE(run.Check("ab@mail.example.uk"));
  EXPECT_FALSE(run.Check("ab@mail.example.com"));
}

TEST_F(AddressCheckTest, RejectPatternWithFlags) {
  TCheckRun run;
  run.Rules.RejectPattern = "/^test/i";
  EXPECT_FALSE(run.Check("Test1@example.com"));
  EXPECT_TRUE(run.Check("best1@example.com"));
  run.Rules.RejectPattern = "/^test/";  // set again: compiled anew, now case-sensitive
  EXPECT_TRUE(run.Check("Test1@example.com"));
  EXPECT_FALSE(run.Check("test1@example.com"));
  // Both patterns compiled, so nothing was logged.
  EXPECT_TRUE(run.Log.empty());
}

TEST_F(AddressCheckTest, PatternThatDoesNotCompileIsLoggedOnceAndRejectsNothing) {
  TCheckRun run;
  run.Rules.RejectPattern = "/(unclosed/";
  // The broken pattern rejects nothing, so both addresses pass.
  EXPECT_TRUE(run.Check("ab@example.com"));
  EXPECT_TRUE(run.Check("cd@example.com"));
  // Two checks, one log line: the compile error is reported only on the first attempt, not on each
  // check.
  ASSERT_EQ(run.Log.size(), 1u);
  EXPECT_NE(run.Log[0].find("missing closing parenthesis"), std::string::npos) << run.Log[0];
}

TEST_F(AddressCheckTest, CharacterClasses) {
  const TAddressCharClasses plain = BuildAddressCharClasses(false);
  const TAddressCharClasses aol = BuildAddressCharClasses(true);
  // All 256 byte values are tried, cast to char, so bytes above 127 are also checked and must be
  // outside every class.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool member = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '.' || c == '_';
    EXPECT_EQ(plain.IsLocal(c), member) << b;
    EXPECT_EQ(plain.IsDomain(c), member) << b;
    // The AOL variant differs from the plain one only in allowing a blank in the local part; its
    // domain class is unchanged.
    EXPECT_EQ(aol.IsLocal(c), member || c == ' ') << b;
    EXPECT_EQ(aol.IsDomain(c), member) << b;
  }
}

}  // namespace
}  // namespace brenvik
