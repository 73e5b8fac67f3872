// The status-code protocol: records every report, and collects the text of
// debug codes carrying string data into a log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Uefi.h"
#include "protocol/StatusCode.h"

namespace host {

class Firmware;

struct StatusCodeRecord {
  UINT32 Type;
  UINT32 Value;
  UINT32 Instance;
  bool HasCallerId;
  EFI_GUID CallerId;
  std::vector<uint8_t> Data;  // the data record, header included
  std::string Text;           // for string data: the text
};

class StatusCodes {
 public:
  explicit StatusCodes(Firmware &Platform);

  // Installs the protocol on a handle of its own.
  void Install();
  void Uninstall();
  bool Installed() const { return Handle_ != nullptr; }

  EFI_STATUS Report(UINT32 Type, UINT32 Value, UINT32 Instance, const EFI_GUID *CallerId,
                    const EFI_STATUS_CODE_DATA *Data);

  const std::vector<StatusCodeRecord> &Records() const { return Records_; }
  bool Reported(UINT32 Type, UINT32 Value) const;
  int Count(UINT32 Type, UINT32 Value) const;
  // The debug text reported so far, line after line.
  const std::string &DebugLog() const { return Log_; }
  void Clear();
  // Echo debug text to stderr as it arrives (the runner).
  void SetEcho(bool Echo) { Echo_ = Echo; }

 private:
  Firmware &Platform_;
  EFI_HANDLE Handle_ = nullptr;
  EFI_STATUS_CODE_PROTOCOL Protocol_;
  std::vector<StatusCodeRecord> Records_;
  std::string Log_;
  bool Echo_ = false;
};

}  // namespace host
