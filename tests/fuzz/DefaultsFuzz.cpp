// The defaults stores as the operating system or a damaged flash may leave
// them: StdDefaults and MfgDefaults (NVAR store images) in NVRAM, read by the
// engine's defaults fill over the sample board's variables (the record
// reader, the overlay of each variable, the default orders) and then by the
// variable cache.
#include "FuzzPlatform.h"
#include "engine/rtl/Rtl.h"
#include "engine/vars/Defaults.h"
#include "engine/vars/NvarStore.h"
#include "engine/vars/SetupData.h"
#include "engine/vars/VariableCache.h"
#include "guid/EngineVariables.h"
#include "host/board/DefaultsStoreBuilder.h"
#include "host/board/SampleForms.h"
#include "host/board/SetupDataBlobWriter.h"
#include "host/ifr/IfrBuilder.h"
#include "uefi/UefiSpec.h"

namespace {

constexpr UINT32 kAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;

// Input: the size of the StdDefaults image (two bytes), its bytes, then the
// MfgDefaults image.
std::vector<uint8_t> Images(const std::vector<uint8_t> &Std, const std::vector<uint8_t> &Mfg) {
  std::vector<uint8_t> Bytes;
  host::PutU16(Bytes, (uint16_t)Std.size());
  Bytes.insert(Bytes.end(), Std.begin(), Std.end());
  Bytes.insert(Bytes.end(), Mfg.begin(), Mfg.end());
  return Bytes;
}

}  // namespace

fuzz::Seeds fuzz::BuildSeeds() {
  host::NvarStoreBuilder Versions;
  size_t Head = Versions.Add(u"Setup", host::SampleForms::kSetupStoreGuid, std::vector<uint8_t>(64, 1));
  Versions.AddVersion(Head, std::vector<uint8_t>(64, 2), true);
  host::NvarOptions Inline;
  Inline.InlineGuid = true;
  Inline.AsciiName = false;
  Versions.Add(u"SampleEfi", host::SampleForms::kEfiStoreGuid, {1, 2, 3, 4}, Inline);
  return fuzz::Seeds{{"sample-board", Images(host::SampleStdDefaults(), host::SampleMfgDefaults())},
                     {"versions", Images(Versions.Build(), Versions.Build(512))}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::Input In(Data, Size);
  std::vector<uint8_t> Std = In.Bytes(In.U16());
  std::vector<uint8_t> Mfg = In.Rest();
  // The sample board's variables, as its blob lists them.
  static std::vector<uint8_t> Blob = host::SampleSetupDataBlob();
  fuzz::Session Session;
  host::Variables &Nvram = Session.Fw().variables();
  if (!Std.empty()) {
    Nvram.Put(u"StdDefaults", gDefaultsVariableGuid, kAttributes, Std);
  }
  if (!Mfg.empty()) {
    Nvram.Put(u"MfgDefaults", gDefaultsVariableGuid, kAttributes, Mfg);
  }
  SetupDataBlob = Blob.data();
  if (ParseSetupDataBlob() != nullptr && LoadDefaultCaches() == EFI_SUCCESS) {
    BuildVariableCache(gStdDefaultsCache);
    // The record reader on its own, over each image in a buffer of its size.
    for (std::vector<uint8_t> *Image : {&Std, &Mfg}) {
      NVAR_STORE_READER Reader;
      InitNvarStoreReader(&Reader, Image->data(), Image->size(), 0);
      CheckNvarStore(&Reader);
      UINTN DataSize = 0;
      GetStoreVariable(u"Setup", &host::SampleForms::kSetupStoreGuid, nullptr, &DataSize, nullptr, &Reader);
    }
  }
  return 0;
}
