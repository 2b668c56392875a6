#pragma once
// The wait cursor of the GUI programs: Qt's application override cursor.
// A GUI program calls InstallQtWaitCursorBackend() once its QApplication
// exists. Message boxes shown while it is on get the arrow back for their
// own lifetime (QtMessageBoxBackend does that).
void InstallQtWaitCursorBackend();
