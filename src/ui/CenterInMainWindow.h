#pragma once

class QWidget;

// Places a child window in the middle of the main window's client area (the
// workspace the child lives in).
void CenterInMainWindow(QWidget &window);
