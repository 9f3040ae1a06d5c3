/*
 * Draws a piano keyboard whose keys are coloured by their notes' statistics, with a legend below
 * and a tooltip for each key. setStats() stores the table and derives the typical time,
 * setMeasure() picks the measure, and both ask for a repaint that reads this state through
 * keyColour(). Painting and hit testing share keyRect(), so the key found under the pointer is the
 * one drawn there. A note's entry sits at its number minus LowestNote.
 */
#include "progress/KeyboardHeatMap.h"

#include "core/Pitch.h"
#include "progress/Median.h"
#include "progress/NoteName.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace notara::progress {

namespace {

// Notes 36 to 96 are five octaves of seven white keys plus the top C: 5 * 7 + 1.
constexpr int WhiteKeyCount = 36;
constexpr int LegendHeight = 22;

// Red, yellow, green: t = 0 is worst, 1 best.
QColor scale(double t)
{
    // Callers pass values outside the range, such as -0.2 for an accuracy of 40 %, and rely on
    // this clamp.
    t = std::clamp(t, 0.0, 1.0);
    const QColor red(214, 48, 49);
    const QColor yellow(246, 200, 60);
    const QColor green(46, 160, 90);
    const auto mix = [](const QColor& a, const QColor& b, double f) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * f),
                                float(a.greenF() + (b.greenF() - a.greenF()) * f),
                                float(a.blueF() + (b.blueF() - a.blueF()) * f));
    };
    // Each half of the range is stretched to 0..1 for its own mix: t = 0.25 is halfway from red to
    // yellow, t = 0.75 halfway from yellow to green.
    return t < 0.5 ? mix(red, yellow, t * 2) : mix(yellow, green, (t - 0.5) * 2);
}

// Counts the white keys below the note, so 48 gives 7. For a black key the result is the white key
// on its right: 37 gives 1.
int whiteIndex(int note)
{
    int index = 0;
    for (int n = LowestNote; n < note; ++n)
        index += isNatural(n) ? 1 : 0;
    return index;
}

} // namespace

KeyboardHeatMap::KeyboardHeatMap(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int i = 0; i < KeyCount; ++i)
        m_stats[i].note = LowestNote + i;
}

QSize KeyboardHeatMap::sizeHint() const
{
    return {WhiteKeyCount * 22, 110 + LegendHeight};
}

QSize KeyboardHeatMap::minimumSizeHint() const
{
    return {WhiteKeyCount * 12, 80 + LegendHeight};
}

void KeyboardHeatMap::setStats(const NoteStatsTable& stats)
{
    m_stats = stats;
    std::vector<int> medians;
    for (const NoteStats& entry : m_stats) {
        // Unanswered notes have no time; their default of 0 would drag the median down.
        if (entry.answers > 0)
            medians.push_back(entry.medianMs);
    }
    m_typicalMs = median(medians);
    update();
}

void KeyboardHeatMap::setMeasure(Measure measure)
{
    m_measure = measure;
    update();
}

QColor KeyboardHeatMap::keyColour(int note) const
{
    if (!isKeyboardNote(note))
        return {};
    const NoteStats& entry = m_stats[note - LowestNote];
    if (entry.answers == 0)
        return {};
    // Stretches 50 to 100 % over the whole scale: 75 % gives 0.5, which is yellow.
    if (m_measure == Measure::Accuracy)
        return scale((entry.accuracy() - 0.5) * 2);
    // Keeps the ratio below from dividing by zero; an answered key is then green.
    if (m_typicalMs <= 0)
        return scale(1.0);
    // A quarter quicker than typical is green, typical yellow, half as slow again red.
    const double ratio = double(entry.medianMs) / m_typicalMs;
    // With a typical time of 2000 ms, a median of 1500 ms has ratio 0.75 and t = 1, 2250 ms has
    // 1.125 and t = 0.5, and 3000 ms has 1.5 and t = 0.
    return scale(1.0 - (ratio - 0.75) / 0.75);
}

