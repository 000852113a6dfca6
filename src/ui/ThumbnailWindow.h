#pragma once

#include "core/PlanTable.h"
#include "list/ThumbnailStore.h"
#include "ui/ThumbnailView.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace tarnvell::ui {

class TForm1;

// サムネイル: the working list as tiles in run order, each with its picture, its
// present name and the new name the run gives it, marked as the plan window
// marks it. A second view of the main window's list: it follows every change
// of the list and the settings at once while it is open, and what is done in
// it (tiles dragged to a new place, Delete, Ctrl+End, Ctrl+arrows) is done to
// the list, through the main window's handlers, so the run numbers in the
// order shown. Not modal; a closed window costs nothing. It must go before
// the main window (RunSupport, which makes it, deletes it).
class ThumbnailWindow : public QDialog {
    Q_OBJECT
public:
    // `maker` makes the thumbnails (the platform's when empty).
    explicit ThumbnailWindow(TForm1& form, list::ThumbnailStore::Maker maker = {});
    ~ThumbnailWindow() override;

    // Shows the plan for the main window's settings and list; made anew only
    // when they changed.
    void follow();
    // A size for a screen whose free width beside the main window is
    // roomBeside: as many tiles across as fit there (at least two, at most
    // four), so the window can stand beside the main window, and tall enough
    // for several lines of tiles.
    QSize sizeBeside(int roomBeside, int screenHeight) const;
    // The next follow() reads the folders again.
    void forgetFolders() { m_table.forgetFolders(); }

    ThumbnailView* view() const { return m_view; }
    ThumbnailModel& model() { return *m_model; }
    list::ThumbnailStore& store() { return m_store; }
    core::PlanTable& table() { return m_table; }
    QLabel* counts() const { return m_counts; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Runs a change of the list as the main window's handlers run.
    void change(const std::function<void()>& work);
    void followEdge();
    void selectionFromMainList();
    void selectionToMainList();

    TForm1& m_form;
    core::PlanTable m_table;
    list::ThumbnailStore m_store;
    std::unique_ptr<ThumbnailModel> m_model;
    ThumbnailView* m_view;
    QLabel* m_counts;
    // Set while one list's selection is being given to the other.
    bool m_passingSelection = false;
};

} // namespace tarnvell::ui
