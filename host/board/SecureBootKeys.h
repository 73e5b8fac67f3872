// The Secure Boot key databases of the simulated platform: signature lists
// as the firmware stores them, the sample board's certificates and its key
// databases with their defaults.
#pragma once

#include <cstdint>
#include <vector>

#include "Uefi.h"

namespace host {

class Firmware;

// One EFI_SIGNATURE_LIST of Type: a header of HeaderSize bytes (zeros), then
// each signature as the owner's GUID and its data; every signature is as
// long as the longest (shorter ones padded with zeros).
std::vector<uint8_t> SignatureList(const EFI_GUID &Type, const std::vector<std::vector<uint8_t>> &Signatures,
                                   uint32_t HeaderSize = 0);
// The owner GUID SignatureList gives every signature.
extern const EFI_GUID kSampleSignatureOwner;

// A certificate of the sample board (opaque bytes, 604 of them); 0 and 1 are
// the two whose digests the build carries by default.
std::vector<uint8_t> SampleCertificate(int Which);

// PK, KEK, db and dbx with their defaults (db holds certificate 0 and a
// hash, KEK certificate 1, PK certificate 2, dbx a hash; each equals its
// default), and the one-byte mode variables of a platform in user mode with
// Secure Boot on.  Variables already there (a persisted NVRAM) are kept.
void InstallSampleSecureBootKeys(Firmware &Platform);

}  // namespace host
