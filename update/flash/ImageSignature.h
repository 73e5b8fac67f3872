// The signature of a downloaded firmware image: RSA-2048 (public exponent
// 65537) over the image's SHA-256 digest in the PKCS #1 v1.5 encoding,
// checked against the public key built into this firmware
// (SETUP_UPDATE_PUBLIC_KEY) before any code of the image runs.  The whole
// encoded block is compared, not parsed, so no malformed padding can pass.
#pragma once

#include "Uefi.h"

#define IMAGE_SIGNATURE_SIZE 256
#define SHA256_SIZE 32

// The SHA-256 digest of Size bytes of Data.
VOID Sha256(const VOID *Data, UINTN Size, UINT8 Digest[SHA256_SIZE]);

// EFI_SUCCESS when Signature (SignatureSize bytes) is the built-in key's
// signature of the Size bytes at Image; EFI_SECURITY_VIOLATION otherwise
// (a wrong length or a value not below the key's modulus included).
EFI_STATUS VerifyImageSignature(const VOID *Image, UINTN Size, const VOID *Signature, UINTN SignatureSize);

// The check against another modulus (IMAGE_SIGNATURE_SIZE bytes, big-endian).
EFI_STATUS VerifyImageSignatureWithKey(const UINT8 *Modulus, const VOID *Image, UINTN Size, const VOID *Signature,
                                       UINTN SignatureSize);
