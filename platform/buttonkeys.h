#pragma once
// A dialog's button pressed by its letter (Alt with the underlined letter,
// or the letter alone in a message box) acts at once, as a click does: the
// toolkit would show it pressed for a tenth of a second first, and the keys
// typed meanwhile (a name typed on after answering a question) would go to
// the dialog still showing and be lost, or into its boxes before it read
// them. One filter for every dialog; an ambiguous letter still only moves
// the focus among its buttons.
void ClickButtonsAtOnceByTheirKeys();
