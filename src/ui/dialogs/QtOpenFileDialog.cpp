#include "ui/dialogs/QtOpenFileDialog.h"

#include "ui/WindowStyle.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>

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

} // namespace

bool QtOpenFileDialog::Execute()
{
    m_files.clear();
    const OpenFileDialogSettings& config = settings();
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
    m_shown->setLabelText(button == DialogButton::Accept ? QFileDialog::Accept : QFileDialog::Reject,
                          fromBytes(text));
}

} // namespace tarnvell::platform
