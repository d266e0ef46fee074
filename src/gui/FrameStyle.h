#pragma once

class QGroupBox;
class QLineEdit;

// Frames with their caption on the border line, as the program's layouts expect: the controls of a
// frame are placed from 225 twips below its top, clear of the line. The border is drawn from a
// picture kept per size and colour (a frame repaints with its window, as a text box does).
void styleFrame(QGroupBox* frame);

// A text box drawn exactly as the desktop's style draws it, its frame and background from a picture
// kept per size, state and colours. The boxes of a record window repaint whenever the window is
// enabled or disabled (at each Add and Update of the other window), and the style's antialiased
// rounded frame cost more than the rest of those commands, the file's write included.
void styleBox(QLineEdit* box);
