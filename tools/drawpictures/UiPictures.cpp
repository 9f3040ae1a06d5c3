// The window background, the word buttons, the right/wrong marks and the
// application icon and logo.
#include "UiPictures.h"

#include "Canvas.h"

#include <QDir>
#include <QPainter>

namespace notara::tools {

void softShadow(QPainter& p, const QPainterPath& path, QPointF offset, qreal spread, QColor color)
{
    p.save();
    p.setPen(Qt::NoPen);
    const int steps = 2;
    const int count = (2 * steps + 1) * (2 * steps + 1);
    color.setAlpha(qMax(1, color.alpha() * 3 / count));
    p.setBrush(color);
    for (int dy = -steps; dy <= steps; ++dy)
        for (int dx = -steps; dx <= steps; ++dx)
            p.drawPath(path.translated(offset + QPointF(dx, dy) * (spread / steps)));
    p.restore();
}

bool drawUiPictures(const QString& dir)
{
    const QDir out(dir);
    bool ok = saveJpeg(windowBackground(), out.filePath(QStringLiteral("BACKGROUND.jpg")));

    struct Word {
        const char* name;
        QString text;
        QColor ink;
    };
    const Word words[] = {
        {"STARTSKIN", QStringLiteral("开始练习"), QColor(24, 92, 44)},
        {"STOPSKIN", QStringLiteral("停止练习"), QColor(150, 30, 30)},
        {"SHOWNICK", QStringLiteral("显示唱名窗口"), QColor(28, 56, 110)},
        {"HIDENICK", QStringLiteral("隐藏唱名窗口"), QColor(28, 56, 110)},
    };
    struct State {
        const char* suffix;
        ButtonState state;
    };
    const State states[] = {
        {"_NORMAL", ButtonState::Normal},
        {"_OVER", ButtonState::Over},
        {"_DOWN", ButtonState::Down},
    };
    for (const Word& word : words) {
        for (const State& s : states) {
            const QString file = QLatin1String(word.name) + QLatin1String(s.suffix) + QStringLiteral(".png");
            ok = savePng(wordButton(word.text, word.ink, s.state), out.filePath(file)) && ok;
        }
    }
    for (const State& s : states) {
        const QString suffix = QLatin1String(s.suffix) + QStringLiteral(".png");
        ok = savePng(markIcon(checkPath(), QColor(122, 222, 104), QColor(34, 150, 52), QColor(18, 92, 34), s.state),
                     out.filePath(QStringLiteral("RIGHT") + suffix)) && ok;
        ok = savePng(markIcon(crossPath(), QColor(246, 110, 100), QColor(196, 30, 30), QColor(116, 14, 14), s.state),
                     out.filePath(QStringLiteral("WRONG") + suffix)) && ok;
    }
    ok = savePng(emblem(32, false), out.filePath(QStringLiteral("APPICON.png"))) && ok;
    ok = savePng(emblem(64, true), out.filePath(QStringLiteral("LOGO.png"))) && ok;
    return ok;
}

} // namespace notara::tools
