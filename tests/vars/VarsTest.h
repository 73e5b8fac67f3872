// Fixture of the variable-cache tests: the engine bound to a fresh platform,
// the engine's variables as a setup-data blob would list them (and a test's
// own after them), formsets parsed on top of them as the formset table
// does, boot-option records, and a trail of the named events, hooks and
// message boxes the engine produced, in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EngineRecords.h"
#include "engine/boot/BootOptions.h"
#include "host/board/SetupDataBlobWriter.h"
#include "protocol/BoardVariableAccess.h"
#include "host/hii/ConfigAccessDriver.h"
#include "host/ifr/IfrBuilder.h"
#include "support/EngineTest.h"

namespace testing_support {

// "event:Save", "hook:ValueChanged", "box:<title>" ... in the order they came.
extern std::vector<std::string> gTrail;

class VarsTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes a blob of the engine's variables and Extra (from index 55 on) the
  // current tables; answers the index of Extra's first record.
  UINT32 UseVariables(const std::vector<VARIABLE_INFO> &Extra = {});
  void UseBlob(const host::SetupDataBlobParts &Parts);
  // Publishes a formset and parses it on top of the current lists (the
  // blob's variables first), then makes the result current.
  void ParseFormset(const host::IfrBuilder &Builder);
  // The same for a form package already published under HiiHandle.
  void ParsePublished(EFI_HII_HANDLE HiiHandle, const std::vector<uint8_t> &FormPackage);
  host::ConfigAccessDriver &Driver();
  // The HII handle of the last formset parsed.
  EFI_HII_HANDLE LastHandle() const;
  // The first control on the current pages whose question opcode sits at
  // that builder offset of the last formset parsed.
  CONTROL_INFO *ControlAt(size_t Offset);

  // Boot and driver options (records only; the variables are the test's).
  BOOT_OPTION_RECORD *AddBootOption(UINT16 Number, UINT32 Attributes);
  BOOT_OPTION_RECORD *AddDriverOption(UINT16 Number, UINT32 Attributes);
  // A legacy option: a BBS node of DeviceType, its group at GroupOffset of
  // LegacyDevOrder, and its devices' BBS indexes.
  BOOT_OPTION_RECORD *AddLegacyOption(UINT16 Number, UINT32 Attributes, UINT16 DeviceType, UINT64 GroupOffset,
                                      const std::vector<UINT16> &Devices);

  // NVRAM.
  void Put(const std::u16string &Name, const EFI_GUID &Guid, const std::vector<uint8_t> &Data,
           UINT32 Attributes = 7);
  std::vector<uint8_t> Stored(const std::u16string &Name, const EFI_GUID &Guid);
  bool Has(const std::u16string &Name, const EFI_GUID &Guid);

  // Cache entries.
  std::vector<uint8_t> Cached(UINT32 Index);
  std::vector<uint8_t> CachedIn(const VARIABLE_CACHE_ENTRY *Cache, UINT32 Index);
  void SetCached(UINT32 Index, const std::vector<uint8_t> &Bytes);

  // Frees the engine's tables, caches, records and blob pointers (TearDown
  // does it too; a test calls it before it power-cycles the platform).
  void ReleaseSession();

  // Puts the named events of the save, discard and defaults into gTrail.
  void WatchEvents();

 private:
  std::vector<uint8_t> Blob_;
  std::unique_ptr<host::ConfigAccessDriver> Driver_;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> Packages_;
  std::vector<std::unique_ptr<FORMSET_INFO>> Formsets_;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> Paths_;
  std::vector<EFI_EVENT> Listeners_;
  const void *PreviousHooks_ = nullptr;
  VOID *PreviousMessageBox_ = nullptr;
};

// Pieces shared by the tests.
extern const EFI_GUID kTestStoreGuid;
EFI_GUID TestGuid(uint8_t Tag);
host::IfrQuestion Question(EFI_QUESTION_ID Id, UINT16 Offset, EFI_VARSTORE_ID Store = 1, UINT8 Flags = 0);
std::vector<uint8_t> U16List(const std::vector<UINT16> &Values);

}  // namespace testing_support
