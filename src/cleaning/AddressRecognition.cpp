// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaning/AddressRecognition.h"

#include "cleaning/AddressEmitter.h"
#include "cleaning/BlockAddressExtractor.h"
#include "cleaning/RecordCleaner.h"
#include "cleaning/RejectBuffer.h"
#include "cleaning/SeenDomainSet.h"
#include "engine/runtime/Errors.h"

namespace brenvik {

// checker_ is built from AddressRules and DomainTables.CountryDomainList. Both are declared before
// checker_ in the class, so they are already constructed when this initializer runs.
TAddressRecognition::TAddressRecognition(TLog log)
    : checker_(AddressRules, DomainTables.CountryDomainList, std::move(log)) {}

TAddressRecognition::~TAddressRecognition() = default;

void TAddressRecognition::BeginRun(const TAddressRunSetup& setup) {
  // The check comes before EndRun, so a call that throws leaves any run already in progress
  // untouched.
  if (!setup.OutBuffer || !setup.OutLength || !setup.OutFile || !setup.HeaderLine)
    throw EBrenvikError("Address recognition started without its output.");
  // A run that is still open is closed first: its rejected texts are flushed and its scanners are
  // freed.
  EndRun();
  // The classes must be rebuilt before the extractor is created below, because its constructor
  // copies the checker's classes.
  checker_.BuildAddressCharClasses();
  DuplicatesCount = 0;
  // Without NoDuplicateDomains, seenDomainSet_ stays null, and the emitter receives that null
  // pointer.
  if (AddressRules.NoDuplicateDomains) seenDomainSet_ = std::make_unique<TSeenDomainSet>(setup.OutBlockSize);
  rejectBuffer_ = std::make_unique<TRejectBuffer>(setup.OutBlockSize, setup.RejectFile);
  output_ = std::make_unique<TBufferedAddressOutput>(*setup.OutBuffer, *setup.OutLength, *setup.OutFile,
                                                     rejectBuffer_.get(), setup.FilenameColumn);
  emitter_ = std::make_unique<TAddressEmitter>(checker_, *output_, seenDomainSet_.get(), DuplicatesCount);
  extractor_ = std::make_unique<TBlockAddressExtractor>(*emitter_, setup.MaxLineLength);
  cleaner_ = std::make_unique<TRecordCleaner>(RecordOptions, *emitter_, setup.MaxLineLength,
                                              *setup.HeaderLine, DateFormatter);
}

void TAddressRecognition::EndRun() {
  // The flush must come before the resets. The pieces are then freed in reverse order of creation,
  // because each one refers to pieces made before it.
  if (rejectBuffer_) rejectBuffer_->Flush();
  cleaner_.reset();
  extractor_.reset();
  emitter_.reset();
  output_.reset();
  rejectBuffer_.reset();
  seenDomainSet_.reset();
}

}  // namespace brenvik
