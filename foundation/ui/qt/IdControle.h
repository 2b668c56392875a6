#pragma once
// A dialog's controls keep their numbers as the widgets' object names ("1012"),
// so code and tests find them by number.
#include <QString>
#include <QWidget>
#include <cstdint>

// The control's number, 0 when its name is not a number.
inline int32_t IdControle(const QWidget* controle) {
    if (!controle) return 0;
    bool ok = false;
    const int32_t id = controle->objectName().toInt(&ok);
    return ok ? id : 0;
}

inline void DefineIdControle(QWidget* controle, int32_t id) { controle->setObjectName(QString::number(id)); }

// The descendant of `janela` with that number, or null.
template <class T = QWidget>
T* Controle(const QWidget* janela, int32_t id) {
    return janela ? janela->findChild<T*>(QString::number(id)) : nullptr;
}
