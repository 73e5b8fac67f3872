#include "host/console/TextConsole.h"
namespace host {
TextConsole::TextConsole(Firmware &Platform) : P_(nullptr), Platform_(Platform), Out_{}, Mode_{} {}
TextConsole::~TextConsole() {}
void TextConsole::InstallOutput() {}
}  // namespace host
