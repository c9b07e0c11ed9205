// SPDX-License-Identifier: GPL-3.0-or-later
#include "extension/KaruExtCli.h"

#include "extension/ErrorText.h"
#include "extension/KaruExtImpl.h"

namespace brenvik {

TKaruExtCli::TKaruExtCli(TKaruExtImpl* owner, std::u16string srcLine)
    : SrcLine(std::move(srcLine)), StartTime(TClock::now()), owner_(owner) {}

void TKaruExtCli::Complete() {
  if (completed_) return;
  completed_ = true;
  const auto self = shared_from_this();  // the owner's list may hold the last reference
  SetDoneStep();
  CloseConnections();
  if (owner_) {
    owner_->VerifyCompleted(SrcLine, VerifyErrorCode, VerifyErrorMessage);
    owner_->RemoveCli(this);
  }
}

void TKaruExtCli::TimedOut() {
  if (completed_) return;
  if (owner_) owner_->LogError("Timed out");
  VerifyErrorCode = -6;
  VerifyErrorMessage = "Timed out";
  Complete();
}

void TKaruExtCli::FailWithException(const std::exception_ptr& error) {
  if (completed_) return;
  const std::string text = FormatErrorText(error);
  if (owner_) owner_->LogError(text);
  VerifyErrorCode = -3;
  VerifyErrorMessage = text;
  Complete();
}

void TKaruExtCli::Discard() noexcept {
  completed_ = true;
  SetDoneStep();
  CloseConnections();
}

void TKaruExtCli::Detach() noexcept {
  owner_ = nullptr;
  Discard();
}

}  // namespace brenvik
