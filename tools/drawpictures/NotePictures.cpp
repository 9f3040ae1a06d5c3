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
            save(engraving::staffPicture(note, picture.clef(), picture.spelling(), scale),
                 pictureResourceName(picture));
        }
    }
    for (int note = LowestNote; note <= HighestNote; ++note)
        save(namePicture(note, scale), namePictureResourceName(note));
    ok = saveJpeg(helpCard(chineseHelp(), scale), out.filePath(pictureFile(QStringLiteral("START"), "jpg", scale))) && ok;
    ok = saveJpeg(rolledKeyboard(scale), out.filePath(pictureFile(QStringLiteral("STOP"), "jpg", scale))) && ok;
    return ok;
}

} // namespace notara::tools
