// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/DnsQuery.h"

#include <array>
#include <asio/ip/address_v4.hpp>
#include <asio/ip/udp.hpp>
#include <atomic>
#include <random>
#include <string>

#include "extension/ErrorText.h"

namespace brenvik {

namespace {

// Query identifiers: a process-wide counter that starts at a random value.
uint16_t NextQueryId() {
  static std::atomic<uint32_t> counter{std::random_device{}()};
  return static_cast<uint16_t>(counter.fetch_add(1, std::memory_order_relaxed));
}

}  // namespace

// Everything a pending receive touches; the receive handler holds it, so a query destroyed
// while its receive is pending leaves nothing dangling.
struct TDnsQuery::TState : std::enable_shared_from_this<TDnsQuery::TState> {
  explicit TState(asio::io_context& context) : Socket(context) {}
  asio::ip::udp::socket Socket;
  std::array<uint8_t, 2048> Buffer{};
  uint16_t Id = 0;
  uint16_t Type = 0;
  TDoneHandler Done;

  void Finish(int32_t error, const TDnsMessage& answer) {
    auto done = std::move(Done);
    Done = nullptr;
    asio::error_code ignored;
    Socket.close(ignored);
    if (done) done(error, answer);
  }

  static void Receive(const std::shared_ptr<TState>& state) {
    state->Socket.async_receive(
        asio::buffer(state->Buffer),
        [state](const asio::error_code& error, size_t size) { state->OnReceive(error, size); });
  }

  void OnReceive(const asio::error_code& error, size_t size) {
    if (!Done) return;  // cancelled or finished
    if (error) {
      Finish(error.value(), TDnsMessage{});
      return;
    }
    TDnsMessage answer;
    const int32_t parsed = ParseDnsMessage(Buffer.data(), size, answer);
    const bool ours = size >= 2 && (Buffer[0] << 8 | Buffer[1]) == Id;
    if (ours && parsed == kDnsErrBadName) {
      Finish(kDnsErrBadName, answer);
    } else if (ours && parsed == kDnsOk && answer.IsResponse() && answer.QuestionType == Type) {
      Finish(0, answer);
    } else {
      Receive(shared_from_this());  // not an answer to this query: keep listening
    }
  }
};

TDnsQuery::TDnsQuery(asio::io_context& context) : context_(context) {}

TDnsQuery::~TDnsQuery() {
  Cancel();
}

void TDnsQuery::Send(std::string_view server, std::string_view name, uint16_t type, TDoneHandler done) {
  Cancel();
  asio::error_code error;
  const auto address = asio::ip::make_address_v4(std::string(server), error);
  if (error) throw EKaruExtError("Invalid DNS server address \"" + std::string(server) + "\"");
  auto state = std::make_shared<TState>(context_);
  state->Id = NextQueryId();
  state->Type = type;
  const std::vector<uint8_t> query = BuildDnsQuery(state->Id, name, type);
  // A connected socket receives only this server's datagrams and learns at once when the
  // server's port is closed.
  state->Socket.open(asio::ip::udp::v4());
  state->Socket.connect(asio::ip::udp::endpoint(address, kDnsPort));
  state->Socket.send(asio::buffer(query));
  state->Done = std::move(done);
  state_ = state;
  TState::Receive(state);
}

void TDnsQuery::Cancel() noexcept {
  if (!state_) return;
  state_->Done = nullptr;
  asio::error_code ignored;
  state_->Socket.close(ignored);
  state_.reset();
}

}  // namespace brenvik