QRectF KeyboardHeatMap::keyRect(int note) const
{
    const double keysHeight = height() - LegendHeight;
    const double whiteWidth = double(width() - 1) / WhiteKeyCount;
    if (isNatural(note))
        return {whiteIndex(note) * whiteWidth, 0, whiteWidth, keysHeight - 1};
    const double blackWidth = whiteWidth * 0.6;
    // Centred on the line between two white keys: with white keys 22 wide, note 37 runs from 15.4
    // to 28.6.
    return {whiteIndex(note) * whiteWidth - blackWidth / 2, 0, blackWidth, keysHeight * 0.6};
}

int KeyboardHeatMap::noteAt(const QPointF& position) const
{
    // Black keys lie over the upper part of the white ones, so they are tried first.
    for (int note = LowestNote; note <= HighestNote; ++note) {
        if (!isNatural(note) && keyRect(note).contains(position))
            return note;
    }
    for (int note = LowestNote; note <= HighestNote; ++note) {
        if (isNatural(note) && keyRect(note).contains(position))
            return note;
    }
    // No key has number 0, so it stands for a miss, such as a point on the legend.
    return 0;
}

void KeyboardHeatMap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.8);
    painter.setFont(small);

    for (int note = LowestNote; note <= HighestNote; ++note) {
        if (!isNatural(note))
            continue;
        const QRectF key = keyRect(note);
        const QColor colour = keyColour(note);
        painter.setPen(QColor(90, 90, 90));
        painter.setBrush(colour.isValid() ? colour : QColor(250, 250, 250));
        painter.drawRect(key);
        if (note % 12 == 0) {
            painter.setPen(Qt::black);
            painter.drawText(key.adjusted(0, 0, 0, -4), Qt::AlignHCenter | Qt::AlignBottom, noteName(note));
        }
    }
    // Drawn after the white keys, which would otherwise cover them.
    for (int note = LowestNote; note <= HighestNote; ++note) {
        if (isNatural(note))
            continue;
        const QRectF key = keyRect(note);
        const QColor colour = keyColour(note);
        painter.setPen(QPen(QColor(30, 30, 30), 1.5));
        painter.setBrush(colour.isValid() ? colour.darker(115) : QColor(60, 60, 60));
        painter.drawRect(key);
    }
    paintLegend(painter, QRectF(0, height() - LegendHeight + 6, width(), LegendHeight - 6));
}

void KeyboardHeatMap::paintLegend(QPainter& painter, const QRectF& area) const
{
    const QString low = m_measure == Measure::Accuracy ? tr("正确率 ≤50%") : tr("慢");
    const QString high = m_measure == Measure::Accuracy ? tr("100%") : tr("快");
    const QString none = tr("灰白：尚无回答");
    const QFontMetrics metrics(painter.font());
    const double barWidth = std::min(160.0, area.width() / 4);
    double x = area.left();
    painter.setPen(Qt::black);
    const double lowWidth = metrics.horizontalAdvance(low) + 6;
    painter.drawText(QRectF(x, area.top(), lowWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft, low);
    x += lowWidth;
    // scale() is linear within each half, so three stops are enough to reproduce it.
    QLinearGradient gradient(x, 0, x + barWidth, 0);
    gradient.setColorAt(0, scale(0));
    gradient.setColorAt(0.5, scale(0.5));
    gradient.setColorAt(1, scale(1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRect(QRectF(x, area.top() + 3, barWidth, area.height() - 6));
    x += barWidth + 6;
    painter.setPen(Qt::black);
    painter.drawText(QRectF(x, area.top(), metrics.horizontalAdvance(high) + 4, area.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, high);
    painter.setPen(QColor(100, 100, 100));
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignRight, none);
}

bool KeyboardHeatMap::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // The hit test needs the position within the widget, while showing the text below needs the
    // one on the screen.
    const int note = noteAt(help->pos());
    if (note == 0) {
        QToolTip::hideText();
        return true;
    }
    const NoteStats& entry = m_stats[note - LowestNote];
    const QString text = entry.answers == 0
        ? tr("%1：尚无回答").arg(noteName(note, entry.lastPicture))
        : tr("%1：正确率 %2%，用时中位 %3 秒，近 %4 次")
              .arg(noteName(note, entry.lastPicture))
              .arg(qRound(entry.accuracy() * 100))
              .arg(QString::number(entry.medianMs / 1000.0, 'f', 1))
              .arg(entry.answers);
    QToolTip::showText(help->globalPos(), text, this);
    return true;
}

} // namespace notara::progress
