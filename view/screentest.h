#pragma once
// Test switches of the program, read from the environment; without them the
// program runs as always.
//   ORV_TEST_BACKGROUND  a BMP or JPEG file shown as the background image of
//                        the new document once the program has started
//   ORV_TEST_SCREENSHOT  a PNG file: the whole screen is saved there once the
//                        window has settled, and the program ends
//   ORV_TEST_DELAY       milliseconds to wait before the screenshot (1500)
void InstallScreenTestSwitches();
