// What the sample board gives the driver's POST screen: the boot logo of the
// quiet-boot screen and the small logo of the text POST screen, as files of
// its main volume, and its NVRAM as the factory leaves it (the board's setup
// store, and quiet boot with the full-screen logo).  The runner's board uses them; tests that need a
// logo of their own put one in a volume of theirs.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

class Firmware;
class FirmwareVolume;

// The pictures as 24-bit bottom-up BMPs, drawn from shapes on black: the
// boot logo (an emblem over the board's name, 960 x 540) and the small POST
// logo (the emblem beside the name, 240 x 57: three text rows).
std::vector<uint8_t> SampleBootLogo();
std::vector<uint8_t> SampleSmallPostLogo();

// Puts both pictures into Volume as raw-section files under the names the
// driver reads them by (a file already there is replaced).
void AddSamplePostLogos(FirmwareVolume &Volume);

// The board's NVRAM as the factory leaves it, for what NVRAM does not hold
// yet (a variable the user changed is kept): the board's "Setup" store with
// its standard defaults, as the board's setup driver writes it at a first
// boot, and the engine store with no password and the quiet-boot byte 2
// (quiet boot, the full-screen logo in the monitor's preferred mode).
void InstallFactoryNvram(Firmware &Platform);

}  // namespace host
