// The studio splash: its entry steps (the frame step and the sky tiles are TForm1's own
// ProceedTalmoren and SetBackGround, in splash.cpp).
#pragma once

// Puts the portrait and the logo below the bottom edge, ready to rise.
void EnterTalmoren();
