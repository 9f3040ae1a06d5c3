#pragma once

// What the window's pictures share, and the function that draws each kind.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QString>

class QPainter;

namespace notara::tools {

// The three looks of a button: at rest, under the mouse, pressed.
enum class ButtonState { Normal, Over, Down };

// Draws a path a few times around an offset so that it lands as a soft shadow.
void softShadow(QPainter& p, const QPainterPath& path, QPointF offset, qreal spread, QColor color);

// The picture behind the whole window.
QImage windowBackground();
// A button that says `text` in `ink`.
QImage wordButton(const QString& text, QColor ink, ButtonState state);
// A right or wrong mark: `centre` is the line its stroke follows.
QImage markIcon(const QPainterPath& centre, QColor light, QColor dark, QColor rim, ButtonState state);
QPainterPath checkPath();
QPainterPath crossPath();
// The application's emblem: `rich` for the logo, plain for the small icon.
QImage emblem(int size, bool rich);

} // namespace notara::tools
