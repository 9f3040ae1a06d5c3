#pragma once

#include <QDialog>
#include <QPoint>
#include <memory>

class QLabel;
class QPushButton;

namespace notara::widgets {
class PictureBox;
}

namespace notara::app {

class LinkOpener;

// The About window. One instance lives for the whole run: created at the
// first request without an owner, hidden between openings.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(LinkOpener& opener);

    void onOkClicked();
    void onMakerClicked();
    void onShopClicked();

    // Puts the window back where it was last left (at first, where it was
    // designed), since showing a dialog may otherwise centre it.
    void placeForShowing();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();

    LinkOpener& m_opener;
    QPoint m_lastPlace;
    bool m_outerSizeSet = false;

    widgets::PictureBox* m_logo = nullptr;
    QLabel* m_productName = nullptr;
    QLabel* m_maker = nullptr;
    QLabel* m_shop = nullptr;
    QLabel* m_author = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_contact = nullptr;
    QPushButton* m_okButton = nullptr;
};

// Creates the About window at the first request, then shows it modally and
// returns when it is closed. The opener is taken at creation only.
void openAboutModally(std::unique_ptr<AboutDialog>& instance, LinkOpener& opener);

} // namespace notara::app
