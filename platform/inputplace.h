#pragma once
// The input method places its window by the cursor rectangle a widget tells,
// mapped through where the toolkit last took that widget's place in its
// window: Qt takes it again only when the widget itself moves or takes the
// focus, not when a pane it lies in moves (the window's panes laid out
// anew, a splitter dragged). Once this runs, every move of a widget that
// holds the focus widget takes the place again and tells the input method,
// so that its window opens where the cursor is shown now.
void FollowInputMethodPlace();
