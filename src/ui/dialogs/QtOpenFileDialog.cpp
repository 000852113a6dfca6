#include "ui/dialogs/QtOpenFileDialog.h"

#include "platform/LocaleFormats.h"
#include "ui/WindowStyle.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTreeView>

#include <sys/stat.h>

#include <algorithm>

namespace tarnvell::platform {

namespace {

QString fromBytes(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool isExistingFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// Qt's dialog takes the patterns from the descriptions' parentheses, and its
// "*.*" wants a dot. The model gets the rows' own patterns instead.
QStringList modelPatterns(const std::string& pattern)
{
    QStringList patterns;
    for (const QString& one : fromBytes(pattern).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (one == QLatin1String("*.*") || one == QLatin1String("*"))
            return {};
        patterns << one;
    }
    return patterns;
}

// The Type column in Japanese, as the rest of the dialog: Qt's own words for
// it ("Folder", "JPG File") are not among its translations.
class JapaneseTypes : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return QStringLiteral("ドライブ");
        if (info.isDir())
            return QStringLiteral("フォルダー");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("ファイル")
                                : suffix.toUpper() + QStringLiteral(" ファイル");
    }
};

// The date column in the program's own date and time formats, as its windows
// show a file's date: Qt's in a C locale are English ("18 Dec 2026").
class ProgramDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int kDateColumn = 3;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || index.column() != kDateColumn || files == nullptr)
            return QIdentityProxyModel::data(index, role);
        const QDateTime modified = files->lastModified(mapToSource(index));
        if (!modified.isValid())
            return QIdentityProxyModel::data(index, role);
        return QString::fromStdString(DateToStr(modified) + " " + TimeToStr(modified));
    }
};

// A size that shows the detail view's columns whole, within the screen.
QSize openingSize(const QWidget* over)
{
    const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    const QSize wanted(900, 560);
    if (screen == nullptr)
        return wanted;
    // Room for the frame the window manager adds.
    return wanted.boundedTo(screen->availableGeometry().size() - QSize(24, 64));
}

// Ctrl+A in the file list selects every file it shows (folders are opened, not
// chosen) and puts the list's cursor on the first, so that Enter then takes
// them all rather than opening a folder.
class SelectAllFiles : public QObject {
public:
    SelectAllFiles(QAbstractItemView* view, QObject* parent) : QObject(parent), m_view(view) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress
            || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll))
            return false;
        QAbstractItemModel* model = m_view->model();
        const QModelIndex root = m_view->rootIndex();
        QItemSelection files;
        QModelIndex first;
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            if (model->hasChildren(index) || isFolder(index))
                continue;
            if (!first.isValid())
                first = index;
            files.select(index, model->index(row, model->columnCount(root) - 1, root));
        }
        if (first.isValid()) {
            m_view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            m_view->selectionModel()->select(files, QItemSelectionModel::ClearAndSelect);
        }
        return true;
    }

private:
    static bool isFolder(const QModelIndex& index)
    {
        return index.data(QFileSystemModel::FilePathRole).toString().isEmpty()
            || QFileInfo(index.data(QFileSystemModel::FilePathRole).toString()).isDir();
    }

    QAbstractItemView* m_view;
};

} // namespace

bool QtOpenFileDialog::Execute()
{
    m_files.clear();
    const OpenFileDialogSettings& config = settings();
    // Made before the dialog, which reads it until its end.
    JapaneseTypes types;
    QFileDialog dialog(m_parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    tarnvell::ui::useProgramPalette(&dialog);
    dialog.setWindowTitle(fromBytes(config.title));
    dialog.setFileMode((config.options & OptionAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                                 : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setSizeGripEnabled((config.options & OptionEnableSizing) != 0);
    if (!m_lastFolder.isEmpty())
        dialog.setDirectory(m_lastFolder);

    const std::vector<FileFilterRow> rows = parseFileFilter(config.filter);
    QStringList descriptions;
    for (const FileFilterRow& row : rows)
        descriptions << fromBytes(row.description);
    if (!descriptions.isEmpty())
        dialog.setNameFilters(descriptions);
    // The dialog's own widgets exist once it has its name filters.
    QFileSystemModel* model = dialog.findChild<QFileSystemModel*>();
    QComboBox* typeCombo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    const auto applyRow = [&rows, model](int index) {
        if (!model || index < 0 || index >= static_cast<int>(rows.size()))
            return;
        model->setFilter(model->filter() & ~QDir::CaseSensitive);
        model->setNameFilters(modelPatterns(rows[static_cast<size_t>(index)].pattern));
    };
    if (!descriptions.isEmpty()) {
        const int first = std::clamp(config.filterIndex, 1, static_cast<int>(rows.size())) - 1;
        dialog.selectNameFilter(descriptions[first]);
        applyRow(first);
        if (typeCombo) {
            // Connected after the dialog's own handler, so ours has the last word.
            QObject::connect(typeCombo, &QComboBox::activated, &dialog, applyRow);
            QObject::connect(typeCombo, &QComboBox::currentIndexChanged, &dialog, applyRow);
        }
    }

    dialog.setIconProvider(&types);
    // Before anything reads the views' models and their selection.
    dialog.setProxyModel(new ProgramDates(&dialog));
    dialog.resize(openingSize(m_parent));
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // Size, type and date whole once the folder is read.
        if (model) {
            QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [details] {
                for (int column = 1; column < details->model()->columnCount(details->rootIndex());
                     ++column)
                    details->resizeColumnToContents(column);
            });
        }
    }
    for (const char* name : {"listView", "treeView"}) {
        if (auto* view = dialog.findChild<QAbstractItemView*>(QString::fromLatin1(name)))
            view->installEventFilter(new SelectAllFiles(view, &dialog));
    }
    // The dialog names its OK button anew (開く) whenever the name field or
    // the selection changes; the caption given stays.
    m_acceptCaption.clear();
    const auto keepCaption = [this, &dialog] {
        if (!m_acceptCaption.isEmpty()
            && dialog.labelText(QFileDialog::Accept) != m_acceptCaption)
            dialog.setLabelText(QFileDialog::Accept, m_acceptCaption);
    };
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::connect(name, &QLineEdit::textChanged, &dialog, keepCaption);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, keepCaption);
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, keepCaption);
    if (auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"))) {
        QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, &dialog,
                         keepCaption);
        QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged, &dialog,
                         keepCaption);
    }

    m_shown = &dialog;
    runOnShow();
    const int result = dialog.exec();
    m_shown = nullptr;
    if (result != QDialog::Accepted)
        return false;

    for (const QString& file : dialog.selectedFiles()) {
        const QByteArray encoded = QFile::encodeName(file);
        const std::string path(encoded.constData(), static_cast<size_t>(encoded.size()));
        if (!isExistingFile(path)) {
            m_files.clear();
            return false;
        }
        m_files.push_back(path);
    }
    if (m_files.empty())
        return false;
    m_lastFolder = dialog.directory().absolutePath();
    return true;
}

void QtOpenFileDialog::setButtonText(DialogButton button, const std::string& text)
{
    if (!m_shown)
        return;
    if (button == DialogButton::Accept)
        m_acceptCaption = fromBytes(text);
    m_shown->setLabelText(button == DialogButton::Accept ? QFileDialog::Accept : QFileDialog::Reject,
                          fromBytes(text));
}

} // namespace tarnvell::platform
