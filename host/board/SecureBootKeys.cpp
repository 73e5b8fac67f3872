/*
 * Builds signature lists byte by byte and seeds the simulated NVRAM with Secure Boot variables
 * made from them. InstallSampleSecureBootKeys assembles the key contents from SampleCertificate
 * and fixed hashes through SignatureList, then writes the variables that NVRAM does not hold yet.
 * The bytes are the same on every run.
 */
#include "host/board/SecureBootKeys.h"

#include <algorithm>
#include <string>

#include "host/core/Firmware.h"
#include "host/rt/Variables.h"
#include "uefi/ImageAuthentication.h"
#include "uefi/UefiSpec.h"

namespace host {

const EFI_GUID kSampleSignatureOwner = {0x7F3C9A5E, 0x2D41, 0x4B86, {0x9A, 0x0C, 0x5E, 0x17, 0xD2, 0x83, 0x64, 0xB9}};

std::vector<uint8_t> SignatureList(const EFI_GUID &Type, const std::vector<std::vector<uint8_t>> &Signatures,
                                   uint32_t HeaderSize) {
  size_t Longest = 0;
  for (const auto &Signature : Signatures) {
    Longest = std::max(Longest, Signature.size());
  }
  EFI_SIGNATURE_LIST List{};
  List.SignatureType = Type;
  List.SignatureHeaderSize = HeaderSize;
  // A list has one SignatureSize for all its entries, so the longest sets it. One 604-byte
  // certificate with its 16-byte owner gives 620, and the 28-byte list header brings
  // SignatureListSize to 648.
  List.SignatureSize = (uint32_t)(EFI_SIGNATURE_OWNER_SIZE + Longest);
  List.SignatureListSize = (uint32_t)(sizeof(List) + HeaderSize + Signatures.size() * List.SignatureSize);
  std::vector<uint8_t> Bytes((const uint8_t *)&List, (const uint8_t *)&List + sizeof(List));
  Bytes.resize(Bytes.size() + HeaderSize, 0);
  for (const auto &Signature : Signatures) {
    const uint8_t *Owner = (const uint8_t *)&kSampleSignatureOwner;
    Bytes.insert(Bytes.end(), Owner, Owner + sizeof(EFI_GUID));
    Bytes.insert(Bytes.end(), Signature.begin(), Signature.end());
    // Pads this entry up to the common stride: with a longest of 32, a 20-byte signature gets 12
    // zeros.
    Bytes.resize(Bytes.size() + Longest - Signature.size(), 0);
  }
  return Bytes;
}

std::vector<uint8_t> SampleCertificate(int Which) {
  const std::string Text = "host sample board certificate " + std::to_string(Which) + " ";
  std::vector<uint8_t> Bytes = {0x30, 0x82, 0x02, 0x58};
  // Whole copies of the text overshoot and the resize cuts the last one. With a one-digit Which
  // the text is 32 characters, so 19 copies reach 612 bytes, cut to 604. Which is part of the
  // text, so different numbers give different certificates.
  while (Bytes.size() < 604) {
    Bytes.insert(Bytes.end(), Text.begin(), Text.end());
  }
  Bytes.resize(604);
  return Bytes;
}

void InstallSampleSecureBootKeys(Firmware &Platform) {
  constexpr UINT32 NvBsRt = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  constexpr UINT32 BsRt = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
  std::vector<uint8_t> Db = SignatureList(gEfiCertX509Guid, {SampleCertificate(0)});
  std::vector<uint8_t> DbHashes = SignatureList(gEfiCertSha256Guid, {std::vector<uint8_t>(SHA256_DIGEST_SIZE, 0x3C)});
  // Certificates and hashes differ in type and size, so db is two lists back to back.
  Db.insert(Db.end(), DbHashes.begin(), DbHashes.end());
  const struct {
    const char16_t *Name;
    const EFI_GUID &Guid;
    std::vector<uint8_t> Data;
  } Keys[] = {
      {u"PK", gEfiGlobalVariableGuid, SignatureList(gEfiCertX509Guid, {SampleCertificate(2)})},
      {u"KEK", gEfiGlobalVariableGuid, SignatureList(gEfiCertX509Guid, {SampleCertificate(1)})},
      {u"db", gEfiImageSecurityDatabaseGuid, Db},
      {u"dbx", gEfiImageSecurityDatabaseGuid,
       SignatureList(gEfiCertSha256Guid, {std::vector<uint8_t>(SHA256_DIGEST_SIZE, 0xD7)})},
  };
  Variables &Nvram = Platform.variables();
  for (const auto &Key : Keys) {
    // The default goes under the global GUID even for db and dbx, whose own variables use the
    // security database GUID. The two are checked separately, so a kept key still gets a missing
    // default.
    std::u16string Default = std::u16string(Key.Name) + u"Default";
    if (!Nvram.Has(Key.Name, Key.Guid)) {
      Nvram.Put(Key.Name, Key.Guid, NvBsRt | EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS, Key.Data);
    }
    if (!Nvram.Has(Default, gEfiGlobalVariableGuid)) {
      Nvram.Put(Default, gEfiGlobalVariableGuid, BsRt, Key.Data);
    }
  }
  const struct {
    const char16_t *Name;
    uint8_t Value;
  } Modes[] = {{u"SetupMode", 0}, {u"SecureBoot", 1}, {u"VendorKeys", 1}, {u"AuditMode", 0}, {u"DeployedMode", 0}};
  // These are volatile, unlike the keys above, and each is a single byte.
  for (const auto &Mode : Modes) {
    if (!Nvram.Has(Mode.Name, gEfiGlobalVariableGuid)) {
      Nvram.Put(Mode.Name, gEfiGlobalVariableGuid, BsRt, {Mode.Value});
    }
  }
}

}  // namespace host
