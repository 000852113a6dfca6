#pragma once

#include <QObject>

#include <functional>
#include <string>

class QAbstractScrollArea;

namespace tarnvell::ui {

// Lets files be dragged from a file manager onto a list: the list's viewport
// takes drags that carry file addresses ("text/uri-list") from other programs
// and hands each drop's list over as it came. Drags inside the program (the
// list's own reordering) are left alone.
class FileDrop : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const std::string& uriList)>;
    FileDrop(QAbstractScrollArea* list, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
};

} // namespace tarnvell::ui
