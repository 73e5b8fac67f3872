# make run   the driver on the sample board (POST, handshake, setup)
# make test  the test suite under AddressSanitizer and UndefinedBehaviorSanitizer
# make efi   the PE32+ boot-service driver, its firmware volume and the
#            loader application of the test on real firmware
# make fuzz  the libFuzzer targets, FUZZ_TIME seconds each (default 60);
#            FUZZ_TARGETS names some of them (e.g. fuzz_IfrForms)
# make fuzz-smoke  a short bounded run of every target (CI)
# make efi-probe  runs the driver's libraries and C runtime under wine
#            against the host's (not part of CI)
JOBS ?= $(shell nproc)
CMAKE_HOST = -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

FUZZ_TIME ?= 60
FUZZ_TARGETS ?=

.PHONY: all bootstrap build run test test-tree efi efi-probe bench fuzz fuzz-build fuzz-smoke clean

all: build

bootstrap:
	@scripts/bootstrap.sh

build: bootstrap
	@cmake -S . -B build/run $(CMAKE_HOST) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build/run -j $(JOBS) --target setup-run

run: build
	@build/run/setup-run $(RUN_ARGS)

# The test suite runs the driver on real firmware too (tests/ovmf), from the
# volume and with the loader that make efi writes.
test: efi
	@cmake --build build/test -j $(JOBS)
	@cd build/test && ctest -j $(JOBS) --output-on-failure --timeout 120

# The driver's volume carries the sample board's setup data, which the host
# build compiles (in the test tree, which make test builds anyway).
test-tree: bootstrap
	@cmake -S . -B build/test $(CMAKE_HOST) -DCMAKE_BUILD_TYPE=Debug -DSETUP_SANITIZE=ON >/dev/null

efi: test-tree
	@scripts/bootstrap.sh efi
	@cmake --build build/test -j $(JOBS) --target setup_blob
	@cmake -S . -B build/efi -G Ninja -DSETUP_EFI=ON -DCMAKE_TOOLCHAIN_FILE=cmake/EfiToolchain.cmake \
	  -DSETUP_BLOB_FILE=$(CURDIR)/build/test/resources/SampleSetupData.bin >/dev/null
	@cmake --build build/efi -j $(JOBS)
	@echo "build/efi/GraphicalSetup.efi build/efi/GraphicalSetup.fv build/efi/Loader.efi"

efi-probe: efi
	@scripts/efi-probe/run.sh

bench: bootstrap
	@cmake -S . -B build/bench $(CMAKE_HOST) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build/bench -j $(JOBS) --target setup_benchmarks
	@# One process per benchmark: the driver's globals belong to one platform.
	@for b in $$(build/bench/tests/setup_benchmarks --benchmark_list_tests); do \
	  out="$$(build/bench/tests/setup_benchmarks --benchmark_filter="^$$b\$$" 2>&1)" || { echo "$$out"; exit 1; }; \
	  echo "$$out" | grep -E "^BM_"; \
	  if echo "$$out" | grep -q "ERROR OCCURRED"; then echo "bench: $$b failed"; exit 1; fi; \
	done

fuzz-build: bootstrap
	@cmake -S . -B build/fuzz $(CMAKE_HOST) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSETUP_FUZZ=ON >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	@scripts/fuzz.sh -t $(FUZZ_TIME) $(FUZZ_TARGETS)

# About 10 s or 50,000 inputs per target, four at a time, from the seeds alone.
fuzz-smoke: fuzz-build
	@rm -rf build/fuzz/smoke
	@scripts/fuzz.sh -t 10 -r 50000 -j 4 -d build/fuzz/smoke

clean:
	rm -rf build out
