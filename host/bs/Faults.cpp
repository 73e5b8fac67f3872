#include "host/bs/Faults.h"

namespace host {

// Arms Service to fail with Status on calls After + 1 .. After + Count,
// counted from now.  A Count below zero never runs out.
void Faults::Fail(const std::string &Service, EFI_STATUS Status, int After, int Count) {
  if (Count == 0) {
    Rules_.erase(Service);
    return;
  }
  Rules_[Service] = Rule{Status, After < 0 ? 0 : After, Count < 0 ? -1 : Count};
}

void Faults::FailAlways(const std::string &Service, EFI_STATUS Status) { Fail(Service, Status, 0, -1); }

void Faults::Clear(const std::string &Service) { Rules_.erase(Service); }

void Faults::ClearAll() { Rules_.clear(); }

// Counts the call and answers whether it is one of the failing ones; when it
// is, *Status receives the status to answer.  A rule that has run out is
// dropped.
bool Faults::Check(const std::string &Service, EFI_STATUS *Status) {
  Calls_[Service]++;
  auto It = Rules_.find(Service);
  if (It == Rules_.end()) {
    return false;
  }
  Rule &R = It->second;
  if (R.Skip > 0) {
    R.Skip--;
    return false;
  }
  EFI_STATUS Answer = R.Status;
  if (R.Remaining > 0 && --R.Remaining == 0) {
    Rules_.erase(It);
  }
  if (Status != nullptr) {
    *Status = Answer;
  }
  return true;
}

int Faults::Calls(const std::string &Service) const {
  auto It = Calls_.find(Service);
  return It == Calls_.end() ? 0 : It->second;
}

}  // namespace host
