// Failure injection for the platform's services: make the n-th call of a
// named service (for example "InstallMultipleProtocolInterfaces") answer a
// status without doing anything.
#pragma once

#include <map>
#include <string>

#include "Uefi.h"

namespace host {

class Faults {
 public:
  // Calls counted from now: calls After + 1 .. After + Count fail with Status.
  void Fail(const std::string &Service, EFI_STATUS Status, int After = 0, int Count = 1);
  // Every call fails until Clear.
  void FailAlways(const std::string &Service, EFI_STATUS Status);
  void Clear(const std::string &Service);
  void ClearAll();

  // Called by each service on entry: true with the status to answer when
  // this call is to fail.
  bool Check(const std::string &Service, EFI_STATUS *Status);

  int Calls(const std::string &Service) const;

 private:
  struct Rule {
    EFI_STATUS Status;
    int Skip;
    int Remaining;  // < 0: unlimited
  };
  std::map<std::string, Rule> Rules_;
  std::map<std::string, int> Calls_;
};

}  // namespace host
