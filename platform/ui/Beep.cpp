/*
 * Recorders stack through previous_: construction installs the new one, destruction restores the
 * one before, and beep() counts into the installed recorder or else sounds.
 */
#include "platform/ui/Beep.h"

#include <QApplication>

#include <utility>

namespace platform {

namespace {

BeepRecorder*& installedRecorder()
{
    static BeepRecorder* recorder = nullptr;
    return recorder;
}

} // namespace

BeepRecorder::BeepRecorder() : previous_(std::exchange(installedRecorder(), this)) {}

BeepRecorder::~BeepRecorder()
{
    installedRecorder() = previous_;
}

void beep()
{
    if (BeepRecorder* recorder = installedRecorder())
        ++recorder->count_;
    else
        QApplication::beep();
}

} // namespace platform
