#pragma once
// Marked-up text (foundation/ui/JanelasSuite.h) drawn on a Qt painter.
#include <string>

class QPainter;
class QPoint;

// Draws the pieces one after the other from the point on the base line.
void DesenhaTextoMarcado(QPainter& pintor, const QPoint& origem, const std::string& texto);
