#pragma once
// The keyboard focus after a modal window. A window that a modal one blocks
// hands the focus the server gives it on to the modal window; when that one
// closes before the window manager has focused it (a wait window of a short
// load), the server's focus stays on the window under it, the toolkit has no
// focus window, and menus and shortcuts take no key until the user moves
// the focus away and back. When a window of the program closes, a window
// that has the server's focus while the toolkit knows of none is told it
// has the focus, as the server tells it when the focus comes to it. A modal
// dialog that the program closes (answered) hands the server's focus to its
// owner first, so that no key typed on goes to no window meanwhile.
// Without an X display (the offscreen platform, say) nothing is installed.
void KeepFocusWhereTheKeyboardIs();
