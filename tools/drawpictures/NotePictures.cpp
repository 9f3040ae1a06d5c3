// The note pictures: every keyboard note on a one-line staff in four
// spellings and clef choices, its numbered-notation name, and the two cards
// shown before and after a round.
#include "NotePictures.h"

#include "Canvas.h"
#include "drill/Pitch.h"

#include <QDir>

namespace notara::tools {

using namespace notara::drill;

QPainterPath musicOutline(char32_t codePoint)
{
    QPainterPath path;
    path.addText(0, 0, musicFont(OutlineSize), glyph(codePoint));
    return path;
}

QImage narrowed(const QImage& image, int note)
{
    const int width = note >= FirstNarrowNote ? NarrowWidth : PictureSide;
    return width == image.width() ? image : image.copy(0, 0, width, image.height());
}

QImage greyCanvas()
{
    QImage image(PictureSide, PictureSide, QImage::Format_Grayscale8);
    image.fill(255);
    return image;
}

bool drawNotePictures(const QString& dir)
{
    const QDir out(dir);
    bool ok = true;
    for (int style = 1; style <= NamePictureStyle; ++style) {
        for (int note = LowestNote; note <= HighestNote; ++note) {
            const int picture = pictureNumber(style, note);
            const QImage image = style == NamePictureStyle ? namePicture(note) : staffPicture(picture);
            ok = saveJpeg(image, out.filePath(QStringLiteral("YINFU%1.jpg").arg(picture))) && ok;
        }
    }
    ok = saveJpeg(helpCard(), out.filePath(QStringLiteral("START.jpg"))) && ok;
    ok = saveJpeg(rolledKeyboard(), out.filePath(QStringLiteral("STOP.jpg"))) && ok;
    return ok;
}

} // namespace notara::tools
