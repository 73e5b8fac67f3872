// setup-blobgen: the build tool of the sample board's setup data.  It runs
// the engine's own IFR parser over the board's main and device formsets, on
// a variable list that starts with the engine's own variables, and writes
// the parser's lists in the blob's layout:
//   setup-blobgen OUTPUT_FILE
// The records are stored as the blob keeps them (host/blobgen/BlobParts.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "browser/parser/IfrParser.h"
#include "browser/parser/ParserLists.h"
#include "engine/hii/HiiStrings.h"
#include "engine/rtl/Rtl.h"
#include "host/board/SampleForms.h"
#include "host/blobgen/BlobParts.h"
#include "host/board/SetupDataBlobWriter.h"
#include "host/board/StandardPlatform.h"
#include "host/core/Firmware.h"
#include "host/gui/PngFiles.h"

namespace {

// The formsets the blob describes.
const char *const kBlobFormsets[] = {"main", "device"};
struct Formset {
  std::vector<uint8_t> Package;
  FORMSET_INFO Info{};
};

void Fail(const char *What) {
  std::fprintf(stderr, "setup-blobgen: %s\n", What);
  std::exit(1);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: setup-blobgen OUTPUT_FILE\n");
    return 2;
  }
  host::Firmware Platform;
  host::InstallStandardPlatform(Platform);
  gST = Platform.SystemTable();
  gBS = Platform.BootServices();
  gRT = Platform.RuntimeServices();
  if (EFI_ERROR(LocateHiiProtocols())) {
    Fail("no HII protocols");
  }
  host::SampleForms Forms(Platform);

  // The blob's lists start with the engine's variables and the menu
  // formset's identity, as the formset table will copy them back.
  for (const VARIABLE_INFO &Record : host::EngineVariableRecords()) {
    if (EFI_ERROR(AddVariableRecord(&Record))) {
      Fail("cannot add the engine's variables");
    }
  }
  PAGE_ID_INFO Menu{};
  Menu.FormsetGuid = host::kSampleMenuFormsetGuid;
  if (EFI_ERROR(AddPageIdRecord(&Menu))) {
    Fail("cannot add the menu identity");
  }

  std::vector<Formset> Parsed(sizeof(kBlobFormsets) / sizeof(kBlobFormsets[0]));
  for (size_t Index = 0; Index < Parsed.size(); Index++) {
    const host::SampleFormset *Sample = Forms.Find(kBlobFormsets[Index]);
    if (Sample == nullptr) {
      Fail("a formset of the blob is missing");
    }
    Parsed[Index].Package = Sample->FormPackage;
    Parsed[Index].Info.FormPackage = Parsed[Index].Package.data();
    Parsed[Index].Info.HiiHandle = Sample->HiiHandle;
    if (EFI_ERROR(ParseFormPackage(&Parsed[Index].Info))) {
      Fail("a formset of the blob does not parse");
    }
  }

  std::vector<host::BlobFormset> Described;
  for (const Formset &Set : Parsed) {
    Described.push_back({Set.Info.HiiHandle, &Set.Package});
  }
  host::SetupDataBlobParts Parts = host::BlobPartsFromWorkingLists(Described, host::kSampleMenuFormsetGuid);
  std::vector<uint8_t> Blob = host::WriteSetupDataBlob(Parts);
  FreeWorkingLists();
  if (!host::WriteHostFile(argv[1], Blob)) {
    Fail("cannot write the output file");
  }
  std::printf("setup-blobgen: %zu pages, %zu variables, %zu formset identities\n", Parts.Pages.size(),
              Parts.Variables.size(), Parts.PageIds.size());
  return 0;
}
