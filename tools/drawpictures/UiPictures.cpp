// The window background, the word buttons, the right/wrong marks and the
// application icon and logo.
#include "UiPictures.h"

#include "Canvas.h"

#include <QDir>
#include <QPainter>

namespace notara::tools {

namespace {

// Ties a button state to the ending it gives the file name, so that drawing and naming cannot
// drift apart.
struct Look {
    const char* suffix;
    ButtonState state;
};

constexpr Look Looks[] = {
    {"_NORMAL", ButtonState::Normal},
    {"_OVER", ButtonState::Over},
    {"_DOWN", ButtonState::Down},
};

} // namespace

// Paints 25 copies on a 5 by 5 grid reaching `spread` to each side; fewer overlap towards the rim,
// which makes it soft.
void softShadow(QPainter& p, const QPainterPath& path, QPointF offset, qreal spread, QColor color)
{
    p.save();
    p.setPen(Qt::NoPen);
    const int steps = 2;
    const int count = (2 * steps + 1) * (2 * steps + 1);
    // Each copy takes 3/25 of the alpha, so 100 becomes 12, and where all copies overlap they
    // build up to about 70 percent. The minimum of 1 keeps a pale colour from being rounded down
    // to nothing.
    color.setAlpha(qMax(1, color.alpha() * 3 / count));
    p.setBrush(color);
    for (int dy = -steps; dy <= steps; ++dy)
        for (int dx = -steps; dx <= steps; ++dx)
            p.drawPath(path.translated(offset + QPointF(dx, dy) * (spread / steps)));
    p.restore();
}

bool drawWordButtons(const QString& dir, const QList<ButtonWord>& words, QFont (*family)(qreal, bool), int scale)
{
    const QDir out(dir);
    bool ok = true;
    for (const ButtonWord& word : words) {
        // Chosen once per word, so the letters keep their size when the button changes its look.
        const QFont font = buttonFont(family, word.text);
        for (const Look& look : Looks) {
            const QString file = pictureFile(word.name + QLatin1String(look.suffix), "png", scale);
            // The save stands before `&& ok`: the other way round, one failure would skip every
            // later picture. An empty word list writes nothing and returns true.
            ok = savePng(wordButton(word.text, font, word.ink, look.state, scale), out.filePath(file)) && ok;
        }
    }
    return ok;
}

// Goes on after a failure in the same way and returns false if anything could not be saved. The
// scale goes both into the drawing and into the file name.
bool drawUiPictures(const QString& dir, int scale)
{
    const QDir out(dir);
    bool ok = saveJpeg(windowBackground(scale), out.filePath(pictureFile(QStringLiteral("BACKGROUND"), "jpg", scale)));

    ok = drawWordButtons(dir,
                         {
                             {QStringLiteral("STARTSKIN"), QStringLiteral("开始练习"), QColor(24, 92, 44)},
                             {QStringLiteral("STOPSKIN"), QStringLiteral("停止练习"), QColor(150, 30, 30)},
                             {QStringLiteral("SHOWNICK"), QStringLiteral("显示唱名窗口"), QColor(28, 56, 110)},
                             {QStringLiteral("HIDENICK"), QStringLiteral("隐藏唱名窗口"), QColor(28, 56, 110)},
                         },
                         cjkFont, scale)
        && ok;
    // Both marks share the looks and file name endings of the word buttons.
    for (const Look& look : Looks) {
        const QString suffix = QLatin1String(look.suffix);
        ok = savePng(markIcon(checkPath(), QColor(122, 222, 104), QColor(34, 150, 52), QColor(18, 92, 34), look.state,
                              scale),
                     out.filePath(pictureFile(QStringLiteral("RIGHT") + suffix, "png", scale)))
            && ok;
        ok = savePng(markIcon(crossPath(), QColor(246, 110, 100), QColor(196, 30, 30), QColor(116, 14, 14), look.state,
                              scale),
                     out.filePath(pictureFile(QStringLiteral("WRONG") + suffix, "png", scale)))
            && ok;
    }
    // The icon and the logo are not buttons, so each is drawn once, without a look.
    ok = savePng(emblem(32, false, scale), out.filePath(pictureFile(QStringLiteral("APPICON"), "png", scale))) && ok;
    ok = savePng(emblem(64, true, scale), out.filePath(pictureFile(QStringLiteral("LOGO"), "png", scale))) && ok;
    return ok;
}

} // namespace notara::tools
