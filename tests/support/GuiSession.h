// What a graphical setup session leaves behind in a resident driver (the
// driver has no unload): the toolkit's singletons, the image and font
// caches, the device lists, the font names and the variables kept from the
// first entry.  A test that ran a session releases them before the pool is
// checked.
#pragma once

namespace testing_support {

void ReleaseGuiSessionState();

}  // namespace testing_support
