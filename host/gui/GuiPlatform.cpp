#include "host/gui/GuiPlatform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "host/bs/Pool.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"
#include "host/fv/FirmwareVolumes.h"
#include "host/gui/ImageContainer.h"
#include "protocol/GuiPlatform.h"

namespace host {

namespace {
// A device may outlive its platform (a board kept past the platform's end):
// then there is nothing left to take it off.
bool PlatformAlive(Firmware &Platform) { return Firmware::Exists() && &Firmware::Current() == &Platform; }
}  // namespace

struct GuiPlatform::Impl {
  GUI_PLATFORM_PROTOCOL Protocol;  // first
  GuiPlatform *Owner;

  // The bytes of image Id of resource file Source into pool memory.
  EFI_STATUS Serve(const EFI_GUID *Source, uint16_t Id, VOID **Data, UINTN *Size) {
    if (Source == nullptr || Data == nullptr || Size == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    switch (Owner->Answer_) {
      case Answer::kError:
        return EFI_DEVICE_ERROR;
      case Answer::kNullData:
        *Data = nullptr;
        *Size = 64;
        return EFI_SUCCESS;
      default:
        break;
    }
    for (FirmwareVolume *Volume : Owner->Platform_.volumes().All()) {
      const FvFile *File = Volume->FindFile(*Source);
      if (File == nullptr) {
        continue;
      }
      for (const FvSection &Section : File->Sections) {
        std::map<uint16_t, std::vector<uint8_t>> Images;
        if (Section.Type != EFI_SECTION_RAW || !ParseImageContainer(Section.Data, &Images)) {
          continue;
        }
        auto Found = Images.find(Id);
        if (Found == Images.end()) {
          return EFI_NOT_FOUND;
        }
        size_t Length = Owner->Answer_ == Answer::kZeroSize ? 0 : Found->second.size();
        void *Block = nullptr;
        EFI_STATUS Status = Owner->Platform_.pool().Allocate(EfiBootServicesData, Length != 0 ? Length : 1, &Block);
        if (EFI_ERROR(Status)) {
          return Status;
        }
        if (Length != 0) {
          std::memcpy(Block, Found->second.data(), Length);
        }
        *Data = Block;
        *Size = Length;
        return EFI_SUCCESS;
      }
    }
    return EFI_NOT_FOUND;
  }
};

namespace {

GuiPlatform::Impl *FromProtocol(GUI_PLATFORM_PROTOCOL *This) { return reinterpret_cast<GuiPlatform::Impl *>(This); }

}  // namespace

struct GuiPlatformAccess {
  static void Record(GUI_PLATFORM_PROTOCOL *This, GuiPlatform::Function Member, const EFI_GUID *Source, uint16_t Id,
                     uint32_t Kind, uint32_t Index);
};

namespace {

EFI_STATUS EFIAPI GpOpenImageFile(GUI_PLATFORM_PROTOCOL *This, const EFI_GUID *File) {
  if (This == nullptr || File == nullptr) return EFI_INVALID_PARAMETER;
  GuiPlatformAccess::Record(This, GuiPlatform::kOpen, File, 0, 0, 0);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GpCloseImageFile(GUI_PLATFORM_PROTOCOL *This, const EFI_GUID *File) {
  if (This == nullptr || File == nullptr) return EFI_INVALID_PARAMETER;
  GuiPlatformAccess::Record(This, GuiPlatform::kClose, File, 0, 0, 0);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GpGetImage(GUI_PLATFORM_PROTOCOL *This, const EFI_GUID *Source, UINT16 Id, VOID **Data,
                             UINTN *Size) {
  if (This == nullptr) return EFI_INVALID_PARAMETER;
  GuiPlatformAccess::Record(This, GuiPlatform::kGetImage, Source, Id, 0, 0);
  return FromProtocol(This)->Serve(Source, Id, Data, Size);
}

EFI_STATUS EFIAPI GpGetIndexedImage(GUI_PLATFORM_PROTOCOL *This, const EFI_GUID *Source, UINT16 Id, UINT32 Kind,
                                    UINT32 Index, VOID **Data, UINTN *Size) {
  if (This == nullptr) return EFI_INVALID_PARAMETER;
  GuiPlatformAccess::Record(This, GuiPlatform::kGetIndexedImage, Source, Id, Kind, Index);
  return FromProtocol(This)->Serve(Source, Id, Data, Size);
}

EFI_STATUS EFIAPI GpUnused(VOID) { return EFI_UNSUPPORTED; }

}  // namespace

void GuiPlatformAccess::Record(GUI_PLATFORM_PROTOCOL *This, GuiPlatform::Function Member, const EFI_GUID *Source,
                               uint16_t Id, uint32_t Kind, uint32_t Index) {
  GuiPlatform::Call Call{Member, Source != nullptr ? *Source : EFI_GUID{}, Id, Kind, Index};
  FromProtocol(This)->Owner->Calls_.push_back(Call);
}

GuiPlatform::GuiPlatform(Firmware &Platform) : Platform_(Platform), P_(new Impl{}) {
  for (VOID *&Slot : P_->Protocol.Reserved) {
    Slot = (VOID *)GpUnused;
  }
  P_->Protocol.OpenImageFile = GpOpenImageFile;
  P_->Protocol.GetImage = GpGetImage;
  P_->Protocol.CloseImageFile = GpCloseImageFile;
  P_->Protocol.GetIndexedImage = GpGetIndexedImage;
  P_->Owner = this;
  if (EFI_ERROR(Platform_.protocols().Install(&Handle_, &gGuiPlatformProtocolGuid, &P_->Protocol))) {
    std::fprintf(stderr, "host: the GUI platform protocol could not be published\n");
    std::abort();
  }
}

GuiPlatform::~GuiPlatform() {
  if (PlatformAlive(Platform_)) Platform_.protocols().Uninstall(Handle_, &gGuiPlatformProtocolGuid, &P_->Protocol);
  delete P_;
}

size_t GuiPlatform::CallsTo(Function Member) const {
  size_t Count = 0;
  for (const Call &Entry : Calls_) {
    Count += Entry.Member == Member ? 1 : 0;
  }
  return Count;
}

}  // namespace host
