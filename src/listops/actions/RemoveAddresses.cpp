// SPDX-License-Identifier: GPL-3.0-or-later
// The Remove Addresses action: a master list minus the addresses of suppression lists (plain or
// hashed) and minus the addresses of listed domain endings.
#include <optional>
#include <string>
#include <vector>

#include "engine/MailListUtils.h"
#include "engine/io/FileSystem.h"
#include "engine/io/WorkFiles.h"

namespace brenvik {

void TMailListUtils::RemoveAddresses(TMLThread* thread, IProcessOwner* owner) {
  RunProcess(thread, owner, "Remove Addresses", [&]() -> std::string {
    std::string summary;
    std::vector<TFileName> suppression;
    for (const auto& input : InputFiles) suppression.push_back(input.Name);

    // Every file is ordered by the compared key (the digest with a digest type), which is what
    // the subtraction needs.
    if (SortInputFiles) {
      for (const auto& name : suppression) {
        SortFileBy(name, {}, RemoveBackupFiles, DigestType);
        if (Process->Terminated()) return summary;
      }
    }
    if (!FileExists(MasterFile)) TFileHandle(MasterFile, TFileHandle::TMode::Append).Close();
    if (SortMasterFile) {
      SortFileBy(MasterFile, {}, RemoveBackupFiles, DigestType);
      if (Process->Terminated()) return summary;
      summary = FormatCount(Sorter->Duplicates) + " duplicates. ";
    }

    DomainEndings.FirstFieldOnly = MultiColumn;
    const IDomainCoverage* domains = DomainEndings.Empty() ? nullptr : &DomainEndings;
    std::optional<TOutputTarget> removed;
    if (!RemovedFile.empty()) removed.emplace(TOutputTarget::WithBackup(RemovedFile, RemoveBackupFiles));
    if (!RemoveFromMasterBy(MasterFile, OutputFile, suppression, removed ? removed->WorkName() : TFileName(),
                            domains, false, RemoveBackupFiles, DigestType))
      return summary;
    if (removed) removed->Commit();
    return summary + FormatCount(Sorter->Removed) + " emails removed.";
  });
}

}  // namespace brenvik
