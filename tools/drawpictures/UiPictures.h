#pragma once

// What the window's pictures share, and the function that draws each kind.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QString>

class QPainter;

namespace notara::tools {

// The three looks of a button: at rest, under the mouse, pressed.
enum class ButtonState { Normal, Over, Down };

// Draws a path a few times around an offset so that it lands as a soft shadow.
void softShadow(QPainter& p, const QPainterPath& path, QPointF offset, qreal spread, QColor color);

inline constexpr int ButtonWidth = 100;
inline constexpr int ButtonHeight = 35;

// A button's file name without its look, what it says and in which colour.
struct ButtonWord {
    QString name;
    QString text;
    QColor ink;
};

// The picture behind the whole window.
QImage windowBackground(int scale);
// The bold font of `family` at the size at which `text` fits a button.
QFont buttonFont(QFont (*family)(qreal, bool), const QString& text);
// A button that says `text` in `ink`.
QImage wordButton(const QString& text, const QFont& font, QColor ink, ButtonState state, int scale);
// Saves each word's button in its three looks as NAME_NORMAL, NAME_OVER and
// NAME_DOWN, its letters set in `family`.
bool drawWordButtons(const QString& dir, const QList<ButtonWord>& words, QFont (*family)(qreal, bool), int scale);
// A right or wrong mark: `centre` is the line its stroke follows.
QImage markIcon(const QPainterPath& centre, QColor light, QColor dark, QColor rim, ButtonState state, int scale);
QPainterPath checkPath();
QPainterPath crossPath();
// The application's emblem: `rich` for the logo, plain for the small icon.
QImage emblem(int size, bool rich, int scale);

} // namespace notara::tools
