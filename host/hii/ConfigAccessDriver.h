// A driver that owns a formset's storage: it registers a package list on a
// handle of its own with a device path and EFI_HII_CONFIG_ACCESS_PROTOCOL,
// serves its buffer varstores by OFFSET/WIDTH and its name/value varstore by
// name, and records every callback it receives.  Tests script its answers.
#pragma once

#include <cstdint>
#include <functional>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Uefi.h"
#include "protocol/HiiConfigAccess.h"

namespace host {

class Firmware;

struct ConfigCallbackRecord {
  EFI_BROWSER_ACTION Action;
  EFI_QUESTION_ID QuestionId;
  UINT8 Type;
  EFI_IFR_TYPE_VALUE Value;
  // A STRING value: the text of its token (in TextHandle's package) as the
  // call began.
  std::u16string Text;
};

// The answer of one callback, as the script leaves it.
struct ConfigCallbackAnswer {
  EFI_STATUS Status;
  EFI_BROWSER_ACTION_REQUEST Request;
};

class ConfigAccessDriver {
 public:
  // Installs the device path (a hardware vendor node with PathGuid, then the
  // end node) and the ConfigAccess interface on a new handle.
  ConfigAccessDriver(Firmware &Platform, const EFI_GUID &PathGuid);
  ~ConfigAccessDriver();
  ConfigAccessDriver(const ConfigAccessDriver &) = delete;
  ConfigAccessDriver &operator=(const ConfigAccessDriver &) = delete;

  EFI_HANDLE Handle() const { return Handle_; }
  const std::vector<uint8_t> &DevicePath() const { return Path_; }
  // Registers a package list with the HII database under this driver's handle.
  EFI_HII_HANDLE Publish(const std::vector<uint8_t> &PackageList);

  // A buffer varstore {GUID, name} with its bytes.
  std::vector<uint8_t> &Buffer(const EFI_GUID &Guid, const std::u16string &Name);
  // The name/value varstore: values by name (a number of up to 8 bytes, or a
  // UCS-2 text for longer values).
  std::map<std::u16string, std::vector<uint8_t>> &Names() { return Names_; }

  // Removes one of its package lists, or replaces packages of it (the
  // database notifies REMOVE, then ADD).
  EFI_STATUS Unpublish(EFI_HII_HANDLE Handle);
  EFI_STATUS Update(EFI_HII_HANDLE Handle, const std::vector<uint8_t> &PackageList);
  // Signals an event group the way a driver does: an event of its own in
  // the group, signalled and closed.
  EFI_STATUS SignalGroup(const EFI_GUID &Group);
  // The text of a string token of TextHandle's package ("en-US").
  std::u16string Text(EFI_STRING_ID Token) const;
  // Gives a string token of TextHandle's package a new text in every
  // language it has.
  EFI_STATUS SetText(EFI_STRING_ID Token, const std::u16string &Text);

  // Scripted answers.
  EFI_STATUS ExtractStatus = EFI_SUCCESS;
  EFI_STATUS RouteStatus = EFI_SUCCESS;
  EFI_STATUS CallbackStatus = EFI_SUCCESS;
  EFI_BROWSER_ACTION_REQUEST CallbackRequest = EFI_BROWSER_ACTION_REQUEST_NONE;
  // Runs inside every callback after it is recorded: it may change the
  // value, the answer (which starts as CallbackStatus and CallbackRequest)
  // and call back into the browser or the platform.
  std::function<void(const ConfigCallbackRecord &Call, EFI_IFR_TYPE_VALUE *Value, ConfigCallbackAnswer &Answer)>
      OnCallback;
  // The package whose strings the records' texts come from (the last one
  // published when not set).
  EFI_HII_HANDLE TextHandle = nullptr;

  // What it received.
  std::vector<std::u16string> Requests;
  std::vector<std::u16string> Configurations;
  std::vector<ConfigCallbackRecord> Callbacks;

  // The protocol entry points (public for the interface table).
  EFI_STATUS Extract(const CHAR16 *Request, EFI_STRING *Progress, EFI_STRING *Results);
  EFI_STATUS Route(const CHAR16 *Configuration, EFI_STRING *Progress);
  EFI_STATUS Callback(EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId, UINT8 Type, EFI_IFR_TYPE_VALUE *Value,
                      EFI_BROWSER_ACTION_REQUEST *ActionRequest);

  struct Interface {
    EFI_HII_CONFIG_ACCESS_PROTOCOL Protocol;
    ConfigAccessDriver *Owner;
  };

 private:
  Firmware &Platform_;
  EFI_HANDLE Handle_ = nullptr;
  std::vector<uint8_t> Path_;
  Interface Interface_;
  struct Store {
    EFI_GUID Guid;
    std::u16string Name;
    std::vector<uint8_t> Bytes;
  };
  std::deque<Store> Buffers_;  // references stay valid as stores are added
  std::map<std::u16string, std::vector<uint8_t>> Names_;
  std::vector<EFI_HII_HANDLE> Published_;
};

}  // namespace host
