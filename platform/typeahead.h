#pragma once
// Keys typed while a modal dialog comes up. On X the window manager gives a
// new dialog the keyboard focus some time after it shows; keys typed in
// between go to the window under it, which the dialog blocks, and would be
// lost. They are held back until the dialog has the focus and then go to it
// in the order they were typed, as if the dialog had had the focus at once,
// however long the window manager takes; sent on to a box that takes input
// method text, they reach the input method once it is ready for the box.
// Only keys typed after the key or click that opened the dialog go to it,
// and none that the program or the input method has already had; keys
// typed while the input method still has one of the program's shortcuts
// wait for it to run.
// A box's list of completions, coming up and going as keys are typed,
// leaves the focus with the box's window, so that those keys reach the box.
// A key that the server sent to a window of the program already gone (a
// wait window that closed as the key was typed) goes where the keyboard's
// keys go now, or to the next window that takes the focus while none has it;
// so does one the toolkit was about to give a dialog that the key before it
// answered.
// Without an X display (the offscreen platform, say) nothing is installed.
void KeepTypeAheadForDialogs();

class QWidget;
// A window a command has just shown without blocking the others (a modeless
// dialog) is raised and asks for the focus, and takes the keys typed after
// the command's key or click until it has the focus, as a modal dialog
// does, or until the user clicks elsewhere: however late the window manager
// focuses it (under load the menu that ran the command may hand the focus
// back to the frame after it).
void TypeAheadGoesTo(QWidget* window);
