#pragma once

#include "progress/HistoryTypes.h"

#include <QWidget>

class QPainter;

namespace notara::progress {

// The 61 keys, each coloured by how the learner does on its note: by
// accuracy (red below 50 %, through yellow, to green at 100 %) or by median
// answer time against the learner's own typical time, the median of the
// notes' medians (green a quarter quicker, red at one and a half times).
// Keys without answers stay uncoloured.
class KeyboardHeatMap : public QWidget {
    Q_OBJECT

public:
    enum class Measure { Accuracy, AnswerTime };

    explicit KeyboardHeatMap(QWidget* parent = nullptr);

    void setStats(const NoteStatsTable& stats);
    void setMeasure(Measure measure);
    Measure measure() const { return m_measure; }
    // The colour a key is drawn with, invalid for a key without answers.
    QColor keyColour(int note) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF keyRect(int note) const;
    int noteAt(const QPointF& position) const;
    void paintLegend(QPainter& painter, const QRectF& area) const;

    NoteStatsTable m_stats{};
    int m_typicalMs = 0;
    Measure m_measure = Measure::Accuracy;
};

} // namespace notara::progress
