/*
 * Turns the scopes' show and hide calls into one push and one pop on Qt's stack of override
 * cursors.
 */
#include "platform/win/WaitCursorQt.h"

#include <QApplication>
#include <QCursor>

#include "platform/win/WaitCursor.h"

void InstallQtWaitCursorBackend() {
    SetWaitCursorBackend([](bool show) {
        // Without a QApplication (none yet, or a console program's QCoreApplication) the call does
        // nothing.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        if (show)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QApplication::restoreOverrideCursor();
    });
}
