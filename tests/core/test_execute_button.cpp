// The execute button at each moment that looks at it again, over the job state.
#include "core/ExecuteButton.h"

#include <gtest/gtest.h>

namespace {

using tarnvell::core::ExecuteChange;
using tarnvell::core::ExecuteMoment;
using tarnvell::core::JobState;

struct ExecuteCase {
    ExecuteMoment moment;
    int32_t mode;
    int32_t fileCount;
    const char* destFolder;
    bool destinationShown;
    ExecuteChange expected;
};

constexpr auto Keep = ExecuteChange::Keep;
constexpr auto Enable = ExecuteChange::Enable;
constexpr auto Disable = ExecuteChange::Disable;

class ExecuteButtonRule : public ::testing::TestWithParam<ExecuteCase> {};

TEST_P(ExecuteButtonRule, ChangesTheButtonAsTheMomentDemands)
{
    const ExecuteCase& c = GetParam();
    JobState state;
    state.Mode = c.mode;
    state.FileCount = c.fileCount;
    state.DestFolder = c.destFolder;
    EXPECT_EQ(tarnvell::core::executeChange(c.moment, state, c.destinationShown), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ExecuteButtonRule,
    ::testing::Values(
        // A selection decides the button both ways, but only when files were chosen.
        ExecuteCase{ExecuteMoment::FilesChosen, 1, 3, "", false, Enable},
        ExecuteCase{ExecuteMoment::FilesChosen, 4, 3, "", false, Enable},
        ExecuteCase{ExecuteMoment::FilesChosen, 2, 3, "/d/", false, Disable},
        ExecuteCase{ExecuteMoment::FilesChosen, 3, 3, "", true, Enable},
        ExecuteCase{ExecuteMoment::FilesChosen, 2, 0, "", true, Keep},
        // The count display only ever enables.
        ExecuteCase{ExecuteMoment::FileCountShown, 1, 1, "", false, Enable},
        ExecuteCase{ExecuteMoment::FileCountShown, 2, 1, "", false, Keep},
        ExecuteCase{ExecuteMoment::FileCountShown, 3, 1, "", true, Enable},
        ExecuteCase{ExecuteMoment::FileCountShown, 1, 0, "", true, Keep},
        // The source folder display enables, whatever the state.
        ExecuteCase{ExecuteMoment::SourceFolderShown, 2, 0, "", false, Enable},
        // A folder from the folder window enables with files and a folder.
        ExecuteCase{ExecuteMoment::DestinationChosen, 2, 1, "/d/", false, Enable},
        ExecuteCase{ExecuteMoment::DestinationChosen, 1, 1, "/d/", false, Enable},
        ExecuteCase{ExecuteMoment::DestinationChosen, 2, 0, "/d/", true, Keep},
        ExecuteCase{ExecuteMoment::DestinationChosen, 2, 1, "", true, Keep},
        // A mode switch only ever disables.
        ExecuteCase{ExecuteMoment::ModeSwitched, 2, 5, "", true, Disable},
        ExecuteCase{ExecuteMoment::ModeSwitched, 3, 0, "/d/", false, Keep},
        ExecuteCase{ExecuteMoment::ModeSwitched, 1, 0, "/d/", true, Disable},
        ExecuteCase{ExecuteMoment::ModeSwitched, 4, 2, "", false, Keep},
        // The end of a run.
        ExecuteCase{ExecuteMoment::RunEnded, 1, 3, "/d/", true, Disable}));

} // namespace
