#pragma once

#include <cstdint>
#include <string>

namespace tarnvell::core {

// Operation of a run.
enum Mode : int32_t { ModeRename = 1, ModeCopy = 2, ModeMove = 3, ModeDelete = 4 };
// How a run asks before it acts.
enum ConfirmMode : int32_t { ConfirmNone = 1, ConfirmBatch = 2, ConfirmEachFile = 3 };
// What a run does to the last-write time of each file it renames, copies or moves.
enum StampMode : int32_t {
    StampUnchanged = 1,
    StampSystemTime = 2,
    StampGivenTime = 3,
    StampShootingTime = 4, // each file's own shooting time
};
// Outcome of the destination check of the current run.
enum DestStatus : int32_t { DestRefusedOrFailed = -1, DestNoAction = 0, DestCreated = 1 };

// The one program-wide record of settings and list bookkeeping. It starts
// zero-filled; the main window's creation handler gives it its defaults.
// Texts are byte strings exactly as the OS and the user gave them.
struct JobState {
    std::string NamePart;
    std::string NumberPart;
    std::string ExtPart;
    std::string TargetName;
    int32_t Digits = 0;
    int32_t StartValue = 0;
    int32_t StepValue = 0;
    int32_t Mode = 0;
    int32_t StampMode = 0;
    int32_t ConfirmMode = 0;
    int32_t FileCount = 0;
    std::string SourceFolder;
    std::string DestFolder;
    int32_t DestStatus = 0;
    int32_t PressIndex = 0;
    int32_t ClickIndex = 0;
    int32_t SortMode = 0;
    std::string ClickedPath;
    std::string ClickedName;
    std::string PressedName;
    bool PreviewOnly = false;
    // The date orders go by the photos' shooting times (menu item
    // "日時順に撮影日時を使う"); off at start.
    bool DateOrderByShootingTime = false;
};

} // namespace tarnvell::core
