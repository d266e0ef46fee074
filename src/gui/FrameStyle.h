#pragma once

class QGroupBox;
class QLineEdit;

// Makes the application's style the desktop's, with the icons of menu bars' extension buttons read
// when they are first drawn rather than when each menu bar is made (the first such read loads all of
// Qt's image plugins). Once per application; the other styles here are made over the same style.
void useProgramStyle();

// Frames with their caption on the border line, as the program's layouts expect: the controls of a
// frame are placed from 225 twips below its top, clear of the line. The border is drawn from a
// picture kept per size and colour (a frame repaints with its window, as a text box does).
void styleFrame(QGroupBox* frame);

// A text box drawn exactly as the desktop's style draws it, its frame and background from a picture
// kept per size, state and colours. The boxes of a record window repaint whenever the window is
// enabled or disabled (at each Add and Update of the other window), and the style's antialiased
// rounded frame cost more than the rest of those commands, the file's write included. Under Fusion
// a wider picture is made from the narrowest one, whose middle column is the same all along.
void styleBox(QLineEdit* box);
