#pragma once

#include "progress/HistoryQueries.h"

#include <QDialog>
#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace notara::progress {

class ChartViews;
class KeyboardHeatMap;
class ReadingRateChart;
class RunsChart;

// The learner's progress at a glance: the keys coloured by accuracy or by
// answer time, the ten weakest notes as the pictures the learner saw, each
// run's score and time over the days, the one-minute tests' scores and the
// reading lines' notes per minute over the days with the best test score,
// filters by chapter and period, and an export of the answers to CSV. It reads the history file through its own
// read-only connection; connect HistoryRecorder::runFinished() to refresh()
// so it updates after each run. Opens in about 40 ms on 100,000 answers.
class ProgressWindow : public QDialog {
    Q_OBJECT

public:
    // Asks where to save the CSV file; an empty answer cancels.
    using ExportFileChooser = std::function<QString(QWidget* parent)>;

    // The charts come from CHARTS; none without it.
    ProgressWindow(const QString& historyPath, ChartViews* charts, QWidget* parent = nullptr);
    ~ProgressWindow() override;

    // Tests answer the save dialog through this.
    void setExportFileChooser(ExportFileChooser chooser);
    HistoryFilter filter() const;

public slots:
    void refresh();
    void exportAnswers();

private:
    void buildFilters(QHBoxLayout* row);
    void showWeakestNotes(const NoteStatsTable& stats);
    QString overview(const NoteStatsTable& stats, const std::vector<RunPoint>& runs) const;
    QString bestScores() const;

    std::unique_ptr<HistoryQueries> m_queries;
    ExportFileChooser m_chooseExportFile;
    QComboBox* m_chapter = nullptr;
    QComboBox* m_period = nullptr;
    QButtonGroup* m_measure = nullptr;
    QLabel* m_overview = nullptr;
    QLabel* m_exportStatus = nullptr;
    KeyboardHeatMap* m_heatMap = nullptr;
    QGridLayout* m_weakest = nullptr;
    RunsChart* m_chart = nullptr;
    QLabel* m_best = nullptr;
    ReadingRateChart* m_readingChart = nullptr;
};

} // namespace notara::progress
