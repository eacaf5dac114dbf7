// The face names the program's records and templates carry, mapped to the CJK fonts the setup
// script installs. Made once at start-up, before the first widget.
#pragma once

namespace platform::ui {

void installFontSubstitutions();

} // namespace platform::ui
