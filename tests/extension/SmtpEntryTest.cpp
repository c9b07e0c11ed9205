// SPDX-License-Identifier: GPL-3.0-or-later
// Sender and proxy entries of the mailbox checks.
#include <gtest/gtest.h>

#include "extension/ErrorText.h"
#include "extension/KaruExtSMTPCli.h"

namespace brenvik {
namespace {

TEST(SmtpEntryTest, SenderEntries) {
  struct TCase {
    const char* Entry;
    const char* Address;
    const char* Domain;
    const char* Proxy;
    bool HasProxy;
  };
  const TCase cases[] = {
      {"me@from.test", "me@from.test", "from.test", "", false},
      {"me@from.test:helo.test", "me@from.test", "helo.test", "", false},
      {"me@from.test:", "me@from.test", "", "", false},  // one ":": the rest, even empty
      {"me@from.test:helo.test:127.0.0.9:1080:u:p", "me@from.test", "helo.test", "127.0.0.9:1080:u:p", true},
      {"me@from.test::127.0.0.9:1080", "me@from.test", "from.test", "127.0.0.9:1080", true},
      {"me@a@b.test", "me@a@b.test", "a@b.test", "", false},
      {"plain:helo.test", "plain", "helo.test", "", false},  // the domain is given: no "@" needed
  };
  // SCOPED_TRACE tags every failure in this pass with the entry that caused it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Entry);
    const TSenderEntry sender = SplitSenderEntry(c.Entry);
    EXPECT_EQ(sender.Address, c.Address);
    EXPECT_EQ(sender.Domain, c.Domain);
    EXPECT_EQ(sender.Proxy, c.Proxy);
    EXPECT_EQ(sender.HasProxy, c.HasProxy);
  }
  // None of these can yield a domain: "nobody" has no "@", and in "nobody::…" the empty domain
  // falls back to an address that has none. So each must throw.
  for (const char* bad : {"", "nobody", "nobody::127.0.0.9:1080"}) {
    SCOPED_TRACE(bad);
    try {
      SplitSenderEntry(bad);
      // Reached only when SplitSenderEntry returned normally.
      ADD_FAILURE() << "accepted";
    } catch (...) {
      // Whatever type was thrown, its formatted text must be this exact message.
      EXPECT_EQ(FormatErrorText(std::current_exception()), "Bad from address.");
    }
  }
}

// Proxy entries read as server:port:user:password. A missing port becomes 1080, and a port that is
// not a number or is above 65535 throws EKaruExtError.
TEST(SmtpEntryTest, ProxyEntries) {
  const TSocksProxy full = ParseProxyEntry("127.0.0.9:1081:user:pa:ss");
  EXPECT_EQ(full.Server, "127.0.0.9");
  EXPECT_EQ(full.Port, 1081);
  EXPECT_EQ(full.User, "user");
  EXPECT_EQ(full.Password, "pa");  // anything after a fourth ":" is ignored
  const TSocksProxy bare = ParseProxyEntry("proxy.test");
  EXPECT_EQ(bare.Server, "proxy.test");
  EXPECT_EQ(bare.Port, 1080);
  EXPECT_TRUE(bare.User.empty() && bare.Password.empty());
  EXPECT_THROW(ParseProxyEntry("127.0.0.9:http"), EKaruExtError);
  EXPECT_THROW(ParseProxyEntry("127.0.0.9:70000"), EKaruExtError);

  // Masking hides the password as "***" together with anything after it. An empty password stays
  // empty, and an entry with no password field comes back unchanged.
  EXPECT_EQ(MaskedProxyEntry("127.0.0.9:1080:user:secret"), "127.0.0.9:1080:user:***");
  EXPECT_EQ(MaskedProxyEntry("127.0.0.9:1080:user:secret:more"), "127.0.0.9:1080:user:***");
  EXPECT_EQ(MaskedProxyEntry("127.0.0.9:1080:user"), "127.0.0.9:1080:user");
  EXPECT_EQ(MaskedProxyEntry("127.0.0.9:1080:user:"), "127.0.0.9:1080:user:");
}

}  // namespace
}  // namespace brenvik
