// The help card in the name slot while no round runs: a title band, the
// numbered steps of a round and a short wish, in Chinese or in English.
#include "NotePictures.h"

#include "Canvas.h"

#include <QLinearGradient>
#include <QPainter>

namespace notara::tools {

HelpText chineseHelp()
{
    // Lines are broken by hand at the phrase boundaries.
    return {
        QStringLiteral("帮助"),
        {
            QStringLiteral("先选择音符种类和显示速度，\n再按“开始”。"),
            QStringLiteral("程序将随机显示 100 个音符。"),
            QStringLiteral("看到音符后，请在卷式 MIDI\n键盘上按下对应的琴键，\n或用鼠标点击屏幕上的琴键。"),
            QStringLiteral("每答对一个，得 1 分。"),
        },
        QStringLiteral("祝你练习愉快！"),
        cjkFont(22, true),
        cjkFont(13),
        cjkFont(12),
    };
}

HelpText englishHelp()
{
    // Left to wrap at the card's width; a smaller body than the Chinese one
    // since the same steps take about three times as many lines.
    return {
        QStringLiteral("Help"),
        {
            QStringLiteral("Choose the notes and the speed, then press Start."),
            QStringLiteral("The program shows 100 notes at random."),
            QStringLiteral("When a note appears, press its key on your roll-up MIDI keyboard, "
                           "or click the key on the screen."),
            QStringLiteral("Each right answer scores 1 point."),
        },
        QStringLiteral("Enjoy your practice!"),
        sansFont(21, true),
        sansFont(11),
        sansFont(11),
    };
}

QImage helpCard(const HelpText& text, int scale)
{
    QImage image = canvas(PictureSide, PictureSide, QImage::Format_RGB32, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient paper(0, 0, 0, PictureSide);
    paper.setColorAt(0.0, QColor(253, 250, 242));
    paper.setColorAt(1.0, QColor(244, 238, 224));
    p.fillRect(image.rect(), paper);

    // Title band.
    QPainterPath band;
    band.addRoundedRect(QRectF(8, 8, PictureSide - 16, 40), 8, 8);
    QLinearGradient bandFill(0, 8, 0, 48);
    bandFill.setColorAt(0.0, QColor(86, 150, 204));
    bandFill.setColorAt(1.0, QColor(52, 112, 172));
    p.fillPath(band, bandFill);

    // A question mark in a ring before the title.
    const QPointF mark(34, 28);
    p.setPen(QPen(QColor(255, 255, 255), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(mark, 11, 11);
    p.setFont(sansFont(16, true));
    drawSharpText(p, QRectF(mark.x() - 11, mark.y() - 11, 22, 22), Qt::AlignCenter, QStringLiteral("?"));
    p.setFont(text.titleFont);
    drawSharpText(p, QRectF(52, 8, 120, 40), Qt::AlignLeft | Qt::AlignVCenter, text.title);

    const QColor bullet(52, 112, 172);
    const qreal textLeft = 38, textRight = PictureSide - 14;
    qreal y = 62;
    for (int i = 0; i < text.steps.size(); ++i) {
        p.setFont(text.bodyFont);
        const QRectF room(textLeft, y, textRight - textLeft, 200);
        p.setPen(QColor(58, 52, 44));
        const QRectF used = drawSharpText(p, room, Qt::TextWordWrap, text.steps.at(i));

        const QPointF dot(24, y + 9);
        p.setPen(Qt::NoPen);
        p.setBrush(bullet);
        p.drawEllipse(dot, 8, 8);
        p.setPen(Qt::white);
        p.setFont(sansFont(11, true));
        drawSharpText(p, QRectF(dot.x() - 8, dot.y() - 8, 16, 16), Qt::AlignCenter, QString::number(i + 1));
        y += used.height() + 9;
    }

    // A thin rule and a short wish close the card.
    p.setPen(QPen(QColor(200, 186, 160), 1));
    p.drawLine(QPointF(20, PictureSide - 32.5), QPointF(PictureSide - 20, PictureSide - 32.5));
    p.setPen(QColor(150, 120, 80));
    p.setFont(text.footerFont);
    drawSharpText(p, QRectF(0, PictureSide - 30, PictureSide, 22), Qt::AlignCenter, text.footer);
    p.end();
    return image;
}

} // namespace notara::tools
