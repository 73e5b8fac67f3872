/*
 * Publishes simulated board protocols in a Firmware's protocol database and records the calls that
 * arrive through them. Each constructor fills in its interface before installing it, and the
 * destructor uninstalls it with the same handle, GUID and interface pointer. The post-connect
 * functions find their driver through a static Current pointer, while the logo and badging
 * functions recover it from the Owner stored beside the protocol. Tests set answers and read
 * counters on the driver objects themselves.
 */
#include "host/board/PostBoardDrivers.h"

#include <algorithm>

#include "host/bs/Pool.h"
#include "host/bs/ProtocolDatabase.h"
#include "host/core/Firmware.h"

namespace host {

PostConnectDriver *PostConnectDriver::Current;
PostConnectFilterDriver *PostConnectFilterDriver::Current;

namespace {

EFI_STATUS EFIAPI PostConnectQuery(UINT8 *Answer) {
  PostConnectDriver *Driver = PostConnectDriver::Current;
  if (Driver == nullptr) {
    return EFI_NOT_READY;
  }
  Driver->QueryCalls++;
  // The answer is optional and is written whatever QueryStatus says, so a caller can receive a
  // value together with an error.
  if (Answer != nullptr) {
    *Answer = Driver->Answer;
  }
  return Driver->QueryStatus;
}

EFI_STATUS EFIAPI PostConnectConnect(VOID) {
  if (PostConnectDriver::Current != nullptr) {
    PostConnectDriver::Current->ConnectCalls++;
  }
  return EFI_SUCCESS;
}

UINTN EFIAPI PostConnectFilter(POST_CONNECT_PROTOCOL *PostConnect) {
  PostConnectFilterDriver *Driver = PostConnectFilterDriver::Current;
  // With no driver alive the result is 1, the opposite of a fresh driver's 0, so the question is
  // not let through.
  if (Driver == nullptr) {
    return 1;
  }
  Driver->Calls++;
  Driver->LastArgument = PostConnect;
  return Driver->Answer;
}

EFI_STATUS EFIAPI BootLogoGetImage(BOOT_LOGO_PROTOCOL *This, UINTN *X, UINTN *Y, VOID **Image) {
  // The cast works because Protocol is the first member of Interface and the installed pointer
  // points into that struct; Owner must stay behind it.
  BootLogoDriver *Driver = ((BootLogoDriver::Interface *)This)->Owner;
  Driver->GetImageCalls++;
  // A failing status leaves X, Y and Image untouched, though the call is counted. On success Image
  // points into the driver's own vector, so it is not the caller's to free and resizing the vector
  // can invalidate it.
  if (EFI_ERROR(Driver->GetImageStatus)) {
    return Driver->GetImageStatus;
  }
  *X = Driver->X;
  *Y = Driver->Y;
  *Image = Driver->Image.data();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BootLogoDone(BOOT_LOGO_PROTOCOL *This) {
  BootLogoDriver *Driver = ((BootLogoDriver::Interface *)This)->Owner;
  Driver->DoneCalls++;
  return Driver->DoneStatus;
}

EFI_STATUS EFIAPI OemBadgingGetImage(EFI_OEM_BADGING_PROTOCOL *This, UINT32 *Instance, EFI_BADGING_FORMAT *Format,
                                     UINT8 **ImageData, UINTN *ImageSize, EFI_BADGING_DISPLAY_ATTRIBUTE *Attribute,
                                     UINTN *CoordinateX, UINTN *CoordinateY) {
  OemBadgingDriver *Driver = ((OemBadgingDriver::Interface *)This)->Owner;
  Driver->GetImageCalls++;
  // Instance is a cursor the caller starts at 0 and each success advances: with two images, calls
  // return index 0, then 1, and the third arrives with 2 and gets EFI_NOT_FOUND.
  if (Instance == nullptr || *Instance >= Driver->Images.size()) {
    return EFI_NOT_FOUND;
  }
  const OemBadgingDriver::Image &Image = Driver->Images[*Instance];
  VOID *Copy = nullptr;
  // Allocation comes before any output is written, so a failure leaves the cursor in place.
  if (EFI_ERROR(Firmware::Current().pool().Allocate(EfiBootServicesData, Image.Data.size(), &Copy))) {
    return EFI_OUT_OF_RESOURCES;
  }
  std::copy(Image.Data.begin(), Image.Data.end(), (uint8_t *)Copy);
  *Format = Image.Data.size() >= 2 && Image.Data[0] == 0xFF ? EfiBadgingFormatJPEG : EfiBadgingFormatBMP;
  *ImageData = (UINT8 *)Copy;
  *ImageSize = Image.Data.size();
  *Attribute = Image.Attribute;
  *CoordinateX = Image.X;
  *CoordinateY = Image.Y;
  (*Instance)++;
  return EFI_SUCCESS;
}

}  // namespace

PostConnectDriver::PostConnectDriver(Firmware &Platform) : Platform_(Platform) {
  Protocol_.QuerySetup = PostConnectQuery;
  Protocol_.Connect = PostConnectConnect;
  // Current is set before Install because installing can run notify callbacks, which may call the
  // protocol at once.
  Current = this;
  Platform_.protocols().Install(&Handle_, &gPostConnectProtocolGuid, &Protocol_);
}

PostConnectDriver::~PostConnectDriver() {
  if (Firmware::Exists()) {
    Platform_.protocols().Uninstall(Handle_, &gPostConnectProtocolGuid, &Protocol_);
  }
  Current = nullptr;
}

PostConnectFilterDriver::PostConnectFilterDriver(Firmware &Platform) : Platform_(Platform) {
  Protocol_.Filter = PostConnectFilter;
  Current = this;
  Platform_.protocols().Install(&Handle_, &gPostConnectFilterProtocolGuid, &Protocol_);
}

PostConnectFilterDriver::~PostConnectFilterDriver() {
  if (Firmware::Exists()) {
    Platform_.protocols().Uninstall(Handle_, &gPostConnectFilterProtocolGuid, &Protocol_);
  }
  Current = nullptr;
}

BootLogoDriver::BootLogoDriver(Firmware &Platform) : Platform_(Platform) {
  Interface_.Owner = this;
  Interface_.Protocol.Done = BootLogoDone;
  Interface_.Protocol.GetImage = BootLogoGetImage;
  Platform_.protocols().Install(&Handle_, &gBootLogoProtocolGuid, &Interface_.Protocol);
}

BootLogoDriver::~BootLogoDriver() {
  if (Firmware::Exists()) {
    Platform_.protocols().Uninstall(Handle_, &gBootLogoProtocolGuid, &Interface_.Protocol);
  }
}

OemBadgingDriver::OemBadgingDriver(Firmware &Platform) : Platform_(Platform) {
  Interface_.Owner = this;
  Interface_.Protocol.GetImage = OemBadgingGetImage;
  Platform_.protocols().Install(&Handle_, &gEfiOemBadgingProtocolGuid, &Interface_.Protocol);
}

OemBadgingDriver::~OemBadgingDriver() {
  if (Firmware::Exists()) {
    Platform_.protocols().Uninstall(Handle_, &gEfiOemBadgingProtocolGuid, &Interface_.Protocol);
  }
}

PasswordCheckStateDriver::PasswordCheckStateDriver(Firmware &Platform) : Platform_(Platform) {
  // The record itself is the interface, so later changes made through Record() are visible to
  // holders of the pointer without reinstalling.
  Platform_.protocols().Install(&Handle_, &gPasswordCheckStateProtocolGuid, &Record_);
}

PasswordCheckStateDriver::~PasswordCheckStateDriver() {
  if (Firmware::Exists()) {
    Platform_.protocols().Uninstall(Handle_, &gPasswordCheckStateProtocolGuid, &Record_);
  }
}

}  // namespace host
