// The signature check of a downloaded 16 MiB firmware image: SHA-256 over
// every byte and one RSA-2048 public operation, as an Internet update does
// before the image's flash driver may run.
//
// vs_openssl is our wall time per check divided by OpenSSL's own
// verification of the same image and signature (EVP_DigestVerify, which
// uses the processor's SHA extensions where it has them), measured once per
// process just before.
#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <cstdlib>
#include <vector>

#include "host/flash/FlashImageBuilder.h"
#include "update/flash/ImageSignature.h"
#include "BenchSupport.h"

namespace {

constexpr size_t kImageSize = 16u << 20;

const std::vector<uint8_t> &BenchImage() {
  static const std::vector<uint8_t> *Made = [] {
    auto *Bytes = new std::vector<uint8_t>(kImageSize);
    uint32_t Seed = 7;
    for (uint8_t &Byte : *Bytes) {
      Seed = Seed * 1103515245u + 12345u;
      Byte = (uint8_t)(Seed >> 16);
    }
    return Bytes;
  }();
  return *Made;
}

// OpenSSL verifying against the same modulus (exponent 65537).
double OpenSslSecondsPerCheck(const std::vector<uint8_t> &Image, const std::vector<uint8_t> &Signature,
                              const std::vector<uint8_t> &Modulus) {
  BIGNUM *N = BN_bin2bn(Modulus.data(), (int)Modulus.size(), nullptr);
  BIGNUM *E = BN_new();
  BN_set_word(E, 65537);
  OSSL_PARAM_BLD *Build = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_BN(Build, OSSL_PKEY_PARAM_RSA_N, N);
  OSSL_PARAM_BLD_push_BN(Build, OSSL_PKEY_PARAM_RSA_E, E);
  OSSL_PARAM *Params = OSSL_PARAM_BLD_to_param(Build);
  EVP_PKEY_CTX *Maker = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  EVP_PKEY *Key = nullptr;
  if (EVP_PKEY_fromdata_init(Maker) != 1 || EVP_PKEY_fromdata(Maker, &Key, EVP_PKEY_PUBLIC_KEY, Params) != 1) {
    std::abort();
  }
  EVP_PKEY_CTX_free(Maker);
  OSSL_PARAM_free(Params);
  OSSL_PARAM_BLD_free(Build);
  BN_free(N);
  BN_free(E);
  double Seconds = bench_support::SecondsPerRun([&] {
    EVP_MD_CTX *Context = EVP_MD_CTX_new();
    if (EVP_DigestVerifyInit(Context, nullptr, EVP_sha256(), nullptr, Key) != 1 ||
        EVP_DigestVerify(Context, Signature.data(), Signature.size(), Image.data(), Image.size()) != 1) {
      std::abort();
    }
    EVP_MD_CTX_free(Context);
  });
  EVP_PKEY_free(Key);
  return Seconds;
}

void BM_VerifySixteenMegabyteImage(benchmark::State &State) {
  const std::vector<uint8_t> &Image = BenchImage();
  std::vector<uint8_t> Modulus;
  std::vector<uint8_t> Signature = host::SignWithOtherKey(Image, &Modulus);
  if (VerifyImageSignatureWithKey(Modulus.data(), Image.data(), Image.size(), Signature.data(), Signature.size()) !=
      EFI_SUCCESS) {
    State.SkipWithError("the signature does not verify");
    return;
  }
  double Reference = OpenSslSecondsPerCheck(Image, Signature, Modulus);
  bench_support::LoopClock Clock;
  for (auto _ : State) {
    benchmark::DoNotOptimize(
        VerifyImageSignatureWithKey(Modulus.data(), Image.data(), Image.size(), Signature.data(), Signature.size()));
  }
  State.counters["image_MB"] = (double)Image.size() / (1 << 20);
  State.counters["vs_openssl"] = Clock.SecondsPerIteration(State) / Reference;
}
BENCHMARK(BM_VerifySixteenMegabyteImage)->Unit(benchmark::kMillisecond);

}  // namespace
