#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <set>
#include <string>

namespace tarnvell::platform {
struct FileIdentity;
}

namespace tarnvell::test {

// Offscreen platform, a private XDG_RUNTIME_DIR and TZ=Asia/Tokyo, set before
// the application object exists.
void prepareProcessEnvironment();

// A temporary folder for one test, removed afterwards. Paths are byte strings
// ending without "/"; folder() adds it.
class TempFolder {
public:
    // Where the folder is: on the disk of the temporary folder, or on a tmpfs
    // for files whose test needs no disk's behaviour and would only wait for
    // it (a journal's every commit waits for the disk).
    enum Place { OnDisk, InMemory };
    explicit TempFolder(Place place = OnDisk);
    // Removes the folder byte-wise, so names that are not UTF-8 go too (Qt's
    // own removal does not see them).
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // The folder with a final "/", as the program's folder texts are.
    std::string folder() const;
    std::string path(const std::string& name) const;
    // Creates a file holding the bytes; returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const;
    std::string makeDir(const std::string& name) const;

private:
    QTemporaryDir m_dir;
};

#ifdef TARNVELL_TESTDATA
// The shared test corpus: $TARNVELL_CORPUS when set, else ../shared/corpus
// beside the repository. Tests that read it skip when it is absent.
inline QString sharedCorpus()
{
    const QString given = qEnvironmentVariable("TARNVELL_CORPUS");
    if (!given.isEmpty())
        return given;
    // TARNVELL_TESTDATA is <repo>/tests/data.
    return QDir::cleanPath(QStringLiteral(TARNVELL_TESTDATA "/../../../shared/corpus"));
}
#endif

std::string readFile(const std::string& path);

// Every name of a folder with what reading it gives (a symbolic link: its
// target's bytes), so a folder before and after can be compared whole.
std::map<std::string, std::string> folderContents(const std::string& folder);
bool exists(const std::string& path);
// The names in a folder, "." and ".." left out; none when it cannot be read.
std::set<std::string> namesIn(const std::string& folder);
// Every field of an identity as text, so two compare whole and a difference reads.
std::string identityText(const platform::FileIdentity& identity);

} // namespace tarnvell::test
