#pragma once

class QMdiArea;
class QMdiSubWindow;

// Opens the collector form in the workspace: loaded, centred, not yet shown.
QMdiSubWindow *createCollectorWindow(QMdiArea *workspace);
