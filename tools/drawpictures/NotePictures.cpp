// The note pictures: every keyboard note on a one-line staff in four
// spellings and clef choices, its numbered-notation name, and the two cards
// shown before and after a round.
#include "NotePictures.h"

#include "Canvas.h"
#include "drill/NotePictures.h"
#include "core/Pitch.h"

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
    const int width = qRound((note >= FirstNarrowNote ? NarrowWidth : PictureSide) * image.devicePixelRatio());
    return width == image.width() ? image : image.copy(0, 0, width, image.height());
}

QImage greyCanvas(int scale)
{
    QImage image = canvas(PictureSide, PictureSide, QImage::Format_Grayscale8, scale);
    image.fill(255);
    return image;
}

bool drawNotePictures(const QString& dir, int scale)
{
    const QDir out(dir);
    bool ok = true;
    const auto save = [&](const QImage& image, const QString& resourceName) {
        ok = saveJpeg(image, out.filePath(pictureFile(resourceName.toUpper(), "jpg", scale))) && ok;
    };
    for (int style = 0; style < PictureStyleCount; ++style) {
        for (int note = LowestNote; note <= HighestNote; ++note) {
            const NotePicture picture{static_cast<PictureStyle>(style), note};
            save(staffPicture(picture, scale), pictureResourceName(picture));
        }
    }
    for (int note = LowestNote; note <= HighestNote; ++note)
        save(namePicture(note, scale), namePictureResourceName(note));
    ok = saveJpeg(helpCard(chineseHelp(), scale), out.filePath(pictureFile(QStringLiteral("START"), "jpg", scale))) && ok;
    ok = saveJpeg(rolledKeyboard(scale), out.filePath(pictureFile(QStringLiteral("STOP"), "jpg", scale))) && ok;
    return ok;
}

} // namespace notara::tools
