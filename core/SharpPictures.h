#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace notara {

// Pictures are laid out at their 1x size; on a screen whose device pixel
// ratio is above 1 they are drawn from the embedded 2x drawing instead, which
// is decoded only when first drawn there.

// The 2x drawing of a picture loaded by loadImageResource() (with its device
// pixel ratio set to 2) when the ratio is above 1 and one is embedded; the
// picture itself otherwise, or for a picture changed after loading.
QImage sharpPicture(const QImage& picture, qreal ratio);

// Draws the picture at its 1x size with its top-left corner at topLeft, from
// the drawing that suits the painter's device, smoothly scaled at ratios
// that are not whole.
void drawPicture(QPainter& painter, const QPointF& topLeft, const QImage& picture);

// Draws an image made for some ratio (a 2x drawing, or one derived from it)
// over the 1x size given: 1:1 where its ratio is the device's, smoothly
// scaled otherwise.
void drawAtSize(QPainter& painter, const QPointF& topLeft, const QSizeF& size, const QImage& image);

// The name of the image text under which the loader records where a picture
// came from; a picture derived from a loaded one clears it.
inline constexpr char PictureSourceKey[] = "notara-source";

} // namespace notara
