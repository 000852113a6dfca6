// A path is put together and taken apart in one way, byte for byte.
#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace {

using tarnvell::platform::FilePath;
using tarnvell::platform::joinPath;

TEST(Paths, ANameInAFolderIsJoinedWithOneSlash)
{
    struct Case {
        const char* folder;
        const char* leaf;
        const char* path;
    };
    const Case cases[] = {
        {"", "a.jpg", "a.jpg"},            // the working folder
        {"/", "a.jpg", "/a.jpg"},          // the root keeps its single "/"
        {"/photos", "a.jpg", "/photos/a.jpg"},
        {"/photos/", "a.jpg", "/photos/a.jpg"},
        {"/p\\q/", "\x82\xa0.jpg", "/p\\q/\x82\xa0.jpg"}, // a backslash and Shift-JIS bytes as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(joinPath(c.folder, c.leaf), c.path);
        std::string out = "x";
        tarnvell::platform::appendPath(out, c.folder, c.leaf);
        EXPECT_EQ(out, std::string("x") + c.path);
    }
    EXPECT_EQ(tarnvell::platform::asFolder("/photos"), "/photos/");
    EXPECT_EQ(tarnvell::platform::asFolder("/"), "/");
    EXPECT_EQ(tarnvell::platform::asFolder(""), "");
}

TEST(Paths, AFilePathReadsItsFolderLeafAndExtension)
{
    const FilePath path("/card/DCIM/", "IMG_0001.JPG");
    EXPECT_EQ(path.bytes(), "/card/DCIM/IMG_0001.JPG");
    EXPECT_EQ(path.folder(), "/card/DCIM/");
    EXPECT_EQ(path.leaf(), "IMG_0001.JPG");
    EXPECT_EQ(path.extension(), ".JPG");
    EXPECT_EQ(path.sibling("tarnvell-1-0.tmp").bytes(), "/card/DCIM/tarnvell-1-0.tmp");
    const FilePath bare("name");
    EXPECT_EQ(bare.folder(), "");
    EXPECT_EQ(bare.leaf(), "name");
    EXPECT_EQ(bare.extension(), "");
    const std::string& asText = path; // passes where a path text does
    EXPECT_EQ(asText, "/card/DCIM/IMG_0001.JPG");
}

} // namespace
