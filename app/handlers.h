// The main window's handlers: where the host's ticks and key events enter the game.
#pragma once

namespace brumvik {

// The frame handler: clamps the frame time into DTime, runs start-up in the sixth frame, then
// the shown screen's step, and asks for a repaint.
void GLCadencer1Progress(double deltaTime, double newTime);
// Start-up's game half: the default table, the stored records, the first screen.
void InitGame();

// Each key event runs the screens' key blocks in a fixed order, each guarded by the screen
// shown at the moment it is reached.
void FormKeyDown(int Key);
void FormKeyPress(char16_t Key);
void FormKeyUp(int Key);

}  // namespace brumvik
