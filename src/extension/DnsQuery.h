// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <asio/io_context.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "shared/DnsMessage.h"

namespace brenvik {

// One DNS query over UDP to one server, answered on the thread that runs `context`. It sets
// no time limit of its own: the owner's sweep ends a query that is never answered.
class TDnsQuery {
 public:
  // `error` is 0 when an answer to this query arrived (whatever its response code), the
  // system error number when the socket failed, or kDnsErrBadName for an answer to this
  // query whose names cannot be read. Datagrams that are not an answer to this query are
  // ignored.
  using TDoneHandler = std::function<void(int32_t error, const TDnsMessage& answer)>;

  explicit TDnsQuery(asio::io_context& context);
  ~TDnsQuery();
  TDnsQuery(const TDnsQuery&) = delete;
  TDnsQuery& operator=(const TDnsQuery&) = delete;

  // Sends the query for `name` and `type` to port 53 of `server` (a dotted IPv4 address).
  // Raises when the server text is not an address, the name cannot be encoded or the
  // datagram cannot be sent; `done` is called at most once, later, from the context.
  void Send(std::string_view server, std::string_view name, uint16_t type, TDoneHandler done);
  // Closes the socket; `done` is not called after this.
  void Cancel() noexcept;

 private:
  struct TState;
  asio::io_context& context_;
  std::shared_ptr<TState> state_;
};

}  // namespace brenvik
