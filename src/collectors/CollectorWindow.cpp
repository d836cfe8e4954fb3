/*
 * Builds the collector form's sub-window in the MDI workspace, sized to the form, centred and
 * loaded, and hands it back unshown for the caller to show.
 */
#include "collectors/CollectorWindow.h"

#include "collectors/CollectorForm.h"
#include "ui/CenterInMainWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>

QMdiSubWindow *createCollectorWindow(QMdiArea *workspace)
{
    auto *form = new CollectorForm;
    QMdiSubWindow *window
        = workspace->addSubWindow(form, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(form->windowTitle());
    window->setWindowIcon(form->windowIcon());
    window->adjustSize();
    // Fixed at its hint after adjustSize, so the window cannot be resized.
    window->setFixedSize(window->sizeHint());
    QObject::connect(form, &CollectorForm::closeRequested, window, &QMdiSubWindow::close);
    CenterInMainWindow(*window);
    form->setRemembersPlace(true);
    form->load();
    return window;
}
