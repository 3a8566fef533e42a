// The studio splash and the sky behind every screen.
#pragma once

namespace brumvik {

// Tiles the sky edge to edge from the top-left corner, with a spare column and row; once, at
// start-up.
void SetBackGround();
// Puts the portrait and the logo below the bottom edge, ready to rise.
void EnterTalmoren();
// The splash's frame step: the portrait rises, holds with its jingle, falls, and the title
// opens. Reads DTime itself.
void ProceedTalmoren();

}  // namespace brumvik
