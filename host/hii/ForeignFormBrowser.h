// The platform's own forms browser, as a firmware that ships one installs it
// before the setup driver starts: an EFI_FORM_BROWSER2_PROTOCOL on a handle
// of its own that only counts its calls.
#pragma once

#include "Uefi.h"
#include "protocol/FormBrowser2.h"

namespace host {

class Firmware;

class ForeignFormBrowser {
 public:
  explicit ForeignFormBrowser(Firmware &Platform);
  ~ForeignFormBrowser();
  ForeignFormBrowser(const ForeignFormBrowser &) = delete;
  ForeignFormBrowser &operator=(const ForeignFormBrowser &) = delete;

  // Whether its interface is still installed (a driver may have removed it).
  bool Installed() const;
  int SendFormCalls() const { return Interface_.SendFormCalls; }

  struct Interface {
    EFI_FORM_BROWSER2_PROTOCOL Protocol;
    int SendFormCalls;
  };

 private:
  Firmware &Platform_;
  EFI_HANDLE Handle_ = nullptr;
  Interface Interface_;
};

}  // namespace host
