#pragma once

class QGroupBox;

// Frames with their caption on the border line, as the program's layouts expect: the controls of a
// frame are placed from 225 twips below its top, clear of the line.
void styleFrame(QGroupBox* frame);
